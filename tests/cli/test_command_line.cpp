/*
 * Checks how ParseCommandLine reads arguments, without converting any file. Accepted and refused
 * command lines stand in tables whose rows run independently, each named in the output when it
 * fails. Accepted rows compare the complete options and file list; refused rows expect a
 * TUsageError whose text holds a given part. The output options and the early exits for help and
 * version have test cases of their own.
 */
#include "CommandLine.h"

#include <doctest/doctest.h>

using namespace kelvo;
using namespace kelvo::cli;

namespace {

using TArgs = std::vector<std::string_view>;
using TFiles = std::vector<std::string>;

// Lets a test write its arguments as a braced list, without a program name in front. The views
// point at string literals, so they outlive the call.
TCommandLine Parse(const TArgs& args)
{
    return ParseCommandLine(args);
}

// options is the complete expected result: a field that a row leaves out is expected to keep its
// default.
struct TParseCase {
    const char* name;
    TArgs args;
    TConvertOptions options;
    TFiles files;
};

// message is only a part of the expected text, so the wording around it may change.
struct TRejectCase {
    const char* name;
    TArgs args;
    std::string_view message;
};

} // namespace

TEST_CASE("the options, their values and the files are parsed")
{
    using namespace std::string_view_literals;
    // Shared by the first four rows, which spell the same two counts differently; "-t004" must
    // give 4, leading zeros and all.
    const TConvertOptions counts{.RemoveLeadingSpaces = true,
        .LeadingSpaceCount = 2,
        .ExpandTabs = true,
        .TabSpaceCount = 4,
        .SkipPrefixes = {}};
    // An option that needs a value takes the next argument even if it looks like an option:
    // "--skip-prefix", "-b" adds the start string "-b" and leaves CollapseBlankLines off. A long
    // option's value begins after the first '=', so "--skip-prefix=a=b" gives "a=b". In "-bjl",
    // "3" the switches b and j come first and l takes the 3. After "--" everything is a file, a
    // second "--" included.
    const TParseCase cases[] = {
        {"long with =", {"--remove-leading-spaces=2", "--expand-tabs=4"}, counts, {}},
        {"long, value after", {"--remove-leading-spaces", "2", "--expand-tabs", "4"}, counts, {}},
        {"short, value after", {"-l", "2", "-t", "4"}, counts, {}},
        {"short, value attached", {"-l2", "-t004"}, counts, {}},
        {"count 0 leaves the pass to the engine", {"-t", "0"},
            TConvertOptions{.ExpandTabs = true, .TabSpaceCount = 0, .SkipPrefixes = {}}, {}},
        {"every switch",
            {"-b", "--join-lines", "--skip-space-start", "--skip-digit-start", "--skip-symbol-start", "--add-space"},
            TConvertOptions{.CollapseBlankLines = true,
                .JoinLines = true,
                .JoinSkipSpaceStart = true,
                .JoinSkipDigitStart = true,
                .JoinSkipSymbolStart = true,
                .JoinAddSpace = true,
                .SkipPrefixes = {}},
            {}},
        {"cluster ending in a value", {"-bjl", "3"},
            TConvertOptions{.RemoveLeadingSpaces = true,
                .LeadingSpaceCount = 3,
                .CollapseBlankLines = true,
                .JoinLines = true,
                .SkipPrefixes = {}},
            {}},
        {"start strings as bytes, in order, empty kept",
            {"-p", "#", "--skip-prefix=", "-j", "--skip-prefix", "-b", "-p\xb0\xa1", "--skip-prefix=a=b"},
            TConvertOptions{
                .JoinLines = true, .JoinSkipPrefixes = true, .SkipPrefixes = {"#", "", "-b", "\xb0\xa1", "a=b"}},
            {}},
        {"files, standard input and --", {"a.txt", "-", "--", "-b", "--"}, TConvertOptions{},
            {"a.txt", "-", "-b", "--"}},
        {"long options cut short where no other starts so", {"--join", "--add", "--exp=4", "--skip-d"},
            TConvertOptions{.ExpandTabs = true,
                .TabSpaceCount = 4,
                .JoinLines = true,
                .JoinSkipDigitStart = true,
                .JoinAddSpace = true,
                .SkipPrefixes = {}},
            {}},
        {"file name bytes kept", {"\xb0\xa1.txt", "-b"},
            TConvertOptions{.CollapseBlankLines = true, .SkipPrefixes = {}}, {"\xb0\xa1.txt"}},
    };
    for (const TParseCase& c : cases) {
        INFO(c.name);
        // Not guarded: a TUsageError here ends the test case as a failure, with the row's name
        // shown.
        const TCommandLine line = Parse(c.args);
        CHECK(line.options == c.options);
        CHECK(line.files == c.files);
        // No row gives these options, so they must stay unset. The inner parentheses are needed
        // because doctest cannot take apart an expression with && in it.
        CHECK((!line.output && !line.force && !line.help && !line.version));
    }
}

