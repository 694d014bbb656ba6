#include "BlockConversion.h"

#include "ByteFinder.h"
#include "StreamConverter.h"
#include "TemporarySpool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvo::cli {

namespace {

// Bytes read into it; kept from block to block, so it is allocated once and never filled
// with anything but the input.
class TByteBuffer {
public:
    std::string_view View() const { return {FBytes.get(), FSize}; }
    std::size_t Size() const { return FSize; }
    char* End() { return FBytes.get() + FSize; }
    void Grow(std::size_t by) { FSize += by; }

    void Assign(std::string_view bytes)
    {
        FSize = 0;
        Reserve(bytes.size());
        std::copy_n(
            bytes.data(), bytes.size(), FBytes.get()); // copy_n, unlike memcpy, takes the empty buffer's null pointer
        FSize = bytes.size();
    }

    void Reserve(std::size_t capacity)
    {
        if (capacity <= FCapacity)
            return;
        capacity = std::max(capacity, 2 * FCapacity);
        std::unique_ptr<char[]> bytes(new char[capacity]);
        std::copy_n(FBytes.get(), FSize, bytes.get());
        FBytes = std::move(bytes);
        FCapacity = capacity;
    }

private:
    std::unique_ptr<char[]> FBytes;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

struct TBlock {
    TByteBuffer input; // the block's lines, then the start of the next block's first line
    std::size_t end = 0;
    TStreamStart start;
    bool last = false;                       // the input ends with it
    bool endsInsideLine = false;             // its last line, which its head decides, goes on in the next block
    TLineRest lineRest = TLineRest::Unknown; // what that line holds after the block, where it tells
    TByteString output;
    std::optional<std::uint64_t> nul;
    bool converted = false;

    std::string_view Lines() const { return input.View().substr(0, end); }
    std::string_view Rest() const { return input.View().substr(end); }
};

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Where bytes of a line that is blank so far tell what follows: its break, the text's first
// NUL or a byte above 0x20; npos when they hold none. 64 bytes are looked at together.
std::size_t FirstTelling(std::string_view bytes)
{
    const auto telling = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 || byte == '\r' || byte == '\n' || byte == '\0';
    };
    for (std::size_t at = 0; at < bytes.size(); at += 64) {
        const std::string_view part = bytes.substr(at, 64);
        bool any = false;
        for (const char c : part)
            any |= telling(c);
        if (any)
            return at + static_cast<std::size_t>(std::find_if(part.begin(), part.end(), telling) - part.begin());
    }
    return std::string_view::npos;
}

// Where text's whole lines end: after its last line break that is known to be whole (an LF
// may follow a CR at the text's end), or 0. Positions before from hold no break.
std::size_t LinesEnd(std::string_view text, std::size_t from)
{
    if (text.size() <= from + 1)
        return 0;
    const std::size_t last = TByteFinder<'\r', '\n'>::Last(text.substr(from, text.size() - 1 - from));
    if (last == std::string_view::npos)
        return 0;
    const std::size_t at = from + last;
    return at + 1 + std::size_t(text[at] == '\r' && text[at + 1] == '\n');
}

class TBlockPipeline {
public:
    TBlockPipeline(
        const TBlockReader& read, const TBlockWriter& write, const TConvertOptions& options, const TBlockLayout& layout)
        : FRead(read), FWrite(write), FOptions(options), FBlockSize(std::max<std::size_t>(layout.blockSize, 1)),
          FReplayHead(std::max(FBlockSize, FLineDecider.HeadBytes())),
          FHeldLine(std::max(layout.heldLine, 2 * FReplayHead)), FBlocks(std::size_t(std::max(layout.workers, 1u)) + 2)
    {
        const unsigned workers = std::max(layout.workers, 1u);
        if (layout.threads) {
            FPool = &layout.threads->Take(workers + 1);
            FPool->Start(workers + 1, [this](std::size_t role) { role == 0 ? WriteInOrder() : Convert(); });
            return;
        }
        try {
            FThreads.emplace_back([this] { WriteInOrder(); });
            for (unsigned worker = 0; worker < workers; ++worker)
                FThreads.emplace_back([this] { Convert(); });
        } catch (...) {
            Stop();
            throw;
        }
    }

    ~TBlockPipeline() { Stop(); }

    TBlockPipeline(const TBlockPipeline&) = delete;
    TBlockPipeline& operator=(const TBlockPipeline&) = delete;

