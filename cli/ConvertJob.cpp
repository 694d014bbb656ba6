#include "ConvertJob.h"

#include "BlockConversion.h"
#include "ByteStreams.h"
#include "CommandLine.h"
#include "DocumentFile.h"
#include "FileReading.h"
#include "FileStatus.h"
#include "PathParts.h"
#include "Quoting.h"
#include "RecodedInput.h"
#include "StreamRecoder.h"
#include "TemporarySpool.h"
#include "TextEncoding.h"

#include <algorithm>
#include <new>
#include <thread>

namespace kelvo::cli {

namespace {

using documents::TDocumentError;
using documents::TFilePath;
using documents::TPlainTextStart;
using documents::TTextDocument;

// Plain text is read, converted (several blocks at once, on worker threads) and written a
// block at a time, so that memory stays bounded whatever the size; only a line longer than a
// block is held whole.
constexpr std::size_t BlockSize = std::size_t{1} << 20;
constexpr unsigned MaxWorkers = 4;

TFilePath PathOf(const std::string& path)
{
    return TFilePath(path);
}

// A file read whole, by the document module.
TTextDocument LoadFile(const std::string& input)
{
    try {
        return documents::LoadDocument(PathOf(input));
    } catch (const TDocumentError& error) {
        const bool opened = !std::string_view(error.what()).starts_with("Cannot open file");
        FailJob(input, (opened ? "cannot read: " : "cannot open: ") + error.Reason());
    }
}

// Of the characters written to output.
void WarnOfReplaced(const std::string& output, std::size_t replaced, const TWarn& warn)
{
    if (replaced > 0)
        warn(ShownName(output == StandardStream ? "standard output" : output) + ": warning: " + std::to_string(replaced)
            + (replaced == 1 ? " character that code page 949 lacks was" : " characters that code page 949 lacks were")
            + " written as a look-alike or \"?\" (--encoding=utf-8 keeps them)");
}

// A stream gets the bytes a plain-text file would get, its mark included.
void Write(
    const std::string& output, std::string_view bytes, documents::TTextFormat format, const TConvertSettings& settings)
{
    std::size_t replaced = 0;
    if (IsStreamOutput(output)) {
        TOutputStream out(output, settings.force);
        replaced = documents::TPlainTextFile(bytes, format, settings.encoding).WriteTo(out);
    } else {
        try {
            replaced = documents::SaveDocument(PathOf(output), bytes, format,
                settings.force ? documents::TExistingTarget::Replace : documents::TExistingTarget::Refuse,
                settings.encoding);
        } catch (const TDocumentError& error) {
            FailToSave(output, error, settings.force); // EEXIST: it appeared while the input was converted
        }
    }
    WarnOfReplaced(output, replaced, settings.warn);
}

// What messages call the input.
std::string InputName(const std::string& input)
{
    return input == StandardStream ? "standard input" : input;
}

// The passes end the text at its first NUL byte.
std::string NulWarning(const std::string& input, std::uint64_t nul)
{
    return ShownName(InputName(input)) + ": warning: NUL byte at offset " + std::to_string(nul)
        + " of the text; nothing from there on is converted";
}

void WarnOfNul(const std::string& input, std::optional<std::uint64_t> nul, const TWarn& warn)
{
    if (nul)
        warn(NulWarning(input, *nul));
}

std::optional<std::uint64_t> NulOffset(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    return nul != std::string_view::npos ? std::optional<std::uint64_t>(nul) : std::nullopt;
}

// Checked before the work as well as by the save, which refuses to replace.
void CheckOutput(const std::string& output, bool force)
{
    if (IsStreamOutput(output))
        return;
    const platform::TFileKind kind = platform::KindOf(PathOf(output));
    if (kind == platform::TFileKind::DanglingLink)
        FailJob(output, "cannot save: dangling symbolic link");
    if (!force && kind != platform::TFileKind::Missing && kind != platform::TFileKind::Unknown)
        FailExisting(output);
}

bool IsRichTextName(const std::string& path)
{
    return path != StandardStream && documents::IsRichTextPath(PathOf(path));
}

} // namespace

namespace {

// name in folder; an empty folder is the current one.
std::string InFolder(const std::string& folder, const std::string& name)
{
    if (platform::FileNamePart(folder).empty())
        return folder + name; // it ends in a separator already ("/", "C:\\"), or is empty
    return folder + '/' + name;
}

} // namespace

std::string DefaultOutputPath(const std::string& input, const std::optional<std::string>& folder)
{
    // A pipe or a device has no folder of its own to hold the output ("/dev/[변환] stdin").
    if (!folder && platform::KindOf(PathOf(input)) == platform::TFileKind::Stream)
        FailJob(input, "not a regular file, so no output is named after it; give one with -o");
    const TFilePath path = PathOf(input);
    return InFolder(folder ? *folder : path.Folder().Bytes(), documents::ConvertedFileName(path.FileName().Bytes()));
}

void RequireFolder(const std::string& folder)
{
    const platform::TFileKind kind = platform::KindOf(PathOf(folder));
    if (kind == platform::TFileKind::Missing || kind == platform::TFileKind::DanglingLink)
        FailJob(folder, "no such folder; --output-dir needs one that exists");
    if (kind != platform::TFileKind::Folder)
        FailJob(folder, "not a folder; --output-dir needs one");
}

namespace {

// Converted whole: Rich Text Format in or out, and text that is decoded when loaded (UTF-16).
void ConvertWhole(
    const std::string& input, TTextDocument document, const std::string& output, TConvertSettings& settings)
{
    WarnOfNul(input, NulOffset(document.text), settings.warn);
    TConvertOptions options = settings.options;
    options.SkipPrefixes = settings.prefixes.For(document.format.encoding, settings.warn);
    const TByteString converted = ConvertText(document.text, options);
    std::string().swap(document.text); // the source is not needed any more: keep the peak memory down
    Write(output, converted, document.format, settings);
}

// How the streamed input is taken, from its first block: as LoadDocument takes a plain-text
// file, standard input too. Of an input longer than the block, the block up to its last ASCII
// byte is what tells the encoding, so that no UTF-8 character is cut. Nothing when the input
// is to be read whole.
std::optional<TPlainTextStart> StreamStart(std::string_view block)
{
    const bool whole = block.size() < BlockSize;
    if (!whole) {
        const auto ascii = std::find_if(block.rbegin(), block.rend(), [](char c) { return (c & 0x80) == 0; });
        if (ascii != block.rend())
            block = block.substr(0, std::size_t(block.rend() - ascii));
    }
    return documents::PlainTextStartOf(block, whole);
}

// Whether the encoding changes the bytes written: a start string beyond ASCII is matched in
// it, and UTF-8 asked for recodes code page 949. Otherwise the bytes pass as they are.
bool EncodingShapesOutput(const TConvertSettings& settings)
{
    return settings.encoding == documents::TFileEncoding::Utf8
        || std::ranges::any_of(settings.options.SkipPrefixes, [](const TByteString& prefix) {
               return std::ranges::any_of(prefix, [](char c) { return (c & 0x80) != 0; });
           });
}

// Blocks are the pieces of work handed between the threads. A hand-off wakes a thread, which
// costs hundreds of microseconds on some systems, so blocks are megabytes: a few dozen
// hand-offs for 50 MB. A block's output stays within the budget even when every byte grows
// (a lone CR or LF becomes CR LF, a tab as many spaces as its width). A worker per
// processor, up to the few that outrun the writing.
TBlockLayout LayoutFor(const TConvertOptions& options, TBlockThreads* threads)
{
    constexpr std::size_t outputBudget = std::size_t{6} << 20;
    const std::size_t growth = std::max<std::size_t>(2, options.ExpandTabs ? std::size_t(options.TabSpaceCount) : 0);
    return {.blockSize = outputBudget / growth,
        .workers = std::clamp(std::thread::hardware_concurrency(), 1u, MaxWorkers),
        .threads = threads};
}

// Code page 949 to be written as UTF-8: recoded as it is written.
bool Recoded(const TPlainTextStart& start, const TConvertSettings& settings)
{
    return settings.encoding == documents::TFileEncoding::Utf8
        && start.format.encoding == documents::TTextEncoding::Cp949;
}

// Which warning comes first: an input read whole tells of its NUL before its start strings are
// matched, a stream the other way round. Either ends with the characters that code page 949
// lacks.
enum class TWarningOrder { StartStringsFirst, NulFirst };

// first holds the input's first bytes, readOn gives the rest (ended: there is none); start says
// how they are taken. The output is recoded as it is written where the file encoding asks for it.
void ConvertStreamed(const std::string& input, std::string_view first, bool ended, const TBlockReader& readOn,
    const TPlainTextStart& start, const std::string& output, TConvertSettings& settings, TWarningOrder order)
{
    if (order == TWarningOrder::StartStringsFirst)
        settings.prefixes.Report(start.format.encoding, settings.warn);
    TConvertOptions options = settings.options;
    options.SkipPrefixes = settings.prefixes.Strings(start.format.encoding);
    TOutputStream out(output, settings.force);
    out.Write(documents::PlainTextFileMark(start.format, settings.encoding)); // a stream as a file
    documents::TStreamRecoder body = documents::TStreamRecoder::ForPlainTextFile(start.format, settings.encoding);
    const documents::TStreamRecoder::TWrite written = [&out](std::string_view bytes) { out.Write(bytes); };
    const auto write = [&](std::string_view bytes) { body.Recode(bytes, false, written); };
    const std::string_view text = first.substr(start.markSize);
    std::optional<std::uint64_t> nul;
    if (ended) {
        // Of an input within one block, the threads' start would take longer than the work.
        write(ConvertText(text, options));
        nul = NulOffset(text);
    } else {
        nul = ConvertInBlocks(text, readOn, write, options, LayoutFor(options, settings.blockThreads));
    }
    body.Recode({}, true, written);
    out.Commit();
    WarnOfNul(input, nul, settings.warn);
    if (order == TWarningOrder::NulFirst)
        settings.prefixes.Report(start.format.encoding, settings.warn);
    WarnOfReplaced(output, body.Replaced(), settings.warn);
}

// The rest of the input, told to the progress as it is read.
TBlockReader ReaderOf(TInputStream& in, const TConvertSettings& settings)
{
    return [&in, &settings](char* into, std::size_t size) {
        const std::size_t got = in.ReadInto(into, size);
        settings.read(got);
        return got;
    };
}

// UTF-16 that the first block tells (without a NUL in it, with the parity of the input's size,
// known for a regular file), streamed as the UTF-8 text that PlainTextDocument makes of it;
// false for any other input.
bool ConvertedUtf16(const std::string& input, TInputStream& in, std::string_view block, const std::string& output,
    TConvertSettings& settings)
{
    const std::optional<std::uint64_t> size = in.Ended() ? std::optional<std::uint64_t>(block.size())
        : input == StandardStream                        ? std::nullopt
                                                         : platform::SizeOf(PathOf(input));
    const documents::TPlainTextMark mark = documents::PlainTextMarkOf(block, size.value_or(0));
    if (!mark.utf16 || (!size && mark != documents::PlainTextMarkOf(block, 1)))
        return false;
    TRecodedInput text(documents::TStreamRecoder::FromUtf16(*mark.utf16), ReaderOf(in, settings), BlockSize);
    const TBlockReader readOn = [&text](char* into, std::size_t size) { return text.ReadInto(into, size); };
    ConvertStreamed(input, text.Start(block.substr(mark.size), in.Ended()), in.Ended(), readOn,
        {documents::Utf16TextFormat}, output, settings, TWarningOrder::NulFirst);
    return true;
}

// An input read on past its first block, then again from its start: a regular file is read
// again, a stream from what it gave on the way, which is put aside in a temporary file.
class TReadTwice {
public:
    TReadTwice(const std::string& input, TInputStream& in, std::string_view block, const TConvertSettings& settings)
        : FInput(input), FIn(in), FSettings(settings), FFirst(in.Rewinds() ? std::string() : std::string(block))
    {
    }

