#include "ProgramArguments.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include <iconv.h>
#include <langinfo.h>

namespace kelvo::platform {

namespace {

std::string LocaleEncodingName()
{
    const std::string_view codeset = nl_langinfo(CODESET);
    return codeset.empty() || codeset == "ANSI_X3.4-1968" ? "UTF-8" : std::string(codeset);
}

// The bytes in UTF-16 of this machine's byte order; nothing where they form no character.
std::optional<std::u16string> Decoded(iconv_t converter, std::string_view bytes)
{
    std::u16string text(bytes.size() + 2, u'\0'); // no encoding makes more characters than bytes
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = reinterpret_cast<char*>(text.data());
    std::size_t outLeft = text.size() * sizeof(char16_t);
    // Without //IGNORE or //TRANSLIT a sequence that forms no character, or one cut short, stops it.
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == std::size_t(-1)
        || iconv(converter, nullptr, nullptr, &out, &outLeft) == std::size_t(-1))
        return std::nullopt;
    text.resize(text.size() - outLeft / sizeof(char16_t));
    return text;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::optional<std::u16string> ArgumentText(std::string_view argument)
{
    const iconv_t converter = iconv_open(
        std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", LocaleEncodingName().c_str());
    if (converter == iconv_t(-1))
        return std::nullopt;
    std::optional<std::u16string> text = Decoded(converter, argument);
    iconv_close(converter);
    return text;
}

} // namespace kelvo::platform
