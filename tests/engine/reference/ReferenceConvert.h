#pragma once
// The conversion composed plainly from the primitives, pass by pass over whole line lists:
// the yardstick for the fused ConvertText.

#include "ConvertText.h"

namespace kelvo::reference {

TByteString ReferenceConvertText(std::string_view text, const TConvertOptions& options);

} // namespace kelvo::reference
