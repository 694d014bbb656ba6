#pragma once
// The start strings given with -p: text in the encoding the arguments come in, matched
// against each input in that input's own encoding, as the window does with the lines of its
// memo.

#include "ConvertText.h"
#include "DocumentFile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::cli {

// One line for standard error, without the program name.
using TWarn = std::function<void(const std::string&)>;

class TSkipPrefixes {
public:
    // arguments as given. One that is no text in the arguments' encoding is taken as the
    // bytes to match, in every input.
    explicit TSkipPrefixes(const std::vector<TByteString>& arguments);

    // The strings in the bytes of an input of this encoding. A string that the encoding
    // cannot hold becomes empty, which never matches, and is reported through warn once in
    // the run for each encoding.
    std::vector<TByteString> For(documents::TTextEncoding encoding, const TWarn& warn);
    // The same in two steps, the first of which may run on any thread: the strings, and the
    // warnings that For gives.
    std::vector<TByteString> Strings(documents::TTextEncoding encoding) const;
    void Report(documents::TTextEncoding encoding, const TWarn& warn);

private:
    struct TEntry {
        TByteString given;
        std::optional<std::u16string> text; // none: matched as the bytes given
        std::vector<documents::TTextEncoding> reportedFor;
    };
    std::vector<TEntry> FEntries;
};

} // namespace kelvo::cli
