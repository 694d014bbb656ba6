#pragma once
// The failure of loading or saving a document file.

#include <QString>

#include <stdexcept>
#include <string>

namespace kelvo::documents {

// what() is the message for the window's user, UTF-8. Code() is the errno value behind the
// failure (0 when it has none), Reason() the system's words for it ("No space left on
// device"), for messages that say why.
class DocumentError : public std::runtime_error {
public:
    DocumentError(const QString& message, int code);
    DocumentError(const QString& message, std::string reason);

    int Code() const noexcept { return m_code; }
    const std::string& Reason() const noexcept { return m_reason; }

private:
    int m_code = 0;
    std::string m_reason;
};

} // namespace kelvo::documents
