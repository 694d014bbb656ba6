/*
 * Turns the argument list into a TCommandLine and lays out the text of --help, both from the same
 * OptionTable, so that an entry's names and value name serve the parsing and the help alike. A
 * scanner walks the arguments once and applies each option as it meets it; ParseCommandLine then
 * checks the combinations that only the whole line can tell. Whatever is wrong with the line
 * leaves as a TUsageError.
 */
#include "CommandLine.h"

#include "OptionTable.h"
#include "Quoting.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace kelvo::cli {

namespace {

// The value name shown in the help also decides the parsing: an entry without one is a plain
// switch.
bool TakesValue(const TOptionEntry& option)
{
    return !option.valueName.empty();
}

std::string LongSpelling(const TOptionEntry& option)
{
    std::string spelling = "--";
    spelling += option.longName;
    return spelling;
}

// The whole value must be digits in range: "12x" stops short of its end, "99999999999" overflows
// to an error, and "-1" parses but falls below 0.
std::int32_t ParseCount(std::string_view spelling, std::string_view value)
{
    constexpr std::int32_t most = 100;
    std::int32_t count = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || count < 0 || count > most)
        throw TUsageError(QuotedText(spelling) + " needs a whole number from 0 to 100, not " + QuotedText(value));
    return count;
}

// An option given twice overwrites its earlier value, except for start strings, which add up. The
// spelling serves the messages only.
void Apply(TCommandLine& line, std::string_view spelling, TOptionId id, std::string_view value)
{
    TConvertOptions& o = line.options;
    switch (id) {
    case TOptionId::RemoveLeadingSpaces:
        o.RemoveLeadingSpaces = true;
        o.LeadingSpaceCount = ParseCount(spelling, value);
        break;
    case TOptionId::ExpandTabs:
        o.ExpandTabs = true;
        o.TabSpaceCount = ParseCount(spelling, value);
        break;
    case TOptionId::CollapseBlankLines:
        o.CollapseBlankLines = true;
        break;
    case TOptionId::JoinLines:
        o.JoinLines = true;
        break;
    case TOptionId::SkipSpaceStart:
        o.JoinSkipSpaceStart = true;
        break;
    case TOptionId::SkipDigitStart:
        o.JoinSkipDigitStart = true;
        break;
    case TOptionId::SkipSymbolStart:
        o.JoinSkipSymbolStart = true;
        break;
    case TOptionId::AddSpace:
        o.JoinAddSpace = true;
        break;
    case TOptionId::SkipPrefix:
        o.JoinSkipPrefixes = true;
        o.SkipPrefixes.emplace_back(value);
        break;
    case TOptionId::Output:
        line.output = std::string(value);
        break;
    case TOptionId::OutputFolder:
        line.outputFolder = std::string(value);
        break;
    case TOptionId::Force:
        line.force = true;
        break;
    case TOptionId::Encoding:
        if (value != "utf-8" && value != "UTF-8")
            throw TUsageError(std::string(spelling) + " takes utf-8, not " + QuotedText(value));
        line.utf8Output = true;
        break;
    case TOptionId::Quiet:
        line.quiet = true;
        break;
    case TOptionId::Help:
        line.help = true;
        break;
    case TOptionId::Version:
        line.version = true;
        break;
    }
}

// A long option may be cut short to any start that no other option shares (--hel).
const TOptionEntry& FindLong(std::string_view spelling)
{
    // The spelling must begin with "--". For "--=x" the name is empty, which every long name
    // starts with, so it ends as ambiguous rather than unknown.
    const std::string_view name = spelling.substr(2);
    std::vector<const TOptionEntry*> starting;
    for (const TOptionEntry& option : OptionTable) {
        // An exact name wins at once, even when it is also the start of a longer one; otherwise it
        // could never be given without being ambiguous.
        if (option.longName == name)
            return option;
        if (option.longName.starts_with(name))
            starting.push_back(&option);
    }
    if (starting.empty())
        throw TUsageError("unknown option " + QuotedText(spelling));
    if (starting.size() > 1) {
        std::string possibilities;
        for (const TOptionEntry* option : starting)
            possibilities.append(" ").append(QuotedText(LongSpelling(*option)));
        throw TUsageError("option " + QuotedText(spelling) + " is ambiguous; possibilities:" + possibilities);
    }
    return *starting.front();
}

