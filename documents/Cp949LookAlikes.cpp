#include "Cp949LookAlikes.h"

#include <algorithm>
#include <array>

namespace kelvo::documents {

namespace {

// One row of the table: the search goes by character, and lookAlike is its answer. Several rows
// may share an answer, as U+2713 and U+2714 both give U+221A, so the table cannot be read
// backwards to recover the original text.
struct TLookAlike {
    // As wide as the argument of the lookup, so a character beyond U+FFFF is compared whole and
    // not cut down to 16 bits, where it could match a row by accident: U+100A0 would become
    // U+00A0.
    char32_t character;
    char16_t lookAlike;
};

// By character. What word processors and the web put into Korean and Western text: dashes,
// bullets, spaces, quotation marks, signs, and Latin letters with accents as the letter alone.
constexpr std::array LookAlikes = {
    TLookAlike{0x00A0, u' '},      // no-break space
    TLookAlike{0x00A2, u'\uFFE0'}, // ¢ ￠
    TLookAlike{0x00A3, u'\uFFE1'}, // £ ￡
    TLookAlike{0x00A5, u'\uFFE5'}, // ¥ ￥
    TLookAlike{0x00A6, u'|'},      // ¦
    TLookAlike{0x00A9, u'\u24D2'}, // © ⓒ
    TLookAlike{0x00AB, u'\u300A'}, // « 《
    TLookAlike{0x00AC, u'\uFFE2'}, // ¬ ￢
    TLookAlike{0x00AF, u'\uFFE3'}, // ¯ ￣
    TLookAlike{0x00B5, u'\u03BC'}, // µ μ
    TLookAlike{0x00BB, u'\u300B'}, // » 》
    TLookAlike{0x00C0, u'A'}, TLookAlike{0x00C1, u'A'}, TLookAlike{0x00C2, u'A'}, TLookAlike{0x00C3, u'A'},
    TLookAlike{0x00C4, u'A'}, TLookAlike{0x00C5, u'\u212B'}, // Å as the angstrom sign
    TLookAlike{0x00C7, u'C'}, TLookAlike{0x00C8, u'E'}, TLookAlike{0x00C9, u'E'}, TLookAlike{0x00CA, u'E'},
    TLookAlike{0x00CB, u'E'}, TLookAlike{0x00CC, u'I'}, TLookAlike{0x00CD, u'I'}, TLookAlike{0x00CE, u'I'},
    TLookAlike{0x00CF, u'I'}, TLookAlike{0x00D1, u'N'}, TLookAlike{0x00D2, u'O'}, TLookAlike{0x00D3, u'O'},
    TLookAlike{0x00D4, u'O'}, TLookAlike{0x00D5, u'O'}, TLookAlike{0x00D6, u'O'}, TLookAlike{0x00D9, u'U'},
    TLookAlike{0x00DA, u'U'}, TLookAlike{0x00DB, u'U'}, TLookAlike{0x00DC, u'U'}, TLookAlike{0x00DD, u'Y'},
    TLookAlike{0x00E0, u'a'}, TLookAlike{0x00E1, u'a'}, TLookAlike{0x00E2, u'a'}, TLookAlike{0x00E3, u'a'},
    TLookAlike{0x00E4, u'a'}, TLookAlike{0x00E5, u'a'}, TLookAlike{0x00E7, u'c'}, TLookAlike{0x00E8, u'e'},
    TLookAlike{0x00E9, u'e'}, TLookAlike{0x00EA, u'e'}, TLookAlike{0x00EB, u'e'}, TLookAlike{0x00EC, u'i'},
    TLookAlike{0x00ED, u'i'}, TLookAlike{0x00EE, u'i'}, TLookAlike{0x00EF, u'i'}, TLookAlike{0x00F1, u'n'},
    TLookAlike{0x00F2, u'o'}, TLookAlike{0x00F3, u'o'}, TLookAlike{0x00F4, u'o'}, TLookAlike{0x00F5, u'o'},
    TLookAlike{0x00F6, u'o'}, TLookAlike{0x00F9, u'u'}, TLookAlike{0x00FA, u'u'}, TLookAlike{0x00FB, u'u'},
    TLookAlike{0x00FC, u'u'}, TLookAlike{0x00FD, u'y'}, TLookAlike{0x00FF, u'y'},
    TLookAlike{0x02BC, u'\''}, // ʼ modifier apostrophe
    TLookAlike{0x02C6, u'^'},  // ˆ
    TLookAlike{0x02DC, u'~'},  // ˜
    TLookAlike{0x2002, u' '}, TLookAlike{0x2003, u' '}, TLookAlike{0x2004, u' '}, TLookAlike{0x2005, u' '},
    TLookAlike{0x2006, u' '}, TLookAlike{0x2007, u' '}, TLookAlike{0x2008, u' '}, TLookAlike{0x2009, u' '},
    TLookAlike{0x200A, u' '},                                                     // en, em, thin, hair... spaces
    TLookAlike{0x2010, u'-'}, TLookAlike{0x2011, u'-'}, TLookAlike{0x2012, u'-'}, // hyphens, figure dash
    TLookAlike{0x2013, u'-'},                                                     // – en dash
    TLookAlike{0x2014, u'\u2015'},                                                // — em dash ―
    TLookAlike{0x201A, u','},                                                     // ‚
    TLookAlike{0x201E, u'"'},                                                     // „
    TLookAlike{0x2022, u'\u00B7'},                                                // • ·
    TLookAlike{0x2023, u'\u00B7'},                                                // ‣
    TLookAlike{0x2024, u'.'},                                                     // ․
    TLookAlike{0x2027, u'\u00B7'},                                                // ‧
    TLookAlike{0x202F, u' '},                                                     // narrow no-break space
    TLookAlike{0x2039, u'\u3008'},                                                // ‹ 〈
    TLookAlike{0x203A, u'\u3009'},                                                // › 〉
    TLookAlike{0x2043, u'-'},                                                     // ⁃ hyphen bullet
    TLookAlike{0x2044, u'/'},                                                     // ⁄
    TLookAlike{0x205F, u' '},                                                     // medium mathematical space
    TLookAlike{0x20A9, u'\uFFE6'},                                                // ₩ ￦
    TLookAlike{0x2212, u'-'},                                                     // − minus
    TLookAlike{0x2219, u'\u00B7'},                                                // ∙
    TLookAlike{0x22C5, u'\u00B7'},                                                // ⋅
    TLookAlike{0x25AA, u'\u25A0'},                                                // ▪ ■
    TLookAlike{0x25B8, u'\u25B6'},                                                // ▸ ▶
    TLookAlike{0x25BA, u'\u25B6'},                                                // ► ▶
    TLookAlike{0x25E6, u'\u00B7'},                                                // ◦ ·
    TLookAlike{0x2713, u'\u221A'},                                                // ✓ √
    TLookAlike{0x2714, u'\u221A'},                                                // ✔ √
    TLookAlike{0x2717, u'\u00D7'},                                                // ✗ ×
    TLookAlike{0x2718, u'\u00D7'},                                                // ✘ ×
    TLookAlike{0x2764, u'\u2665'},                                                // ❤ ♥
    TLookAlike{0x2794, u'\u2192'},                                                // ➔ →
    TLookAlike{0x27A4, u'\u2192'},                                                // ➤ →
    TLookAlike{0x301C, u'\uFF5E'},                                                // 〜 ～
    TLookAlike{0x301D, u'\u201C'},                                                // 〝 “
    TLookAlike{0x301E, u'\u201D'},                                                // 〞 ”
    TLookAlike{0x30FB, u'\u00B7'},                                                // ・ katakana middle dot
    TLookAlike{0xFF65, u'\u00B7'},                                                // ･ halfwidth katakana middle dot
};
// The binary search relies on ascending order: a row out of place could be missed, or hide others,
// without any error at run time, so it stops the build instead. Equal neighbours still pass this
// check; of two rows for one character, the search would find the first and the second would have
// no effect.
static_assert(std::ranges::is_sorted(LookAlikes, {}, &TLookAlike::character));

} // namespace

std::optional<char16_t> Cp949LookAlike(char32_t character)
{
    // Gives the first row whose character is not less than the one asked for, which need not be
    // equal: U+00A1 has no row and lands on that of U+00A2.
    const auto found = std::ranges::lower_bound(LookAlikes, character, {}, &TLookAlike::character);
    // The end is tested first because it must not be dereferenced: U+1F600 lies past the last row,
    // U+FF65, and arrives there. The second test turns away a near miss, such as U+00C6, which
    // stops at the row of U+00C7.
    if (found == LookAlikes.end() || found->character != character)
        return std::nullopt;
    // Still a character and not bytes of the code page, so encoding it is left to the caller.
    return found->lookAlike;
}

} // namespace kelvo::documents
