#include "CommandLine.h"

#include <algorithm>
#include <charconv>

namespace kelvo::cli {

namespace {

enum class TOptionId {
    RemoveLeadingSpaces, ExpandTabs, CollapseBlankLines, JoinLines, SkipSpaceStart, SkipDigitStart,
    SkipSymbolStart, AddSpace, SkipPrefix, Output, Force, Help, Version,
};

struct TOptionEntry {
    char shortName; // '\0': long form only
    std::string_view longName;
    bool takesValue;
    bool needsJoin;
    TOptionId id;
};

constexpr TOptionEntry optionEntries[] = {
    {'l', "remove-leading-spaces", true, false, TOptionId::RemoveLeadingSpaces},
    {'t', "expand-tabs", true, false, TOptionId::ExpandTabs},
    {'b', "collapse-blank-lines", false, false, TOptionId::CollapseBlankLines},
    {'j', "join-lines", false, false, TOptionId::JoinLines},
    {'\0', "skip-space-start", false, true, TOptionId::SkipSpaceStart},
    {'\0', "skip-digit-start", false, true, TOptionId::SkipDigitStart},
    {'\0', "skip-symbol-start", false, true, TOptionId::SkipSymbolStart},
    {'\0', "add-space", false, true, TOptionId::AddSpace},
    {'p', "skip-prefix", true, true, TOptionId::SkipPrefix},
    {'o', "output", true, false, TOptionId::Output},
    {'f', "force", false, false, TOptionId::Force},
    {'h', "help", false, false, TOptionId::Help},
    {'\0', "version", false, false, TOptionId::Version},
};

std::string Quoted(std::string_view s)
{
    return "'" + std::string(s) + "'";
}

std::int32_t ParseCount(std::string_view spelling, std::string_view value)
{
    constexpr std::int32_t most = 100;
    std::int32_t count = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || count < 0 || count > most)
        throw UsageError(Quoted(spelling) + " needs a whole number from 0 to 100, not " + Quoted(value));
    return count;
}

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
    case TOptionId::CollapseBlankLines: o.CollapseBlankLines = true; break;
    case TOptionId::JoinLines: o.JoinLines = true; break;
    case TOptionId::SkipSpaceStart: o.JoinSkipSpaceStart = true; break;
    case TOptionId::SkipDigitStart: o.JoinSkipDigitStart = true; break;
    case TOptionId::SkipSymbolStart: o.JoinSkipSymbolStart = true; break;
    case TOptionId::AddSpace: o.JoinAddSpace = true; break;
    case TOptionId::SkipPrefix:
        o.JoinSkipPrefixes = true;
        o.SkipPrefixes.emplace_back(value);
        break;
    case TOptionId::Output: line.output = std::string(value); break;
    case TOptionId::Force: line.force = true; break;
    case TOptionId::Help: line.help = true; break;
    case TOptionId::Version: line.version = true; break;
    }
}

const TOptionEntry& FindOption(std::string_view spelling)
{
    const bool isLong = spelling.starts_with("--");
    const auto found = std::find_if(std::begin(optionEntries), std::end(optionEntries), [&](const TOptionEntry& option) {
        return isLong ? spelling.substr(2) == option.longName : option.shortName != '\0' && spelling[1] == option.shortName;
    });
    if (found == std::end(optionEntries))
        throw UsageError("unknown option " + Quoted(spelling));
    return *found;
}

// Walks the arguments once, applying each option as it comes.
class TArgumentScanner {
public:
    explicit TArgumentScanner(const std::vector<std::string_view>& args) : args_(args) {}

    TCommandLine Scan()
    {
        bool optionsEnded = false;
        while (next_ < args_.size()) {
            const std::string_view arg = args_[next_++];
            if (!optionsEnded && arg == "--")
                optionsEnded = true;
            else if (optionsEnded || arg == standardStream || !arg.starts_with('-'))
                line_.files.emplace_back(arg);
            else if (arg.starts_with("--"))
                ScanLong(arg);
            else
                ScanShortCluster(arg);
        }
        return std::move(line_);
    }

