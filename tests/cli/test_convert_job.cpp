// One conversion of kelvo-convert whose first block does not settle the input's encoding, where
// the encoding shapes the output (a start string beyond ASCII, UTF-8 asked for): read on only as
// far as what tells the encoding, then streamed from the start, from a regular file, standard
// input as a file or as a pipe, and a named pipe; and inputs whose bytes are recoded as they
// stream (code page 949 written as UTF-8, UTF-16). The result must be what the window makes of
// the whole file: LoadDocument's reading, the conversion, the save.

#include "ConvertJob.h"
#include "TextEncoding.h"
#include "Utf16Bytes.h"

#include "platform/TestFolder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvo;
using namespace kelvo::cli;

namespace {

constexpr std::size_t block = std::size_t{1} << 20; // what kelvo-convert reads at a time

template <class TText>
TText Repeated(const TText& text, std::size_t size)
{
    TText out;
    while (out.size() < size)
        out += text;
    return out.substr(0, size);
}

// "가나다 끝", "한글 문서입니다.", a line that starts with 가 and one that does not.
const std::string cp949Lines = "\xb0\xa1\xb3\xaa\xb4\xd9 \xb3\xa1\r\n\xc7\xd1\xb1\xdb \xb9\xae\xbc\xad\xc0\xd4\xb4\xcf"
                               "\xb4\xd9.\r\nnext words\r\n";
const std::string utf8Lines = "가나다 끝\r\n한글 문서입니다.\r\nnext words\r\n";
const std::string asciiLine = "plain ascii line with words and\ttabs\r\n";
// 첫째 책: code page 949 that is valid UTF-8 too.
const std::string disguisedLines = "\xc3\xb9\xc2\xb0 \xc3\xa5\r\nplain\r\n";

struct TInput {
    std::string name;
    std::string bytes;
};

// ASCII up to a first byte beyond it at these offsets: well inside the first block, so that
// what tells the encoding runs past it, and on both sides of the block's edge.
std::vector<TInput> Inputs()
{
    const std::string& ascii = asciiLine;
    const std::pair<const char*, std::string> tails[] = {
        {"code page 949", Repeated(cp949Lines, 300000)},
        {"UTF-8", Repeated(utf8Lines, 300000)},
        {"code page 949 valid as UTF-8", Repeated(disguisedLines, 30000)},
        {"code page 949 few and far between", Repeated(cp949Lines.substr(0, 12) + Repeated(ascii, 2000), 3 * block)},
        {"code page 949 cut off at the end", cp949Lines + "\xb0"},
        {"a NUL, then code page 949", std::string(1, '\0') + Repeated(cp949Lines, 100000)},
        {"ASCII only", Repeated(ascii, 10000)},
    };
    std::vector<TInput> inputs;
    for (const std::size_t first : {block - 40, block - 1, block, block + 1, 2 * block + 777}) {
        for (const auto& [name, tail] : tails)
            inputs.push_back({std::string(name) + " from " + std::to_string(first), Repeated(ascii, first) + tail});
    }
    // Settled by the first block: recoded to UTF-8 as it streams, also where no ASCII byte
    // comes for longer than a block.
    inputs.push_back({"code page 949 from the start", Repeated(cp949Lines, 3 * block)});
    inputs.push_back({"code page 949 without ASCII for longer than a block",
        Repeated(std::string("\xb0\xa1\xc7\xd1"), 2 * block + 3) + Repeated(cp949Lines, block)});
    return inputs;
}

TConvertSettings Settings(documents::TFileEncoding encoding, std::vector<std::string>& warnings, std::uint64_t& read)
{
    // -j -p 가 -p 😀: code page 949 has no 😀.
    const std::vector<TByteString> prefixes = {"\xea\xb0\x80", "\xf0\x9f\x98\x80"};
    TConvertOptions options{};
    options.JoinLines = true;
    options.JoinSkipPrefixes = true;
    options.SkipPrefixes = prefixes;
    TConvertSettings settings{options, TSkipPrefixes(prefixes)};
    settings.force = true;
    settings.warn = [&warnings](const std::string& warning) { warnings.push_back(warning); };
    settings.encoding = encoding;
    settings.read = [&read](std::uint64_t bytes) { read += bytes; };
    return settings;
}

// What the window saves: the file loaded whole, converted, written in the encoding; the warnings
// that kelvo-convert gives (or part of them).
std::string Saved(const std::string& file, documents::TFileEncoding encoding, std::vector<std::string>& warnings)
{
    std::uint64_t read = 0;
    TConvertSettings settings = Settings(encoding, warnings, read);
    const documents::TTextDocument document = documents::PlainTextDocument(file);
    if (const std::size_t nul = document.text.find('\0'); nul != std::string::npos)
        warnings.push_back("warning: NUL byte at offset " + std::to_string(nul) + " ");
    TConvertOptions options = settings.options;
    options.SkipPrefixes = settings.prefixes.For(document.format.encoding, settings.warn);
    const TByteString converted = ConvertText(document.text, options);
    const documents::TPlainTextFile saved(converted, document.format, encoding);
    if (saved.Replaced() > 0)
        warnings.push_back("warning: " + std::to_string(saved.Replaced()) + " character");
    return std::string(saved.Mark()) + std::string(saved.Body());
}

enum class TWay { File, StandardInputFile, Pipe, NamedPipe };

// Writes the bytes into a pipe's end on a thread of its own, then closes it.
std::thread Feed(int fd, const std::string& bytes)
{
    return std::thread([fd, &bytes] {
        for (std::size_t written = 0; written < bytes.size();) {
            const ssize_t got = write(fd, bytes.data() + written, bytes.size() - written);
            if (got <= 0)
                break;
            written += std::size_t(got);
        }
        close(fd);
    });
}

// ConvertOne of the input given the way asked for, into a file: its bytes.
std::string Converted(const TestFolder& folder, const std::string& file, TWay way, TConvertSettings& settings)
{
    const std::string output = folder.path("out.txt");
    if (way == TWay::File)
        ConvertOne(folder.write("in.txt", file), output, settings);
    if (way == TWay::NamedPipe) {
        const std::string pipe = folder.path("pipe");
        REQUIRE(mkfifo(pipe.c_str(), 0600) == 0);
        std::thread feeding([&] { Feed(open(pipe.c_str(), O_WRONLY), file).join(); });
        ConvertOne(pipe, output, settings);
        feeding.join();
        unlink(pipe.c_str());
    }
    if (way == TWay::StandardInputFile || way == TWay::Pipe) {
        const int saved = dup(STDIN_FILENO);
        std::thread feeding;
        if (way == TWay::Pipe) {
            int ends[2];
            REQUIRE(pipe(ends) == 0);
            dup2(ends[0], STDIN_FILENO);
            close(ends[0]);
            feeding = Feed(ends[1], file);
        } else {
            const int fd = open(folder.write("in.txt", file).c_str(), O_RDONLY);
            dup2(fd, STDIN_FILENO);
            close(fd);
        }
        ConvertOne("-", output, settings);
        if (feeding.joinable())
            feeding.join();
        dup2(saved, STDIN_FILENO);
        close(saved);
    }
    return TestFolder::read(output);
}

const char* NameOf(TWay way)
{
    const char* const names[] = {"file", "standard input from a file", "pipe", "named pipe"};
    return names[int(way)];
}

// ConvertOne of the input given the way asked for against what the window saves of it: the
// bytes, every byte told to the progress once, the warnings in the order of an input read
// whole (the NUL's, the start string's, then that of the characters code page 949 lacks).
void CheckConverted(const TestFolder& folder, const std::string& input, TWay way, documents::TFileEncoding encoding)
{
    const std::string wayName = NameOf(way);
    CAPTURE(wayName);
    CAPTURE(encoding == documents::TFileEncoding::Utf8);
    std::vector<std::string> expectedWarnings;
    const std::string expected = Saved(input, encoding, expectedWarnings);
    std::vector<std::string> warnings;
    std::uint64_t read = 0;
    TConvertSettings settings = Settings(encoding, warnings, read);
    CHECK(Converted(folder, input, way, settings) == expected);
    CHECK(read == input.size());
    REQUIRE(warnings.size() == expectedWarnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i)
        CHECK(warnings[i].find(expectedWarnings[i]) != std::string::npos);
}

// UTF-16 with a mark and without, of either byte order, which is recoded as it is read:
// characters cut at the blocks' edges (a surrogate pair at the first, whichever the mark), a
// NUL in a later block, characters that code page 949 lacks, a surrogate alone and an odd byte
// at the end.
std::vector<TInput> Utf16Inputs()
{
    std::vector<TInput> inputs;
    const std::u16string lines = u"가나다 word\t\t  끝\r\n丂 é\r\n";
    const std::u16string rest = u"\U0001F600\U0001F600\U0001F600\U0001F600 \xD83D 丂\r\n";
    for (const std::size_t before : {block / 2 - 7, block / 2 - 6}) {
        const std::u16string text
            = Repeated(lines, before) + rest + Repeated(lines, block / 8) + u'\0' + Repeated(lines, 1000);
        for (const std::endian byteOrder : {std::endian::little, std::endian::big}) {
            const std::string name = (byteOrder == std::endian::little ? "UTF-16 LE, " : "UTF-16 BE, ")
                + std::to_string(before) + " units first";
            const std::string bytes = Utf16(text, byteOrder);
            const std::string mark = byteOrder == std::endian::little ? "\xff\xfe" : "\xfe\xff";
            inputs.push_back({name + ", a mark", mark + bytes});
            inputs.push_back({name + ", no mark, an odd byte at the end", bytes + "z"});
        }
    }
    // Without a NUL in its first 64 KiB (no ASCII, no syllable at U+xx00), UTF-16 is whole units:
    // of an even size only.
    std::u16string syllables;
    for (char16_t unit = 0xAC01; syllables.size() < block; unit = unit % 0x100 == 0xFF ? unit + 2 : unit + 1)
        syllables += unit < 0xD7A3 ? unit : (unit = 0xAC01);
    const std::string bytes = Utf16(syllables + u"\r\nword\r\n", std::endian::little);
    inputs.push_back({"UTF-16 LE without a NUL first, no mark", bytes});
    inputs.push_back({"the same bytes but one, an odd number", bytes.substr(1)});
    return inputs;
}

// Inputs from..to-1 of the list; in two parts, which run as test entries of their own.
void ConvertInputs(std::size_t from, std::size_t to)
{
    const TestFolder folder;
    const std::vector<TInput> inputs = Inputs();
    for (std::size_t index = from; index < std::min(to, inputs.size()); ++index) {
        const TInput& input = inputs[index];
        CAPTURE(input.name);
        const TWay other = index % 2 ? TWay::StandardInputFile : TWay::NamedPipe;
        const std::pair<TWay, documents::TFileEncoding> runs[] = {{TWay::File, documents::TFileEncoding::BySaveRule},
            {TWay::Pipe, documents::TFileEncoding::BySaveRule}, {other, documents::TFileEncoding::Utf8}};
        for (const auto& [way, encoding] : runs)
            CheckConverted(folder, input.bytes, way, encoding);
    }
}

} // namespace

