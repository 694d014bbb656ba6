// Makes kelvo-convert's manual page at build time from its template, so that the options,
// the notes and the exit statuses it lists are those of the program's own tables.
// Usage: kelvo-convert-manual TEMPLATE OUTPUT
// In the template, the lines @OPTIONS@, @NOTES@ and @EXIT_STATUS@ stand for those parts, and
// @PROJECT_VERSION@ for the version.

#include "OptionTable.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace kelvo::cli;

// Text as troff shows it as it is: a hyphen is \- and a backslash \e.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text)
        escaped += c == '-' ? "\\-" : c == '\\' ? "\\e" : std::string(1, c);
    return escaped;
}

bool IsOptionSpelling(std::string_view word)
{
    if (word == "-")
        return true; // the standard stream's name
    for (const TOptionEntry& option : OptionTable)
        if ((option.shortName && word == std::string{'-', option.shortName})
            || (word.starts_with("--") && word.substr(2) == option.longName))
            return true;
    return false;
}

bool IsValueName(std::string_view word)
{
    if (word == "FILE")
        return true;
    for (const TOptionEntry& option : OptionTable)
        if (!option.valueName.empty() && word == option.valueName)
            return true;
    return false;
}

// One word of a description, its option spellings in bold and its value names in italics;
// punctuation around it keeps the roman font.
std::string Marked(std::string_view word)
{
    const std::size_t first = word.find_first_not_of("(\"");
    const std::size_t last = word.find_last_not_of(",.;:)\"");
    if (first == word.npos || last == word.npos || last < first)
        return Escaped(word);
    const std::string_view core = word.substr(first, last + 1 - first);
    const char* font = IsOptionSpelling(core) ? "\\fB" : IsValueName(core) ? "\\fI" : nullptr;
    if (!font)
        return Escaped(word);
    return Escaped(word.substr(0, first)) + font + Escaped(core) + "\\fR" + Escaped(word.substr(last + 1));
}

std::string Described(std::string_view text)
{
    std::string described;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == text.npos ? std::string_view() : text.substr(space + 1);
        described += Marked(word);
        // A sentence ends its line, so that troff spaces it as one.
        described += text.empty() ? "" : word.ends_with('.') ? "\n" : " ";
    }
    return described + '\n';
}

std::string Options()
{
    std::string roff;
    for (const TOptionEntry& option : OptionTable) {
        roff += ".TP\n";
        std::string heading;
        if (option.shortName)
            heading += "\\fB\\-" + std::string(1, option.shortName) + "\\fR, ";
        heading += "\\fB\\-\\-" + Escaped(option.longName) + "\\fR";
        if (!option.valueName.empty())
            heading += " \\fI" + std::string(option.valueName) + "\\fR";
        roff += heading + '\n' + Described(option.description);
    }
    return roff;
}

std::string Notes()
{
    std::string roff;
    for (const std::string_view note : ConversionNotes)
        roff += ".PP\n" + Described(note);
    return roff;
}

std::string ExitStatusItems()
{
    std::string roff;
    for (const TExitStatus& status : ExitStatuses)
        roff += ".TP\n.B " + std::to_string(status.code) + '\n' + Described(status.meaning);
    return roff;
}

std::string Filled(std::istream& in)
{
    std::string page;
    for (std::string line; std::getline(in, line);) {
        if (line == "@OPTIONS@")
            page += Options();
        else if (line == "@NOTES@")
            page += Notes();
        else if (line == "@EXIT_STATUS@")
            page += ExitStatusItems();
        else
            page += line + '\n';
    }
    for (std::size_t at; (at = page.find("@PROJECT_VERSION@")) != page.npos;)
        page.replace(at, std::string_view("@PROJECT_VERSION@").size(), KELVO_VERSION);
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: kelvo-convert-manual TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    const std::string page = Filled(in);
    std::ofstream out(argv[2], std::ios::binary);
    out << page;
    out.close();
    if (!in.eof() || !out) {
        std::cerr << "kelvo-convert-manual: cannot make " << argv[2] << " from " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
