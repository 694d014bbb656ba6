#include "CodePages.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include <iconv.h>

namespace kelvo::platform {

namespace {

constexpr const char* Utf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

struct TNamedCodePage {
    unsigned number;
    const char* name;
};

// The Windows code pages that glibc knows under a name of their own, not as CPnnnn.
constexpr TNamedCodePage NamedCodePages[] = {
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"},
    {10017, "MACUKRAINIAN"},
    {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},
    {20127, "ANSI_X3.4-1968"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"},
    {54936, "GB18030"},
    {65000, "UTF-7"},
};

// iconv's names for a Windows code page: glibc knows most as CPnnnn, some only as WINDOWS-nnnn,
// the rest by the names above.
iconv_t OpenConverter(unsigned codePage)
{
    for (const TNamedCodePage& named : NamedCodePages) {
        if (named.number == codePage)
            return iconv_open(Utf16, named.name);
    }
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        const iconv_t converter = iconv_open(Utf16, (prefix + std::to_string(codePage)).c_str());
        if (converter != iconv_t(-1))
            return converter;
    }
    return iconv_t(-1);
}

class TConverter {
public:
    explicit TConverter(iconv_t converter) : FConverter(converter) {}
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;
    ~TConverter() { iconv_close(FConverter); }

    std::u16string Decode(std::string_view bytes)
    {
        // A byte of the code page gives at most two UTF-16 units.
        std::u16string text(bytes.size() * 2, u'\0');
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* out = reinterpret_cast<char*>(text.data());
        std::size_t outLeft = text.size() * sizeof(char16_t);
        while (inLeft > 0) {
            if (iconv(FConverter, &in, &inLeft, &out, &outLeft) != std::size_t(-1))
                break;
            // A byte that forms no character, or an incomplete one at the end (EINVAL), shows
            // as U+FFFD and the next byte starts afresh.
            iconv(FConverter, nullptr, nullptr, nullptr, nullptr);
            const char16_t replacement = u'\uFFFD';
            std::memcpy(out, &replacement, sizeof replacement);
            out += sizeof replacement;
            outLeft -= sizeof replacement;
            ++in;
            --inLeft;
        }
        text.resize(text.size() - outLeft / sizeof(char16_t));
        return text;
    }

private:
    iconv_t FConverter;
};

} // namespace

std::optional<std::u16string> DecodeCodePage(unsigned codePage, std::string_view bytes)
{
    const iconv_t converter = OpenConverter(codePage);
    if (converter == iconv_t(-1))
        return std::nullopt;
    return TConverter(converter).Decode(bytes);
}

} // namespace kelvo::platform