    // The first option given that has no effect without --join-lines, as it was spelt.
    const std::string& FirstJoinOption() const { return firstJoinOption_; }

private:
    void ScanLong(std::string_view arg)
    {
        const std::size_t equals = arg.find('=');
        const std::string_view spelling = arg.substr(0, equals);
        const TOptionEntry& option = FindOption(spelling);
        if (equals != std::string_view::npos && !option.takesValue)
            throw UsageError(Quoted(spelling) + " takes no value");
        if (equals != std::string_view::npos)
            Take(option, spelling, arg.substr(equals + 1));
        else
            Take(option, spelling, option.takesValue ? NextValue(spelling) : std::string_view());
    }

    // -bj is -b -j; a value may follow its letter directly (-l2) or as the next argument.
    void ScanShortCluster(std::string_view arg)
    {
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const std::string spelling = {'-', arg[at]};
            const TOptionEntry& option = FindOption(spelling);
            if (!option.takesValue) {
                Take(option, spelling, {});
                continue;
            }
            const std::string_view attached = arg.substr(at + 1);
            Take(option, spelling, attached.empty() ? NextValue(spelling) : attached);
            return;
        }
    }

    std::string_view NextValue(std::string_view spelling)
    {
        if (next_ == args_.size())
            throw UsageError(Quoted(spelling) + " needs a value");
        return args_[next_++];
    }

    void Take(const TOptionEntry& option, std::string_view spelling, std::string_view value)
    {
        if (option.needsJoin && firstJoinOption_.empty())
            firstJoinOption_ = spelling;
        Apply(line_, spelling, option.id, value);
    }

    const std::vector<std::string_view>& args_;
    std::size_t next_ = 0;
    TCommandLine line_;
    std::string firstJoinOption_;
};

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string_view>& args)
{
    TArgumentScanner scanner(args);
    TCommandLine line = scanner.Scan();
    if (line.help || line.version)
        return line;
    if (!line.options.JoinLines && !scanner.FirstJoinOption().empty())
        throw UsageError(Quoted(scanner.FirstJoinOption()) + " requires --join-lines");
    if (line.output && line.files.size() > 1)
        throw UsageError("--output takes a single FILE");
    return line;
}

std::string_view UsageText()
{
    return R"(Usage: kelvo-convert [OPTION]... [FILE]...
Tidies each FILE for reading on e-book devices and writes the result to
"[변환] " followed by the file's name, in the file's folder. A FILE whose
extension is rtf is read as Rich Text Format. With no FILE, or when FILE is -,
standard input is converted to standard output. Text is handled as bytes in
the input's own encoding; every line of the output ends in CR LF.

  -l, --remove-leading-spaces N  remove exactly N leading spaces from each
                                 line that begins with them (N from 0 to 100)
  -t, --expand-tabs N            put N spaces in place of each tab (0 to 100)
  -b, --collapse-blank-lines     shrink each run of blank lines to its first
  -j, --join-lines               join the lines of each paragraph into one
      --skip-space-start         with -j, do not join a line that begins with
                                 a space
      --skip-digit-start         with -j, do not join a line that begins with
                                 a digit
      --skip-symbol-start        with -j, do not join a line that begins with
                                 a control byte or an ASCII symbol
      --add-space                with -j, put one space before each joined
                                 line
  -p, --skip-prefix STR          with -j, do not join a line that begins with
                                 STR, text in the terminal's encoding, matched
                                 in each input's encoding (repeatable)
  -o, --output PATH              write here instead (only with one FILE);
                                 - is standard output
  -f, --force                    replace an output file that exists
  -h, --help                     show this help and exit
      --version                  show the version and exit

A count of 0 leaves its pass off. An input is converted up to its first NUL
byte. Exit status: 0 when every input was converted, 1 when some could not be,
2 for a usage error.
)";
}

} // namespace kelvo::cli
