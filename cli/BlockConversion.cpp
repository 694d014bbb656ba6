#include "BlockConversion.h"

#include "ByteFinder.h"
#include "StreamConverter.h"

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
    bool last = false;           // the input ends with it
    bool endsInsideLine = false; // its last line, which its head decides, goes on in the next block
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
          FBlocks(std::size_t(std::max(layout.workers, 1u)) + 2)
    {
        try {
            FThreads.emplace_back([this] { WriteInOrder(); });
            for (unsigned worker = 0; worker < std::max(layout.workers, 1u); ++worker)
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

    // The block holds what was carried over, read on up to blockSize_ bytes, and its lines end
    // at the last line break in them. A longer line ends the block there when its first block
    // of bytes decides it (or the block starts inside it), and goes on in the next; else it is
    // read on to its end. What was carried over may be longer than a block already (what was
    // read before the conversion): it is cut into blocks all the same, so that all workers
    // have work from the start.
    void Fill(TBlock& block, std::string_view carried, const TStreamStart& start)
    {
        block.input.Assign(carried);
        std::size_t goal = FBlockSize;
        std::size_t unsearched = 0;
        for (;;) {
            if (!FEnded && block.input.Size() < goal) {
                block.input.Reserve(goal);
                const std::size_t wanted = goal - block.input.Size();
                const std::size_t got = FRead(block.input.End(), wanted);
                block.input.Grow(got);
                FEnded = got < wanted;
            }
            const std::string_view bytes = block.input.View();
            block.last = FEnded && bytes.size() <= goal;
            // A break before the goal, and the byte after it, which tells a CR LF.
            block.end = block.last ? bytes.size() : LinesEnd(bytes.substr(0, goal + 1), unsearched);
            // Unless its last byte, which LinesEnd leaves out without the next, is a break.
            block.endsInsideLine = block.end == 0 && !block.last && unsearched == 0 && !IsBreak(bytes[goal - 1])
                && (start.insideDecidedLine || FLineDecider.DecidesLine(bytes.substr(0, goal), start.afterBlankLine));
            if (block.endsInsideLine)
                block.end = goal;
            if (block.end > 0 || block.last)
                return;
            unsearched = std::min(bytes.size(), goal + 1) - 1;
            goal += FBlockSize;
        }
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
                converter.FlushDecidedLine(block.output);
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
        for (std::thread& thread : FThreads)
            thread.join();
    }

    const TBlockReader& FRead;
    const TBlockWriter& FWrite;
    const TConvertOptions& FOptions;
    const TStreamConverter FLineDecider{FOptions}; // the reader's, for DecidesLine alone
    const std::size_t FBlockSize;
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
    std::vector<std::thread> FThreads; // last: they start once everything else is there
};

} // namespace

std::optional<std::uint64_t> ConvertInBlocks(std::string_view first, const TBlockReader& read,
    const TBlockWriter& write, const TConvertOptions& options, const TBlockLayout& layout)
{
    TBlockPipeline pipeline(read, write, options, layout);
    return pipeline.Run(first);
}

} // namespace kelvo::cli
