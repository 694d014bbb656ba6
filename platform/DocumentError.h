#pragma once
// The failure of loading or saving a document file.

#include <stdexcept>
#include <string>

namespace kelvo::platform {

// what() is the message for the window's user, UTF-8. Code() is the errno value behind the
// failure (0 when it has none), Reason() the system's words for it ("No space left on
// device"), UTF-8, for messages that say why.
class TDocumentError : public std::runtime_error {
public:
    // The reason is the C library's text for code.
    TDocumentError(const std::string& message, int code);
    TDocumentError(const std::string& message, std::string reason);
    // The system's own words, where they say more than the C library's text for code would.
    TDocumentError(const std::string& message, int code, std::string reason);

    int Code() const noexcept { return FCode; }
    const std::string& Reason() const noexcept { return FReason; }

private:
    int FCode = 0;
    std::string FReason;
};

} // namespace kelvo::platform