    // The next block, the first time through. A regular file's blocks go to the progress the
    // second time.
    std::string_view ReadOn()
    {
        const std::string_view next = FIn.Read();
        if (!FIn.Rewinds()) {
            FSettings.read(next.size());
            FSpool.Write(next);
        }
        return next;
    }

    // The first block again.
    std::string_view Restart()
    {
        if (!FIn.Rewinds())
            return FFirst;
        FIn.Rewind();
        return FIn.Read();
    }

    // What follows the first block, after Restart(): as TBlockReader.
    std::size_t ReadInto(char* into, std::size_t size)
    {
        const std::size_t spooled = FIn.Rewinds() ? 0 : ReadSpool(into, size);
        const std::size_t got = spooled < size ? FIn.ReadInto(into + spooled, size - spooled) : 0;
        FSettings.read(got);
        return spooled + got;
    }

    // The first block, which Restart() gave, and everything after it.
    std::string Whole(std::string_view first)
    {
        if (FIn.Rewinds()) {
            std::string bytes = FIn.LastBlockAndRest();
            FSettings.read(bytes.size() - first.size());
            return bytes;
        }
        std::string bytes(first);
        std::string piece(BlockSize, '\0');
        for (std::size_t got = piece.size(); got == piece.size();) {
            got = ReadInto(piece.data(), piece.size());
            bytes.append(piece, 0, got);
        }
        return bytes;
    }

private:
    std::size_t ReadSpool(char* into, std::size_t size)
    {
        try {
            return FSpool.Read(into, size);
        } catch (const TDocumentError& error) {
            FailJob(InputName(FInput), "cannot read back its temporary copy: " + error.Reason());
        }
    }

