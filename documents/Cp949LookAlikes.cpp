#include "Cp949LookAlikes.h"

#include <algorithm>
#include <array>

namespace kelvo::documents {

namespace {

struct LookAlike {
    char32_t character;
    char16_t lookAlike;
};

// By character. What word processors and the web put into Korean and Western text: dashes,
// bullets, spaces, quotation marks, signs, and Latin letters with accents as the letter alone.
constexpr std::array LookAlikes = {
    LookAlike{0x00A0, u' '},      // no-break space
    LookAlike{0x00A2, u'\uFFE0'}, // ¢ ￠
    LookAlike{0x00A3, u'\uFFE1'}, // £ ￡
    LookAlike{0x00A5, u'\uFFE5'}, // ¥ ￥
    LookAlike{0x00A6, u'|'},      // ¦
    LookAlike{0x00A9, u'\u24D2'}, // © ⓒ
    LookAlike{0x00AB, u'\u300A'}, // « 《
    LookAlike{0x00AC, u'\uFFE2'}, // ¬ ￢
    LookAlike{0x00AF, u'\uFFE3'}, // ¯ ￣
    LookAlike{0x00B5, u'\u03BC'}, // µ μ
    LookAlike{0x00BB, u'\u300B'}, // » 》
    LookAlike{0x00C0, u'A'}, LookAlike{0x00C1, u'A'}, LookAlike{0x00C2, u'A'}, LookAlike{0x00C3, u'A'},
    LookAlike{0x00C4, u'A'}, LookAlike{0x00C5, u'\u212B'}, // Å as the angstrom sign
    LookAlike{0x00C7, u'C'}, LookAlike{0x00C8, u'E'}, LookAlike{0x00C9, u'E'}, LookAlike{0x00CA, u'E'},
    LookAlike{0x00CB, u'E'}, LookAlike{0x00CC, u'I'}, LookAlike{0x00CD, u'I'}, LookAlike{0x00CE, u'I'},
    LookAlike{0x00CF, u'I'}, LookAlike{0x00D1, u'N'}, LookAlike{0x00D2, u'O'}, LookAlike{0x00D3, u'O'},
    LookAlike{0x00D4, u'O'}, LookAlike{0x00D5, u'O'}, LookAlike{0x00D6, u'O'}, LookAlike{0x00D9, u'U'},
    LookAlike{0x00DA, u'U'}, LookAlike{0x00DB, u'U'}, LookAlike{0x00DC, u'U'}, LookAlike{0x00DD, u'Y'},
    LookAlike{0x00E0, u'a'}, LookAlike{0x00E1, u'a'}, LookAlike{0x00E2, u'a'}, LookAlike{0x00E3, u'a'},
    LookAlike{0x00E4, u'a'}, LookAlike{0x00E5, u'a'}, LookAlike{0x00E7, u'c'}, LookAlike{0x00E8, u'e'},
    LookAlike{0x00E9, u'e'}, LookAlike{0x00EA, u'e'}, LookAlike{0x00EB, u'e'}, LookAlike{0x00EC, u'i'},
    LookAlike{0x00ED, u'i'}, LookAlike{0x00EE, u'i'}, LookAlike{0x00EF, u'i'}, LookAlike{0x00F1, u'n'},
    LookAlike{0x00F2, u'o'}, LookAlike{0x00F3, u'o'}, LookAlike{0x00F4, u'o'}, LookAlike{0x00F5, u'o'},
    LookAlike{0x00F6, u'o'}, LookAlike{0x00F9, u'u'}, LookAlike{0x00FA, u'u'}, LookAlike{0x00FB, u'u'},
    LookAlike{0x00FC, u'u'}, LookAlike{0x00FD, u'y'}, LookAlike{0x00FF, u'y'},
    LookAlike{0x02BC, u'\''}, // ʼ modifier apostrophe
    LookAlike{0x02C6, u'^'},  // ˆ
    LookAlike{0x02DC, u'~'},  // ˜
    LookAlike{0x2002, u' '}, LookAlike{0x2003, u' '}, LookAlike{0x2004, u' '}, LookAlike{0x2005, u' '},
    LookAlike{0x2006, u' '}, LookAlike{0x2007, u' '}, LookAlike{0x2008, u' '}, LookAlike{0x2009, u' '},
    LookAlike{0x200A, u' '},                                                   // en, em, thin, hair... spaces
    LookAlike{0x2010, u'-'}, LookAlike{0x2011, u'-'}, LookAlike{0x2012, u'-'}, // hyphens, figure dash
    LookAlike{0x2013, u'-'},                                                   // – en dash
    LookAlike{0x2014, u'\u2015'},                                              // — em dash ―
    LookAlike{0x201A, u','},                                                   // ‚
    LookAlike{0x201E, u'"'},                                                   // „
    LookAlike{0x2022, u'\u00B7'},                                              // • ·
    LookAlike{0x2023, u'\u00B7'},                                              // ‣
    LookAlike{0x2024, u'.'},                                                   // ․
    LookAlike{0x2027, u'\u00B7'},                                              // ‧
    LookAlike{0x202F, u' '},                                                   // narrow no-break space
    LookAlike{0x2039, u'\u3008'},                                              // ‹ 〈
    LookAlike{0x203A, u'\u3009'},                                              // › 〉
    LookAlike{0x2043, u'-'},                                                   // ⁃ hyphen bullet
    LookAlike{0x2044, u'/'},                                                   // ⁄
    LookAlike{0x205F, u' '},                                                   // medium mathematical space
    LookAlike{0x20A9, u'\uFFE6'},                                              // ₩ ￦
    LookAlike{0x2212, u'-'},                                                   // − minus
    LookAlike{0x2219, u'\u00B7'},                                              // ∙
    LookAlike{0x22C5, u'\u00B7'},                                              // ⋅
    LookAlike{0x25AA, u'\u25A0'},                                              // ▪ ■
    LookAlike{0x25B8, u'\u25B6'},                                              // ▸ ▶
    LookAlike{0x25BA, u'\u25B6'},                                              // ► ▶
    LookAlike{0x25E6, u'\u00B7'},                                              // ◦ ·
    LookAlike{0x2713, u'\u221A'},                                              // ✓ √
    LookAlike{0x2714, u'\u221A'},                                              // ✔ √
    LookAlike{0x2717, u'\u00D7'},                                              // ✗ ×
    LookAlike{0x2718, u'\u00D7'},                                              // ✘ ×
    LookAlike{0x2764, u'\u2665'},                                              // ❤ ♥
    LookAlike{0x2794, u'\u2192'},                                              // ➔ →
    LookAlike{0x27A4, u'\u2192'},                                              // ➤ →
    LookAlike{0x301C, u'\uFF5E'},                                              // 〜 ～
    LookAlike{0x301D, u'\u201C'},                                              // 〝 “
    LookAlike{0x301E, u'\u201D'},                                              // 〞 ”
    LookAlike{0x30FB, u'\u00B7'},                                              // ・ katakana middle dot
    LookAlike{0xFF65, u'\u00B7'},                                              // ･ halfwidth katakana middle dot
};
static_assert(std::ranges::is_sorted(LookAlikes, {}, &LookAlike::character));

} // namespace

std::optional<char16_t> Cp949LookAlike(char32_t character)
{
    const auto found = std::ranges::lower_bound(LookAlikes, character, {}, &LookAlike::character);
    if (found == LookAlikes.end() || found->character != character)
        return std::nullopt;
    return found->lookAlike;
}

} // namespace kelvo::documents