// The spelling is a dash and one letter. Entries with '\0' have no short form and are passed over.
const TOptionEntry& FindShort(std::string_view spelling)
{
    for (const TOptionEntry& option : OptionTable)
        if (option.shortName != '\0' && spelling[1] == option.shortName)
            return option;
    throw TUsageError("unknown option " + QuotedText(spelling));
}

// Walks the arguments once, applying each option as it comes.
class TArgumentScanner {
public:
    explicit TArgumentScanner(const std::vector<std::string_view>& args) : FArgs(args) {}

    // To be called once, as it moves the result out. FFirstJoinOption is kept apart from FLine, so
    // it can still be asked for afterwards.
    TCommandLine Scan()
    {
        bool optionsEnded = false;
        while (FNext < FArgs.size()) {
            // FNext is already past this argument when it is handled, so NextValue takes the one
            // after it.
            const std::string_view arg = FArgs[FNext++];
            // The order of the tests matters: only the first "--" ends the options, a later one
            // being a file, and a lone "-" must be caught before the cluster scan, which would
            // find no letter in it and drop it.
            if (!optionsEnded && arg == "--")
                optionsEnded = true;
            else if (optionsEnded || arg == StandardStream || !arg.starts_with('-'))
                FLine.files.emplace_back(arg);
            else if (arg.starts_with("--"))
                ScanLong(arg);
            else
                ScanShortCluster(arg);
        }
        return std::move(FLine);
    }

    // The first option given that has no effect without --join-lines, as it was spelt.
    const std::string& FirstJoinOption() const { return FFirstJoinOption; }

private:
    void ScanLong(std::string_view arg)
    {
        // Only the first "=" splits, so a value may hold others.
        const std::size_t equals = arg.find('=');
        const std::string_view spelling = arg.substr(0, equals);
        const TOptionEntry& option = FindLong(spelling);
        if (equals != std::string_view::npos && !TakesValue(option))
            throw TUsageError(QuotedText(spelling) + " takes no value");
        // An "=" with nothing after it gives an empty value; the next argument is not taken in its
        // place.
        if (equals != std::string_view::npos)
            Take(option, spelling, arg.substr(equals + 1));
        else
            Take(option, spelling, TakesValue(option) ? NextValue(spelling) : std::string_view());
    }

    // -bj is -b -j; a value may follow its letter directly (-l2) or as the next argument.
    void ScanShortCluster(std::string_view arg)
    {
        for (std::size_t at = 1; at < arg.size(); ++at) {
            // Messages name the one letter at fault, not the whole cluster.
            const std::string spelling = {'-', arg[at]};
            const TOptionEntry& option = FindShort(spelling);
            if (!TakesValue(option)) {
                Take(option, spelling, {});
                continue;
            }
            // The first option that takes a value ends the cluster: in -bl2 the rest after l is
            // "2", while -bl takes the next argument.
            const std::string_view attached = arg.substr(at + 1);
            Take(option, spelling, attached.empty() ? NextValue(spelling) : attached);
            return;
        }
    }

    // Takes the argument whatever it looks like, even "--" or one starting with a dash, and steps
    // over it so that Scan doesn't read it again.
    std::string_view NextValue(std::string_view spelling)
    {
        if (FNext == FArgs.size())
            throw TUsageError(QuotedText(spelling) + " needs a value");
        return FArgs[FNext++];
    }

    void Take(const TOptionEntry& option, std::string_view spelling, std::string_view value)
    {
        // Only noted here, since --join-lines may still follow.
        if (option.needsJoin && FFirstJoinOption.empty())
            FFirstJoinOption = spelling;
        Apply(FLine, spelling, option.id, value);
    }

