#include "DocumentError.h"

#include <system_error>

namespace kelvo::platform {

DocumentError::DocumentError(const std::string& message, int code)
    : DocumentError(message, code, std::generic_category().message(code))
{
}

DocumentError::DocumentError(const std::string& message, std::string reason)
    : DocumentError(message, 0, std::move(reason))
{
}

DocumentError::DocumentError(const std::string& message, int code, std::string reason)
    : std::runtime_error(message), m_code(code), m_reason(std::move(reason))
{
}

} // namespace kelvo::platform