TEST_CASE("an input whose encoding its first block does not tell converts as the window saves it, inputs 1 to 21")
{
    ConvertInputs(0, 21);
}

TEST_CASE("an input whose encoding its first block does not tell converts as the window saves it, inputs 22 on")
{
    ConvertInputs(21, SIZE_MAX);
}

TEST_CASE("an input recoded as it streams converts as the window saves it")
{
    const TestFolder folder;
    // Code page 949 written as UTF-8: its output recoded as it is written.
    const std::string longLine = Repeated(std::string("\xb0\xa1\xb3\xaa \xc7\xd1\t"), 3 * block / 2) + "\r\n";
    const std::string cp949
        = Repeated(cp949Lines, block - 1001) + longLine + Repeated(cp949Lines, block / 3) + '\0' + cp949Lines;
    for (const TWay way : {TWay::File, TWay::StandardInputFile, TWay::Pipe, TWay::NamedPipe})
        CheckConverted(folder, cp949, way, documents::TFileEncoding::Utf8);
    std::size_t index = 0;
    for (const TInput& input : Utf16Inputs()) {
        CAPTURE(input.name);
        for (const TWay way : {TWay::File, TWay::Pipe, index++ % 2 ? TWay::StandardInputFile : TWay::NamedPipe}) {
            for (const auto encoding : {documents::TFileEncoding::BySaveRule, documents::TFileEncoding::Utf8})
                CheckConverted(folder, input.bytes, way, encoding);
        }
    }
}