    // Reads on the calling thread and hands the blocks over as they are cut.
    std::optional<std::uint64_t> Run(std::string_view first)
    {
        std::string_view carried = first;
        TStreamStart start;
        for (std::uint64_t index = 0;; ++index) {
            TBlock& block = WaitUntilFree(index);
            Fill(block, carried, start);
            block.start = start;
            {
                const std::lock_guard lock(FMutex);
                FFilled = index + 1;
            }
            FFilledOne.notify_one();
            if (block.last)
                break;
            start = {start.offset + block.end, EndsBlank(block), block.endsInsideLine};
            carried = block.Rest(); // this block's buffer is filled again only a whole ring later
        }
        std::unique_lock lock(FMutex);
        FFreedOne.wait(lock, [this] { return FStopping || FWritten == FFilled; });
        if (FFailure)
            std::rethrow_exception(FFailure);
        return FNul;
    }

private:
    TBlock& Slot(std::uint64_t index) { return FBlocks[index % FBlocks.size()]; }

    // Once the ring is full, waits until half of it is free again: the writer then wakes this
    // thread once for every few blocks, not for each (waking a thread costs the waker dearly).
    TBlock& WaitUntilFree(std::uint64_t index)
    {
        std::unique_lock lock(FMutex);
        if (index - FWritten >= FBlocks.size()) {
            FReaderWaits = true;
            FFreedOne.wait(lock, [&] { return FStopping || index - FWritten <= FBlocks.size() / 2; });
            FReaderWaits = false;
        }
        if (FFailure)
            std::rethrow_exception(FFailure);
        return Slot(index);
    }

    // Whether the block's last line is blank, or, when the block ends inside it, blank so far:
    // of a line that began in a block before, the part before this block is too.
    static bool EndsBlank(const TBlock& block)
    {
        std::string_view lines = block.Lines();
        if (!block.endsInsideLine)
            lines.remove_suffix(lines.ends_with("\r\n") ? 2 : std::min<std::size_t>(lines.size(), 1));
        const std::size_t lastBreak = TByteFinder<'\r', '\n'>::Last(lines);
        if (lastBreak == lines.npos && block.start.insideDecidedLine && !block.start.afterBlankLine)
            return false;
        return IsBlank(lines.substr(lastBreak == lines.npos ? 0 : lastBreak + 1));
    }

    // Reads size bytes into into: what the spool has left to read back, then the input; fewer
    // only at the input's end.
    std::size_t ReadInput(char* into, std::size_t size)
    {
        std::size_t got = ReadSpool(into, size);
        if (got < size && !FEnded) {
            const std::size_t more = FRead(into + got, size - got);
            FEnded = more < size - got;
            got += more;
        }
        return got;
    }

    bool InputEnded() const { return FEnded && FSpoolLeft == 0; }

    // Up to size bytes of the spooled line not read back yet.
    std::size_t ReadSpool(char* into, std::size_t size)
    {
        if (FSpoolLeft == 0)
            return 0;
        const std::size_t got = FSpool->Read(into, static_cast<std::size_t>(std::min<std::uint64_t>(size, FSpoolLeft)));
        FSpoolLeft -= got;
        if (FSpoolLeft == 0)
            FSpool.reset();
        return got;
    }

    // The block holds what was carried over, read on up to FBlockSize bytes, and its lines end
    // at the last line break in them. A longer line ends the block there when its first block
    // of bytes decides it (or the block starts inside it), and goes on in the next; else it is
    // read on, to its end or, past FHeldLine, into the spool (SpoolLine). What was carried
    // over may be longer than a block already (what was read before the conversion): it is cut
    // into blocks all the same, so that all workers have work from the start.
    void Fill(TBlock& block, std::string_view carried, TStreamStart& start)
    {
        block.input.Assign(carried);
        block.lineRest = TLineRest::Unknown;
        std::size_t goal = FBlockSize;
        std::size_t unsearched = 0;
        for (;;) {
            if (!InputEnded() && block.input.Size() < goal) {
                block.input.Reserve(goal);
                block.input.Grow(ReadInput(block.input.End(), goal - block.input.Size()));
            }
            const std::string_view bytes = block.input.View();
            block.last = InputEnded() && bytes.size() <= goal;
            // A break before the goal, and the byte after it, which tells a CR LF.
            block.end = block.last ? bytes.size() : LinesEnd(bytes.substr(0, goal + 1), unsearched);
            // Unless its last byte, which LinesEnd leaves out without the next, is a break.
            block.endsInsideLine = block.end == 0 && !block.last && unsearched == 0 && !IsBreak(bytes[goal - 1])
                && (start.insideDecidedLine || FLineDecider.DecidesLine(bytes.substr(0, goal), start.afterBlankLine));
            if (block.endsInsideLine)
                block.end = goal;
            if (block.end > 0 || block.last)
                return;
            if (goal >= FHeldLine) {
                if (SpoolLine(block, start))
                    return;
                block.input.Assign(FAfterDropped);
                goal = FBlockSize;
                unsearched = 0;
                continue;
            }
            unsearched = std::min(bytes.size(), goal + 1) - 1;
            goal += FBlockSize;
        }
    }

