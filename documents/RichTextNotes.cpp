#include "RichTextNotes.h"

#include <algorithm>
#include <array>

namespace kelvo::documents {

namespace {

struct StyleWord {
    std::string_view suffix; // after "ftnn" or "aftnn"
    NumberStyle style;
};

constexpr std::array StyleWords = {
    StyleWord{"ar", NumberStyle::Decimal},
    StyleWord{"alc", NumberStyle::LowerLetter},
    StyleWord{"auc", NumberStyle::UpperLetter},
    StyleWord{"rlc", NumberStyle::LowerRoman},
    StyleWord{"ruc", NumberStyle::UpperRoman},
    StyleWord{"chi", NumberStyle::Symbols},
};

} // namespace

bool RichTextNotes::applyWord(std::string_view name, std::optional<int> value)
{
    const bool endnote = name.starts_with('a');
    Counter& counter = endnote ? m_endnotes : m_footnotes;
    if (endnote)
        name.remove_prefix(1);
    if (name == "ftnstart" && value) {
        counter.next = *value;
        return true;
    }
    if (!name.starts_with("ftnn"))
        return false;
    const auto style = std::ranges::find(StyleWords, name.substr(4), &StyleWord::suffix);
    if (style == StyleWords.end())
        return false;
    counter.style = style->style;
    return true;
}

std::u16string RichTextNotes::next(bool endnote)
{
    Counter& counter = endnote ? m_endnotes : m_footnotes;
    return NumberText(counter.style, counter.next++);
}

} // namespace kelvo::documents
