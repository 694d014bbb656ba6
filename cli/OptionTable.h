#pragma once
// kelvo-convert's options and exit statuses, the one place they are written: the argument
// parser, --help and the manual page are all made from these tables. A description is
// plain text; in it, a word spelt as one of the options ("-j", "--join-lines") or as the
// option's value (N) is set in bold or italics in the manual page.

#include <string_view>

namespace kelvo::cli {

enum class TOptionId {
    RemoveLeadingSpaces,
    ExpandTabs,
    CollapseBlankLines,
    JoinLines,
    SkipSpaceStart,
    SkipDigitStart,
    SkipSymbolStart,
    AddSpace,
    SkipPrefix,
    Output,
    OutputFolder,
    Force,
    Encoding,
    Quiet,
    Help,
    Version,
};

struct TOptionEntry {
    char shortName; // '\0': long form only
    std::string_view longName;
    std::string_view valueName; // empty: the option takes no value
    bool needsJoin;             // it has no effect without --join-lines
    TOptionId id;
    std::string_view description;
};

inline constexpr TOptionEntry OptionTable[] = {
    {'l', "remove-leading-spaces", "N", false, TOptionId::RemoveLeadingSpaces,
        "remove exactly N leading spaces from each line that begins with them (N from 0 to 100)"},
    {'t', "expand-tabs", "N", false, TOptionId::ExpandTabs, "put N spaces in place of each tab (0 to 100)"},
    {'b', "collapse-blank-lines", "", false, TOptionId::CollapseBlankLines,
        "shrink each run of blank lines to its first"},
    {'j', "join-lines", "", false, TOptionId::JoinLines, "join the lines of each paragraph into one"},
    {'\0', "skip-space-start", "", true, TOptionId::SkipSpaceStart,
        "with -j, do not join a line that begins with a space"},
    {'\0', "skip-digit-start", "", true, TOptionId::SkipDigitStart,
        "with -j, do not join a line that begins with a digit"},
    {'\0', "skip-symbol-start", "", true, TOptionId::SkipSymbolStart,
        "with -j, do not join a line that begins with a control byte or an ASCII symbol"},
    {'\0', "add-space", "", true, TOptionId::AddSpace, "with -j, put one space before each joined line"},
    {'p', "skip-prefix", "STR", true, TOptionId::SkipPrefix,
        "with -j, do not join a line that begins with STR, text in the locale's encoding, matched in each input's "
        "encoding (repeatable)"},
    {'o', "output", "PATH", false, TOptionId::Output, "write here instead (only with one FILE); - is standard output"},
    {'d', "output-dir", "DIR", false, TOptionId::OutputFolder,
        "write each output in the folder DIR, which must exist, under the name it would get beside its input"},
    {'f', "force", "", false, TOptionId::Force, "replace an output file that exists"},
    {'\0', "encoding", "NAME", false, TOptionId::Encoding,
        "with NAME utf-8, write plain-text outputs in UTF-8 with a byte-order mark; without it, text read as bytes "
        "keeps "
        "them and text read as characters (Rich Text Format, UTF-16) is written in code page 949"},
    {'q', "quiet", "", false, TOptionId::Quiet,
        "show no warnings, nor the progress that a long run shows on a terminal"},
    {'h', "help", "", false, TOptionId::Help, "show the help and exit"},
    {'\0', "version", "", false, TOptionId::Version, "show the version and exit"},
};

// What the options do not say, each a paragraph after them.
inline constexpr std::string_view ConversionNotes[] = {
    "A count of 0 leaves its pass off. An input is converted up to its first NUL byte, with a warning; the rest of it "
    "is read but not written.",
};

struct TExitStatus {
    int code;
    std::string_view meaning;
};

inline constexpr TExitStatus ExitStatuses[] = {
    {0, "every input was converted"},
    {1, "some input could not be converted, or standard output could not be written"},
    {2, "usage error"},
};

} // namespace kelvo::cli