    const std::string& FInput;
    TInputStream& FIn;
    const TConvertSettings& FSettings;
    std::string FFirst; // of a stream
    platform::TTemporarySpool FSpool;
};

// An input whose first block does not settle an encoding that shapes the output is read on only
// as far as the bytes that tell the whole input's encoding, as the window takes it, holding no
// more than those (TPlainTextProbe), and then converted from its start. UTF-16 that only the
// bytes past the first block tell is read whole then.
void ConvertLookingAhead(const std::string& input, TInputStream& in, std::string_view block, const std::string& output,
    TConvertSettings& settings)
{
    documents::TPlainTextProbe probe;
    probe.Take(block);
    TReadTwice reading(input, in, block, settings);
    while (!probe.Settled() && !in.Ended())
        probe.Take(reading.ReadOn());
    const std::optional<TPlainTextStart> start = probe.Start();
    const std::string_view first = reading.Restart();
    if (start) {
        const TBlockReader readOn = [&reading](char* into, std::size_t size) { return reading.ReadInto(into, size); };
        return ConvertStreamed(input, first, false, readOn, *start, output, settings, TWarningOrder::NulFirst);
    }
    ConvertWhole(input, documents::PlainTextDocument(reading.Whole(first)), output, settings);
}

} // namespace

namespace {

// A regular file read whole, as TInputStream reads one.
std::string ReadWhole(const std::string& input)
{
    platform::TInputFile file = [&] {
        try {
            return platform::OpenForReading(PathOf(input));
        } catch (const TDocumentError& error) {
            FailJob(input, "cannot open: " + error.Reason());
        }
    }();
    try {
        return platform::ReadToEnd(file);
    } catch (const TDocumentError& error) {
        FailJob(input, "cannot read: " + error.Reason());
    }
}

// Converts input into save.file, not yet flushed. Throws TJobError.
void ConvertInto(TPreparedSave& save, const std::string& input, const std::string& output, const TPlainTextStart& start,
    std::string_view text, const TConvertSettings& settings)
{
    TConvertOptions options = settings.options;
    options.SkipPrefixes = settings.prefixes.Strings(start.format.encoding);
    if (const std::optional<std::uint64_t> nul = NulOffset(text))
        save.warnings.push_back(NulWarning(input, *nul));
    save.file = std::make_unique<TOutputStream>(output, settings.force);
    save.file->Write(documents::PlainTextFileMark(start.format, settings.encoding));
    save.file->Write(ConvertText(text, options));
}

} // namespace

std::optional<TPreparedSave> PrepareSave(
    const std::string& input, const std::string& output, const TConvertSettings& settings)
{
    if (input == StandardStream || IsRichTextName(input) || IsStreamOutput(output) || IsRichTextName(output))
        return std::nullopt;
    const std::optional<std::uint64_t> size = platform::SizeOf(PathOf(input));
    if (!size || *size >= BlockSize)
        return std::nullopt;
    TPreparedSave save;
    try {
        CheckOutput(output, settings.force);
        const std::string bytes = ReadWhole(input);
        // Decoded text (UTF-16, or code page 949 to be written as UTF-8) goes the long way.
        const std::optional<TPlainTextStart> start = documents::PlainTextStartOf(bytes);
        if (!start
            || (settings.encoding == documents::TFileEncoding::Utf8
                && start->format.encoding == documents::TTextEncoding::Cp949))
            return std::nullopt;
        save.encoding = start->format.encoding;
        save.bytes = bytes.size();
        ConvertInto(save, input, output, *start, std::string_view(bytes).substr(start->markSize), settings);
    } catch (const TJobError& error) {
        save.file.reset(); // what it wrote is removed
        save.failure = error.what();
    } catch (const std::bad_alloc&) {
        save.file.reset();
        save.failure = ShownName(input) + ": not enough memory";
    }
    return save;
}

void ConvertOne(const std::string& input, const std::string& output, TConvertSettings& settings)
{
    CheckOutput(output, settings.force);
    try {
        if (IsRichTextName(input)) {
            TTextDocument document = LoadFile(input);
            settings.read(document.text.size());
            return ConvertWhole(input, std::move(document), output, settings);
        }
        // Plain text is read as a stream, whatever kind of file holds it, and taken as
        // LoadDocument takes a plain-text file.
        TInputStream in(input, BlockSize);
        const std::string_view block = in.Read();
        settings.read(block.size());
        if (IsStreamOutput(output) || !IsRichTextName(output)) {
            // An input whose first block does not settle an encoding that shapes the output is
            // read as far as what tells it. Code page 949 recoded keeps the warnings in the order
            // they had when it was read whole.
            const std::optional<TPlainTextStart> start = StreamStart(block);
            if (start && !start->settled && EncodingShapesOutput(settings))
                return ConvertLookingAhead(input, in, block, output, settings);
            if (start) {
                const TWarningOrder order
                    = Recoded(*start, settings) ? TWarningOrder::NulFirst : TWarningOrder::StartStringsFirst;
                return ConvertStreamed(
                    input, block, in.Ended(), ReaderOf(in, settings), *start, output, settings, order);
            }
            if (ConvertedUtf16(input, in, block, output, settings))
                return;
        }
        std::string bytes = in.LastBlockAndRest();
        settings.read(bytes.size() - block.size());
        ConvertWhole(input, documents::PlainTextDocument(std::move(bytes)), output, settings);
    } catch (const std::bad_alloc&) {
        FailJob(InputName(input), "not enough memory");
    }
}

} // namespace kelvo::cli
