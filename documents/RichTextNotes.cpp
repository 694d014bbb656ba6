/*
 * Keeps one counter for footnotes and one for endnotes; the document's words set them, and Next
 * reads and advances them. A word that comes after a number was given out changes only the numbers
 * that follow.
 */
#include "RichTextNotes.h"

#include <algorithm>
#include <array>

namespace kelvo::documents {

namespace {

struct TStyleWord {
    std::string_view suffix; // after "ftnn" or "aftnn"
    TNumberStyle style;
};

constexpr std::array StyleWords = {
    TStyleWord{"ar", TNumberStyle::Decimal},
    TStyleWord{"alc", TNumberStyle::LowerLetter},
    TStyleWord{"auc", TNumberStyle::UpperLetter},
    TStyleWord{"rlc", TNumberStyle::LowerRoman},
    TStyleWord{"ruc", TNumberStyle::UpperRoman},
    TStyleWord{"chi", TNumberStyle::Symbols},
};

} // namespace

bool TRichTextNotes::ApplyWord(std::string_view name, std::optional<int> value)
{
    // The leading 'a' picks the counter and is then dropped, so both forms share the tests below.
    const bool endnote = name.starts_with('a');
    TCounter& counter = endnote ? FEndnotes : FFootnotes;
    if (endnote)
        name.remove_prefix(1);
    if (name == "ftnstart" && value) {
        counter.next = *value;
        return true;
    }
    if (!name.starts_with("ftnn"))
        return false;
    const auto style = std::ranges::find(StyleWords, name.substr(4), &TStyleWord::suffix);
    if (style == StyleWords.end())
        return false;
    counter.style = style->style;
    return true;
}

std::u16string TRichTextNotes::Next(bool endnote)
{
    TCounter& counter = endnote ? FEndnotes : FFootnotes;
    // The counter moves on after it is read: a start of 3 gives 3, then 4.
    return NumberText(counter.style, counter.next++);
}

} // namespace kelvo::documents
