#include "DocumentError.h"

#include <system_error>

namespace kelvo::documents {

DocumentError::DocumentError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), m_code(code), m_reason(std::generic_category().message(code))
{
}

DocumentError::DocumentError(const QString& message, std::string reason)
    : std::runtime_error(message.toStdString()), m_reason(std::move(reason))
{
}

} // namespace kelvo::documents
