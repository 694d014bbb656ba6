#include "ConvertText.h"

#include "MemoryHints.h"
#include "StreamConverter.h"

namespace kelvo {

ByteString ConvertText(std::string_view text, const TConvertOptions& options)
{
    // Most texts come out about as long as they went in; the room grows when one does not.
    ByteString result;
    result.reserve(text.size() + text.size() / 8 + 4096);
    PreferHugePages(result.data(), result.capacity());
    TStreamConverter converter(options);
    converter.Finish(text, result);
    return result;
}

} // namespace kelvo
