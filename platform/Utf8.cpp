/*
 * Converts between UTF-8 and UTF-16, putting U+FFFD where the input forms no character. Both
 * readers of UTF-8 loop over DecodeOne, which judges the start of what is left and says how many
 * bytes to drop, at least one, so the loops end. AppendUtf8 encodes for the other direction and
 * writes the replacements.
 */
#include "Utf8.h"

namespace kelvo::platform {

namespace {

constexpr char32_t Replacement = 0xFFFD;

struct TDecoded {
    char32_t character;
    std::size_t length; // bytes taken
};

// The character at the start of bytes (not empty), or U+FFFD for its longest invalid start.
TDecoded DecodeOne(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t character = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    } else {
        // A continuation byte without a lead, C0 or C1 (which could only start overlong forms), or
        // F5 and above (beyond U+10FFFF).
        return {Replacement, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The offending byte is not taken, so it is decoded afresh: E2 82 41 gives U+FFFD for two
        // bytes, then "A". Input that ends too early stops here as well.
        if (i >= bytes.size() || byte(i) < (i == 1 ? low : 0x80) || byte(i) > (i == 1 ? high : 0xBF))
            return {Replacement, i};
        // Six bits for each further byte: E2 82 AC goes 2, 0x82, 0x20AC.
        character = character << 6 | (byte(i) & 0x3F);
    }
    return {character, length};
}

void AppendUtf8(std::string& to, char32_t character)
{
    if (character < 0x80) {
        to += char(character);
    } else if (character < 0x800) {
        to += char(0xC0 | character >> 6);
        to += char(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        to += char(0xE0 | character >> 12);
        to += char(0x80 | (character >> 6 & 0x3F));
        to += char(0x80 | (character & 0x3F));
    } else {
        to += char(0xF0 | character >> 18);
        to += char(0x80 | (character >> 12 & 0x3F));
        to += char(0x80 | (character >> 6 & 0x3F));
        to += char(0x80 | (character & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string ValidUtf8(std::string_view bytes)
{
    std::string valid;
    valid.reserve(bytes.size());
    while (!bytes.empty()) {
        const TDecoded decoded = DecodeOne(bytes);
        // A U+FFFD that the input itself encodes lands here too and comes out as the same three
        // bytes.
        if (decoded.character == Replacement)
            AppendUtf8(valid, Replacement);
        else
            valid.append(bytes.substr(0, decoded.length));
        bytes.remove_prefix(decoded.length);
    }
    return valid;
}

std::u16string Utf16FromUtf8(std::string_view bytes)
{
    std::u16string text;
    // Enough for any input: one to three bytes give one unit, four give two.
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const TDecoded decoded = DecodeOne(bytes);
        if (decoded.character < 0x10000) {
            text += char16_t(decoded.character);
        } else {
            // U+1F600 leaves 0xF600, whose upper bits (0x3D) give D83D and lower ten (0x200) DE00.
            text += char16_t(0xD800 + ((decoded.character - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((decoded.character - 0x10000) & 0x3FF));
        }
        bytes.remove_prefix(decoded.length);
    }
    return text;
}

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(bytes, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low surrogate went into the pair, and read again it would add a U+FFFD.
            ++i;
        } else {
            AppendUtf8(bytes, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? Replacement : unit);
        }
    }
    return bytes;
}

} // namespace kelvo::platform