    // The block holds the start of a line longer than FHeldLine that its first block does not
    // decide: a blank one, mostly, whose output hangs on what follows. Its bytes go into the
    // spool up to the first that tells (FirstTelling). A blank line that pass
    // 3 drops is then skipped, and false returned: the block is to be filled again from the
    // line's break on (FAfterDropped, start moved there), an empty line that pass 3 drops too.
    // Else the block becomes the line's first FReplayHead bytes, told what the line's rest
    // holds, and the rest is read back from the spool as the blocks after it.
    bool SpoolLine(TBlock& block, TStreamStart& start)
    {
        std::string unread(static_cast<std::size_t>(FSpoolLeft), '\0'); // follows the block
        ReadSpool(unread.data(), unread.size());
        FSpool.emplace();
        std::string_view chunk = block.input.View();
        std::uint64_t spooled = 0; // before chunk
        for (bool first = true;; first = false) {
            FSpool->Write(chunk);
            const std::size_t telling = FirstTelling(chunk);
            const bool more = !InputEnded() || (first && !unread.empty());
            if (telling != chunk.npos || !more) {
                const std::size_t at = telling == chunk.npos ? chunk.size() : telling;
                const bool notBlank = at < chunk.size() && static_cast<unsigned char>(chunk[at]) > 0x20;
                const bool dropped = !notBlank && FLineDecider.DropsBlankLine(start.afterBlankLine);
                FAfterDropped.assign(dropped ? chunk.substr(at) : std::string_view());
                // The memory that held the line goes back: the blocks after it need less.
                block.input = TByteBuffer();
                std::string().swap(FChunk);
                if (dropped)
                    return SkipDroppedLine(block, spooled + at, start);
                FSpoolLeft = spooled + chunk.size();
                ReplayLine(block, notBlank ? TLineRest::NotBlank : TLineRest::Blank);
                return true;
            }
            spooled += chunk.size();
            if (first) {
                chunk = unread;
                continue;
            }
            FChunk.resize(FBlockSize);
            FChunk.resize(ReadInput(FChunk.data(), FChunk.size()));
            chunk = FChunk;
        }
    }

    // FAfterDropped: the bytes from the dropped line's end on, its break or the NUL that ends
    // the text; skipped: the line's bytes before it. The bytes from the NUL on are the block:
    // they tell the converter where the NUL is.
    bool SkipDroppedLine(TBlock& block, std::uint64_t skipped, TStreamStart& start)
    {
        start = {start.offset + skipped, true, false};
        FSpool.reset();
        if (!FAfterDropped.starts_with('\0'))
            return false;
        block.input.Assign(FAfterDropped);
        block.end = block.input.Size();
        return true;
    }

    void ReplayLine(TBlock& block, TLineRest rest)
    {
        block.input.Reserve(FReplayHead);
        block.input.Grow(ReadSpool(block.input.End(), FReplayHead));
        block.end = block.input.Size();
        block.endsInsideLine = true;
        block.lineRest = rest;
    }

