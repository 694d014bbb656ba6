/*
 * Builds the error for a failed load or save: the two shorter constructors delegate to the last
 * one, which alone sets the message, code and reason.
 */
#include "DocumentError.h"

#include <system_error>

namespace kelvo::platform {

TDocumentError::TDocumentError(const std::string& message, int code)
    : TDocumentError(message, code, std::generic_category().message(code))
{
}

TDocumentError::TDocumentError(const std::string& message, std::string reason)
    : TDocumentError(message, 0, std::move(reason))
{
}

TDocumentError::TDocumentError(const std::string& message, int code, std::string reason)
    : std::runtime_error(message), FCode(code), FReason(std::move(reason))
{
}

} // namespace kelvo::platform