TEST_CASE("command lines that cannot be run are refused with the reason")
{
    // Both ends are allowed: 0 is accepted in the table above, 101 is refused below.
    constexpr std::string_view notACount = "needs a whole number from 0 to 100";
    // "-t", "-1" expects the count message, which shows that "-1" was taken as the value; "needs a
    // value" is for an option with nothing after it. "--skip-s" fits two options and is refused
    // with both named, while "--skip-d" above fits one. Messages name the option as typed, so "-p"
    // is not reported as "--skip-prefix", and "-bz" blames only '-z'. With two join options but no
    // --join-lines, the one given first is named.
    const TRejectCase cases[] = {
        {"count above 100", {"-l", "101"}, notACount},
        {"negative count", {"-t", "-1"}, notACount},
        {"fraction", {"--expand-tabs=2.5"}, notACount},
        {"sign", {"--expand-tabs=+3"}, notACount},
        {"not a number", {"-lx"}, notACount},
        {"empty count", {"--remove-leading-spaces="}, notACount},
        {"huge count", {"-l", "99999999999"}, notACount},
        {"missing value", {"-b", "-l"}, "'-l' needs a value"},
        {"missing start string", {"-j", "--skip-prefix"}, "'--skip-prefix' needs a value"},
        {"unknown long", {"--jion"}, "unknown option '--jion'"},
        {"longer than the option", {"--join-lines-all"}, "unknown option '--join-lines-all'"},
        {"start of several options", {"-j", "--skip-s"},
            "option '--skip-s' is ambiguous; possibilities: '--skip-space-start' '--skip-symbol-start'"},
        {"unknown short in cluster", {"-bz"}, "unknown option '-z'"},
        {"value for a switch", {"--join-lines=yes"}, "'--join-lines' takes no value"},
        {"add space without join", {"--add-space"}, "'--add-space' requires --join-lines"},
        {"start string without join", {"-b", "-p", "#"}, "'-p' requires --join-lines"},
        {"first join option named", {"--skip-digit-start", "--skip-space-start"},
            "'--skip-digit-start' requires --join-lines"},
        {"output with two files", {"-o", "out.txt", "a", "b"}, "--output takes a single FILE"},
        {"output and output folder", {"-o", "out.txt", "-d", "folder", "a"},
            "--output and --output-dir cannot be given together"},
    };
    for (const TRejectCase& c : cases) {
        INFO(c.name);
        try {
            Parse(c.args);
            // Reached only when Parse returns. FAIL_CHECK records the failure and goes on, so the
            // remaining rows still run.
            FAIL_CHECK("accepted");
        } catch (const TUsageError& error) {
            INFO(error.what());
            // A search, not a comparison, because the rows give only part of the text.
            CHECK(std::string_view(error.what()).find(c.message) != std::string_view::npos);
        }
    }
}

TEST_CASE("the output, the output folder and --force are read")
{
    // In the cluster "-fo" the switch f comes first and o takes the next argument, leaving
    // "in.txt" as the only file.
    const TCommandLine line = Parse({"-fo", "out.txt", "in.txt"});
    CHECK(line.output == std::optional<std::string>("out.txt"));
    CHECK(line.force);
    CHECK(line.files == TFiles{"in.txt"});
    // "-" is kept as given, as it is among the files.
    CHECK(Parse({"--output=-"}).output == std::optional<std::string>("-"));
    // Options may stand between files. Two files are accepted with an output folder, though "-o"
    // with two is refused above.
    const TCommandLine intoFolder = Parse({"a", "-d", "out", "b"});
    CHECK(intoFolder.outputFolder == std::optional<std::string>("out"));
    CHECK(intoFolder.files == TFiles{"a", "b"});
    // The slash at the end stays; the parser does not tidy the folder's name.
    CHECK(Parse({"--output-dir=x/"}).outputFolder == std::optional<std::string>("x/"));
}

TEST_CASE("--help and --version skip the checks of the rest")
{
    // Without "-h" this line is refused, since "--add-space" requires --join-lines.
    CHECK(Parse({"--add-space", "-h"}).help);
    CHECK(Parse({"--hel"}).help);
    CHECK(Parse({"--vers"}).version);
    // Two files with "-o" would be refused, but "--version" at the very end still prevents that,
    // so such checks must wait until all arguments are read.
    CHECK(Parse({"-o", "x", "a", "b", "--version"}).version);
}
