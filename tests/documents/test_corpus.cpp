// Every file of the corpus (tests/fixtures/corpus, listed in its expected.tsv) loaded as the
// program loads it, and read as its writer meant: in the encoding it was written in, holding
// the phrases listed for it, without characters that stand for damage it does not have.
// Prints the right and wrong files of each group.

#include "DocumentFile.h"
#include "TextEncoding.h"

#include <doctest/doctest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace kelvo::documents;

namespace {

struct CorpusFile {
    std::string file;
    std::string group;
    std::string reading;  // cp949, utf-8, utf-16le, utf-16be, rtf
    int replacements = 0; // U+FFFD allowed in the text read
    std::vector<std::string> phrases;
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');)
        cells.push_back(cell);
    return cells;
}

std::vector<CorpusFile> ReadManifest()
{
    std::ifstream in(KELVO_CORPUS_DIR "/expected.tsv");
    REQUIRE(in);
    std::vector<CorpusFile> files;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string> cells = SplitTabs(line);
        REQUIRE(cells.size() >= 4);
        files.push_back({cells[0], cells[1], cells[2], std::stoi(cells[3]), {cells.begin() + 4, cells.end()}});
    }
    return files;
}

// Characters as UTF-8; a lone surrogate as U+FFFD.
std::string Utf8Of(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        } else {
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                char(0x80 | (c & 0x3F))};
        }
    }
    return out;
}

// Any string of UTF-16 units as a view of them.
template <typename Units>
std::u16string_view UnitsOf(const Units& text)
{
    return {reinterpret_cast<const char16_t*>(text.data()), std::size_t(text.size())};
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// What is wrong with the file as loaded; empty when it reads right.
std::string Fault(const CorpusFile& expected)
{
    const TTextDocument document = LoadDocument(TFilePath(KELVO_CORPUS_DIR "/" + expected.file));
    const bool utf8 = document.format.encoding == TTextEncoding::Utf8;
    if (expected.reading == "cp949" && utf8)
        return "read as UTF-8";
    if (expected.reading == "utf-8" && !utf8)
        return "read as code page 949";
    // UTF-16 is taken into UTF-8 with a mark.
    if (expected.reading.starts_with("utf-16") && !(utf8 && document.format.utf8Bom))
        return "not read as UTF-16";
    const std::string text = Utf8Of(UnitsOf(DecodeText(document.text, document.format.encoding)));
    const std::size_t replacements = Count(text, "\uFFFD");
    if (replacements > std::size_t(expected.replacements))
        return std::to_string(replacements) + " replacement characters";
    for (const std::string& phrase : expected.phrases) {
        if (text.find(phrase) == std::string::npos)
            return "lacks \"" + phrase + "\"";
    }
    return {};
}

// Files that still read wrong, and why. A file that reads right is taken off: the test fails
// for it too, so that the list stays true.
const std::map<std::string, std::string> KnownWrong = {
    {"plain/mixed-cp949-1.txt",
        "one syllable after Latin words, valid UTF-8: \"Harry Potter 책\" is as likely "
        "\"Harry Potter å\", and the likelier UTF-8 wins"},
};

} // namespace

TEST_CASE("every file of the corpus reads as its writer meant")
{
    struct Tally {
        int right = 0;
        std::vector<std::string> wrong;
    };
    std::map<std::string, Tally> groups;
    for (const CorpusFile& file : ReadManifest()) {
        const std::string fault = Fault(file);
        Tally& tally = groups[file.group];
        if (fault.empty())
            ++tally.right;
        else
            tally.wrong.push_back(file.file + ": " + fault);
        CAPTURE(file.file);
        CHECK(fault.empty() != KnownWrong.contains(file.file));
    }
    std::ostringstream report;
    for (const auto& [group, tally] : groups) {
        report << group << ": " << tally.right << " right, " << tally.wrong.size() << " wrong\n";
        for (const std::string& wrong : tally.wrong)
            report << "    " << wrong << "\n";
    }
    MESSAGE(report.str());
}
