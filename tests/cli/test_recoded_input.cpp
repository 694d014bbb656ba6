// UTF-16 read through the recoder as the block pipeline reads its text, and the pipeline's
// output recoded as a plain-text file is written, against the file read whole, converted and
// written whole: tiny blocks on either side put the cuts everywhere (inside surrogate pairs,
// between a pair's bytes, at an odd byte at the end; inside code page 949 pairs and UTF-8
// sequences of the output), and a NUL in a later block is found where the whole text has it.

#include "BlockConversion.h"
#include "RecodedInput.h"
#include "StreamRecoder.h"
#include "TextEncoding.h"
#include "Utf16Bytes.h"

#include <doctest/doctest.h>

#include <random>

using namespace kelvo;
using namespace kelvo::cli;
using namespace std::string_literals;

namespace {

// An input handed out as a reader asks for it, fewer bytes only at its end.
TBlockReader ReaderOf(std::string_view& rest)
{
    return [&rest](char* into, std::size_t size) {
        const std::size_t taken = std::min(size, rest.size());
        std::copy_n(rest.data(), taken, into);
        rest.remove_prefix(taken);
        return taken;
    };
}

struct TFileOut {
    std::string bytes;
    std::size_t replaced = 0;
    std::optional<std::uint64_t> nul;
    bool operator==(const TFileOut&) const = default;
};

// The window's way: the file read whole, converted, its plain-text file's body.
TFileOut Whole(const std::string& file, const TConvertOptions& options, documents::TFileEncoding encoding)
{
    const documents::TTextDocument document = documents::PlainTextDocument(file);
    const TByteString converted = ConvertText(document.text, options);
    const documents::TPlainTextFile saved(converted, document.format, encoding);
    const std::size_t nul = document.text.find('\0');
    return {std::string(saved.Body()), saved.Replaced(),
        nul == std::string::npos ? std::nullopt : std::optional<std::uint64_t>(nul)};
}

struct TCutting {
    std::size_t first;      // bytes of the input read before the pipeline starts
    std::size_t readBlocks; // of the input, by the recoded reader
    TBlockLayout layout;
};

// UTF-16 bytes (after their mark) streamed: recoded as they are read, converted in blocks,
// the output recoded as it is written.
TFileOut Streamed(std::string_view bytes, std::endian byteOrder, const TConvertOptions& options,
    documents::TFileEncoding encoding, const TCutting& cutting)
{
    std::string_view rest = bytes.substr(std::min(cutting.first, bytes.size()));
    TRecodedInput input(documents::TStreamRecoder::FromUtf16(byteOrder), ReaderOf(rest), cutting.readBlocks);
    const std::string_view first = input.Start(bytes.substr(0, cutting.first), rest.empty());
    const documents::TTextFormat format{documents::TTextEncoding::Utf8, true, true};
    documents::TStreamRecoder body = documents::TStreamRecoder::ForPlainTextFile(format, encoding);
    TFileOut out;
    const documents::TStreamRecoder::TWrite append = [&out](std::string_view recoded) { out.bytes.append(recoded); };
    out.nul = ConvertInBlocks(
        first, [&input](char* into, std::size_t size) { return input.ReadInto(into, size); },
        [&](std::string_view converted) { body.Recode(converted, false, append); }, options, cutting.layout);
    body.Recode({}, true, append);
    out.replaced = body.Replaced();
    return out;
}

// Lines of Hangul, words, tabs and runs of spaces, characters beyond the plane (surrogate
// pairs), a surrogate alone, characters that code page 949 lacks, with a look-alike (é) and
// without (丂).
std::u16string RandomUnits(std::mt19937& random, std::size_t count)
{
    const std::u16string pieces[]
        = {u"가나다", u"word", u"\t", u"  ", u"\r\n", u"\n", u"\U0001F600", u"\xD83D", u"é", u"丂", u"\u200B", u"#"};
    std::u16string units;
    while (units.size() < count)
        units += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
    return units;
}

} // namespace

TEST_CASE("UTF-16 streamed in tiny blocks converts as the file read whole")
{
    TConvertOptions options{};
    options.RemoveLeadingSpaces = true;
    options.LeadingSpaceCount = 2;
    options.ExpandTabs = true;
    options.TabSpaceCount = 3;
    options.JoinLines = true;
    std::mt19937 random(5);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 6; ++i)
        texts.push_back(RandomUnits(random, 40 + 17 * std::size_t(i)));
    texts.push_back(RandomUnits(random, 60) + u'\0' + RandomUnits(random, 30)); // a NUL in a later block
    const TCutting cuttings[] = {
        {0, 1, {1, 1}}, {1, 3, {2, 2}}, {5, 2, {3, 3}}, {8, 7, {5, 2}}, {64, 5, {64, 4}},
        {std::size_t{1} << 20, 4, {8, 2}}, // all of it read first
    };
    for (const std::u16string& text : texts) {
        for (const std::endian byteOrder : {std::endian::little, std::endian::big}) {
            for (const bool oddByte : {false, true}) {
                const std::string bytes = Utf16(text, byteOrder) + (oddByte ? "z" : "");
                const std::string mark = byteOrder == std::endian::little ? "\xFF\xFE" : "\xFE\xFF";
                for (const documents::TFileEncoding encoding :
                    {documents::TFileEncoding::BySaveRule, documents::TFileEncoding::Utf8}) {
                    const TFileOut whole = Whole(mark + bytes, options, encoding);
                    for (const TCutting& cutting : cuttings) {
                        CAPTURE(cutting.first);
                        CAPTURE(cutting.readBlocks);
                        CAPTURE(cutting.layout.blockSize);
                        CHECK(Streamed(bytes, byteOrder, options, encoding, cutting) == whole);
                    }
                }
            }
        }
    }
}

TEST_CASE("code page 949 converted in tiny blocks is written as UTF-8 as the file converted whole")
{
    // Pairs whose second byte is an ASCII letter (똠), first bytes before a line break and at
    // the end, tabs and runs of spaces that the blocks' edges cut.
    const std::string pieces[] = {"\xB0\xA1\xB3\xAA", "\x8C\x63", "word", "\t", "   ", "\r\n", "\n", "\xB0", "\x80"};
    std::mt19937 random(3);
    TConvertOptions options{};
    options.ExpandTabs = true;
    options.TabSpaceCount = 4;
    options.CollapseBlankLines = true;
    for (int i = 0; i < 12; ++i) {
        std::string text = "\xB0\xA1"; // a first byte that tells code page 949
        while (text.size() < 30 + 9 * std::size_t(i))
            text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        const TFileOut whole = Whole(text, options, documents::TFileEncoding::Utf8);
        REQUIRE(documents::PlainTextDocument(text).format.encoding == documents::TTextEncoding::Cp949);
        for (const std::size_t blockSize : {1, 2, 3, 5, 8}) {
            CAPTURE(blockSize);
            std::string_view rest = std::string_view(text).substr(1);
            documents::TStreamRecoder body = documents::TStreamRecoder::ForPlainTextFile(
                {documents::TTextEncoding::Cp949}, documents::TFileEncoding::Utf8);
            TFileOut out;
            const documents::TStreamRecoder::TWrite append
                = [&out](std::string_view bytes) { out.bytes.append(bytes); };
            out.nul = ConvertInBlocks(std::string_view(text).substr(0, 1), ReaderOf(rest),
                [&](std::string_view converted) { body.Recode(converted, false, append); }, options, {blockSize, 2});
            body.Recode({}, true, append);
            CHECK(out == whole);
        }
    }
}
