#pragma once
// The automatic numbers of a document's notes (\chftn): footnotes and endnotes (\ftnalt) are
// counted apart, each from its start and in its style, as the document sets them.

#include "RichTextNumbering.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::documents {

class TRichTextNotes {
public:
    // The document's words for its notes: \ftnstartN, \aftnstartN, and the styles \ftnnar,
    // \ftnnalc, \ftnnauc, \ftnnrlc, \ftnnruc, \ftnnchi and their endnote forms \aftnn...;
    // false for any other word.
    bool ApplyWord(std::string_view name, std::optional<int> value);

    // The next note's number.
    std::u16string Next(bool endnote);

private:
    struct TCounter {
        TNumberStyle style;
        std::int64_t next = 1;
    };

    TCounter FFootnotes{TNumberStyle::Decimal};
    TCounter FEndnotes{TNumberStyle::LowerRoman}; // as word processors number them unless told
};

} // namespace kelvo::documents