    // A reference: the caller's vector must outlive the scanner.
    const std::vector<std::string_view>& FArgs;
    std::size_t FNext = 0;
    TCommandLine FLine;
    std::string FFirstJoinOption;
};

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string_view>& args)
{
    TArgumentScanner scanner(args);
    TCommandLine line = scanner.Scan();
    // Asking for help or the version skips the checks below, but an error met while scanning has
    // been thrown already.
    if (line.help || line.version)
        return line;
    if (!line.options.JoinLines && !scanner.FirstJoinOption().empty())
        throw TUsageError(QuotedText(scanner.FirstJoinOption()) + " requires --join-lines");
    // No file at all passes: standard input is then the single input.
    if (line.output && line.files.size() > 1)
        throw TUsageError("--output takes a single FILE");
    if (line.output && line.outputFolder)
        throw TUsageError("--output and --output-dir cannot be given together");
    return line;
}

namespace {

constexpr std::size_t HelpWidth = 79; // columns
constexpr std::size_t DescriptionColumn = 33;

// words laid out in lines of at most helpWidth columns, the first going on after start (of
// the columns that it takes already), every further line indented to indent.
void AppendWrapped(std::string& text, std::string_view words, std::size_t start, std::size_t indent)
{
    std::size_t column = start;
    bool lineHasWords = false;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        // After the last word space is npos, and npos + 1 would wrap to 0 and start the same words
        // over.
        words = space == words.npos ? std::string_view() : words.substr(space + 1);
        // From column 70 a word of 8 still fits (70 + 1 + 8 = 79), one of 9 moves down. A line's
        // first word is never moved, so an overlong one simply sticks out. Widths are counted in
        // bytes.
        if (lineHasWords && column + 1 + word.size() > HelpWidth) {
            text += '\n' + std::string(indent, ' ');
            column = indent;
            lineHasWords = false;
        }
        if (lineHasWords) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        lineHasWords = true;
    }
    text += '\n';
}

// "  -l, --remove-leading-spaces N", the columns before the description.
std::string OptionColumns(const TOptionEntry& option)
{
    // Six blanks are as wide as "  -l, ", which keeps the long names aligned.
    std::string columns = option.shortName ? std::string("  -") + option.shortName + ", " : std::string(6, ' ');
    columns += LongSpelling(option);
    if (TakesValue(option))
        columns.append(" ").append(option.valueName);
    return columns;
}

std::string MakeUsageText()
{
    std::string text = R"(Usage: kelvo-convert [OPTION]... [FILE]...
Tidies each FILE for reading on e-book devices and writes the result to
"[변환] " followed by the file's name, in the file's folder. A FILE whose
extension is rtf is read as Rich Text Format. With no FILE, or when FILE is -,
standard input is converted to standard output. Text is handled as bytes in
the input's own encoding; every line of the output ends in CR LF.

)";
    for (const TOptionEntry& option : OptionTable) {
        const std::string columns = OptionColumns(option);
        text += columns;
        // At least two blanks must part the columns: 31 characters still fit before column 33,
        // while 32 push the description to a line of its own.
        if (columns.size() + 2 > DescriptionColumn) {
            text += '\n' + std::string(DescriptionColumn, ' ');
        } else {
            text += std::string(DescriptionColumn - columns.size(), ' ');
        }
        AppendWrapped(text, option.description, DescriptionColumn, DescriptionColumn);
    }
    for (const std::string_view note : ConversionNotes) {
        text += '\n';
        AppendWrapped(text, note, 0, 0);
    }
    text += "\nExit status:\n";
    for (const TExitStatus& status : ExitStatuses) {
        // Two blanks, a one-digit code and two blanks make the 5 columns passed below.
        text += "  " + std::to_string(status.code) + "  ";
        AppendWrapped(text, status.meaning, 5, 5);
    }
    return text;
}

} // namespace

std::string_view UsageText()
{
    // Built on the first call and kept, so the returned view stays valid after the call.
    static const std::string text = MakeUsageText();
    return text;
}

} // namespace kelvo::cli
