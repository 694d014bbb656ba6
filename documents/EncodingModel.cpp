#include "EncodingModel.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kelvo::documents {

namespace {

struct TModelCharacter {
    char32_t code;
    bool letter;
    std::array<std::uint8_t, 49> placeCosts; // by place, as TextCost gives it
};

#include "EncodingModelTable.inc"

static_assert(std::is_sorted(ModelCharacters.begin(), ModelCharacters.end(),
                  [](const TModelCharacter& a, const TModelCharacter& b) { return a.code < b.code; }),
    "Find() searches the table by halves");

constexpr char32_t HangulFirst = 0xAC00;
constexpr char32_t Replacement = 0xFFFD;
// Past the last character: no code point.
constexpr char32_t End = 0x110000;
// Bytes that form no character: rarer than any character, seen or not.
constexpr std::int64_t DamageCost = 160;

bool IsHangulSyllable(char32_t c)
{
    return c >= HangulFirst && c < HangulFirst + SyllableCosts.size();
}

// The table's entries by character of the Basic Multilingual Plane, as index + 1 (0: none):
// a text is costed a character at a time, and searching the table by halves for each was most
// of the cost.
const std::array<std::uint16_t, 0x10000>& PlaneEntries()
{
    static const auto entries = [] {
        std::array<std::uint16_t, 0x10000> found{};
        for (std::size_t i = 0; i < ModelCharacters.size() && ModelCharacters[i].code < found.size(); ++i)
            found[ModelCharacters[i].code] = std::uint16_t(i + 1);
        return found;
    }();
    return entries;
}

const TModelCharacter* Find(char32_t c)
{
    if (c < 0x10000) {
        const std::uint16_t entry = PlaneEntries()[c];
        return entry != 0 ? &ModelCharacters[entry - 1] : nullptr;
    }
    const auto found = std::lower_bound(ModelCharacters.begin(), ModelCharacters.end(), c,
        [](const TModelCharacter& entry, char32_t code) { return entry.code < code; });
    return found != ModelCharacters.end() && found->code == c ? &*found : nullptr;
}

// Letters beyond ASCII that the table lacks, of the scripts a reader meets: Greek, Cyrillic,
// Kana, CJK. (A letter of Latin Extended that the table lacks is none of Western Europe's.)
bool IsLetterBeyondTable(char32_t c)
{
    return (c >= 0x370 && c <= 0x52F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF)
        || (c >= 0xF900 && c <= 0xFAFF);
}

bool IsLatinExtended(char32_t c)
{
    return c >= 0x100 && c <= 0x24F;
}

// What a character is to its neighbours.
enum class TKind { Break, Space, Digit, AsciiLetter, Letter, Sign };

TKind KindOf(char32_t c)
{
    if (c < 0x80) {
        if (c == '\n' || c == '\r')
            return TKind::Break;
        if (c == ' ' || c == '\t')
            return TKind::Space;
        if (c >= '0' && c <= '9')
            return TKind::Digit;
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? TKind::AsciiLetter : TKind::Sign;
    }
    if (IsHangulSyllable(c))
        return TKind::Letter;
    if (const TModelCharacter* entry = Find(c))
        return entry->letter ? TKind::Letter : TKind::Sign;
    return IsLetterBeyondTable(c) || IsLatinExtended(c) ? TKind::Letter : TKind::Sign;
}

// What stands beside the character at i on one side, as the table's script tells it: 0
// nothing (the text's or a line's end), 1 a digit, 2 an ASCII letter, 3 a letter beyond ASCII,
// 4 an ASCII letter past spaces, 5 a letter beyond ASCII past spaces, 6 any other sign.
std::size_t Side(const std::vector<TKind>& kinds, std::size_t i, std::ptrdiff_t step)
{
    std::ptrdiff_t j = std::ptrdiff_t(i) + step;
    const auto inside = [&] { return j >= 0 && j < std::ptrdiff_t(kinds.size()); };
    bool spaced = false;
    for (; inside() && kinds[std::size_t(j)] == TKind::Space; j += step)
        spaced = true;
    if (!inside())
        return 0;
    switch (kinds[std::size_t(j)]) {
    case TKind::Break:
        return 0;
    case TKind::Digit:
        return 1;
    case TKind::AsciiLetter:
        return spaced ? 4 : 2;
    case TKind::Letter:
        return spaced ? 5 : 3;
    default:
        return 6;
    }
}

// A character beyond ASCII in its place.
std::int64_t CharacterCost(char32_t c, std::size_t place)
{
    if (c == Replacement)
        return DamageCost;
    if (const TModelCharacter* entry = Find(c))
        return entry->placeCosts[place];
    if (IsHangulSyllable(c))
        return SyllableCosts[c - HangulFirst] + HangulPlaceCosts[place];
    return IsLetterBeyondTable(c) ? OtherScriptCost : UnseenCost;
}

// The characters of UTF-16 text one at a time; a lone surrogate is damage.
class TCodePoints {
public:
    explicit TCodePoints(std::u16string_view text) : FText(text) {}

    // End after the last.
    char32_t Next()
    {
        if (FAt == FText.size())
            return End;
        const char32_t unit = FText[FAt++];
        if (unit < 0xD800 || unit > 0xDFFF)
            return unit;
        if (unit >= 0xDC00 || FAt == FText.size() || FText[FAt] < 0xDC00 || FText[FAt] > 0xDFFF)
            return Replacement;
        return 0x10000 + ((unit - 0xD800) << 10) + (FText[FAt++] - 0xDC00);
    }

private:
    std::u16string_view FText;
    std::size_t FAt = 0;
};

// What Korean text holds besides the catalogues' characters: Kana, CJK ideographs and
// punctuation, fullwidth forms, emoji.
bool IsEastAsianOrEmoji(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)
        || (c >= 0x1F300 && c <= 0x1FAFF);
}

} // namespace

std::int64_t TextCost(std::u16string_view text)
{
    std::vector<char32_t> characters;
    characters.reserve(text.size());
    TCodePoints codePoints(text);
    for (char32_t c = codePoints.Next(); c != End; c = codePoints.Next())
        characters.push_back(c);
    std::vector<TKind> kinds(characters.size());
    std::transform(characters.begin(), characters.end(), kinds.begin(), KindOf);
    std::int64_t cost = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        cost += c < 0x80 ? AsciiCosts[c] : CharacterCost(c, Side(kinds, i, -1) * PlacesASide + Side(kinds, i, 1));
    }
    return cost;
}

TStrangers StrangersIn(std::u16string_view text)
{
    TStrangers strangers;
    TCodePoints codePoints(text);
    for (char32_t c = codePoints.Next(); c != End; c = codePoints.Next()) {
        ++strangers.characters;
        strangers.strange += c >= 0x80 && !IsHangulSyllable(c) && !IsEastAsianOrEmoji(c) && !Find(c);
    }
    return strangers;
}

} // namespace kelvo::documents