    void Convert() noexcept
    {
        try {
            TStreamConverter converter(FOptions);
            for (;;) {
                TBlock* block = nullptr;
                {
                    std::unique_lock lock(FMutex);
                    FFilledOne.wait(lock, [this] { return FStopping || FTaken < FFilled; });
                    if (FStopping)
                        return;
                    block = &Slot(FTaken++);
                }
                ConvertBlock(*block, converter);
                {
                    const std::lock_guard lock(FMutex);
                    block->converted = true;
                }
                FConvertedOne.notify_one(); // only the writer waits for it
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    void ConvertBlock(TBlock& block, TStreamConverter& converter) const
    {
        block.output.clear();
        block.nul.reset();
        if (FTextEnded)
            return; // after the NUL: read, not converted
        block.output.reserve(block.end + block.end / 8 + (std::size_t{1} << 18));
        converter.Restart(block.start);
        if (block.last) {
            converter.Finish(block.Lines(), block.output);
        } else {
            converter.Feed(block.Lines(), block.output);
            if (converter.NulOffset())
                converter.Finish({}, block.output);
            else if (block.endsInsideLine)
                converter.FlushDecidedLine(block.output, block.lineRest);
        }
        block.nul = converter.NulOffset();
    }

    void WriteInOrder()
    {
        for (std::uint64_t index = 0;; ++index) {
            TBlock* block = nullptr;
            {
                std::unique_lock lock(FMutex);
                FConvertedOne.wait(lock, [&] { return FStopping || (index < FFilled && Slot(index).converted); });
                if (FStopping)
                    return;
                block = &Slot(index);
            }
            try {
                if (!FTextEnded)
                    FWrite(block->output);
            } catch (...) {
                return Fail(std::current_exception());
            }
            if (block->nul && !FTextEnded) {
                FNul = block->nul;
                FTextEnded = true;
            }
            const bool last = block->last; // the block is the reader's again once written_ says so
            bool wakeReader = last;
            {
                const std::lock_guard lock(FMutex);
                block->converted = false;
                FWritten = index + 1;
                wakeReader |= FReaderWaits && FFilled - FWritten <= FBlocks.size() / 2;
            }
            if (wakeReader)
                FFreedOne.notify_one(); // only the reader waits for it
            if (last)
                return;
        }
    }

    void Fail(std::exception_ptr failure)
    {
        {
            const std::lock_guard lock(FMutex);
            if (!FFailure)
                FFailure = std::move(failure);
            FStopping = true;
        }
        NotifyAll();
    }

    void NotifyAll()
    {
        FFilledOne.notify_all();
        FConvertedOne.notify_all();
        FFreedOne.notify_all();
    }

    void Stop()
    {
        {
            const std::lock_guard lock(FMutex);
            FStopping = true;
        }
        NotifyAll();
        if (FPool)
            FPool->Wait();
        for (std::thread& thread : FThreads)
            thread.join();
    }

    const TBlockReader& FRead;
    const TBlockWriter& FWrite;
    const TConvertOptions& FOptions;
    const TStreamConverter FLineDecider{FOptions}; // the reader's, for DecidesLine alone
    const std::size_t FBlockSize;
    const std::size_t FReplayHead; // the first block of a line read back from the spool
    const std::size_t FHeldLine;   // the bytes of a line held in memory before the spool takes it
    // The line held back until what follows tells what the passes do with it, in a temporary
    // file, so that memory stays bounded however long the line is; then read back ahead of
    // the rest of the input.
    std::optional<platform::TTemporarySpool> FSpool;
    std::uint64_t FSpoolLeft = 0;        // of its bytes, to be read back
    std::string FAfterDropped;           // what follows a dropped line in the last bytes spooled
    std::string FChunk;                  // bytes read while a line is spooled
    bool FEnded = false;                 // of the input, as the reader found it
    std::atomic<bool> FTextEnded{false}; // the writer wrote the block with the NUL
    std::optional<std::uint64_t> FNul;   // the writer's, read once it has written every block

    std::mutex FMutex;
    std::condition_variable FFilledOne;    // the workers wait on it
    std::condition_variable FConvertedOne; // the writer
    std::condition_variable FFreedOne;     // the reader
    std::vector<TBlock> FBlocks;           // a ring: block i in blocks_[i % size]
    std::uint64_t FFilled = 0;             // blocks handed over by the reader
    std::uint64_t FTaken = 0;              // blocks taken by a worker
    std::uint64_t FWritten = 0;            // blocks the writer is done with
    bool FReaderWaits = false;             // for half the ring to be free
    bool FStopping = false;
    std::exception_ptr FFailure;
    TWorkerPool* FPool = nullptr;      // the run's threads, when they are given
    std::vector<std::thread> FThreads; // else its own; last: they start once everything else is there
};

} // namespace

TWorkerPool& TBlockThreads::Take(unsigned count)
{
    if (!FPool || FPool->Threads() < count)
        FPool = std::make_unique<TWorkerPool>(count);
    return *FPool;
}

std::optional<std::uint64_t> ConvertInBlocks(std::string_view first, const TBlockReader& read,
    const TBlockWriter& write, const TConvertOptions& options, const TBlockLayout& layout)
{
    TBlockPipeline pipeline(read, write, options, layout);
    return pipeline.Run(first);
}

} // namespace kelvo::cli
