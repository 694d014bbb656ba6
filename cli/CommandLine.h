#pragma once
// The arguments of kelvo-convert, parsed as bytes: file names are passed on exactly as given,
// whatever the locale; start strings stay the bytes given, for TSkipPrefixes to read.

#include "ConvertText.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::cli {

// The name that stands for standard input as a FILE and for standard output as the output.
inline constexpr std::string_view StandardStream = "-";

struct TCommandLine {
    TConvertOptions options;
    std::vector<std::string> files;          // in order; none means standard input
    std::optional<std::string> output;       // replaces the name made from the input
    std::optional<std::string> outputFolder; // holds the outputs instead of the inputs' folders
    bool force = false;
    bool utf8Output = false; // --encoding=utf-8
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// A command line that cannot be run; what() says why, in one line.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// args without the program name. Throws TUsageError.
TCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// The text printed by --help.
std::string_view UsageText();

} // namespace kelvo::cli
