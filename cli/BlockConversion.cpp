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
    std::string_view View() const { return {bytes_.get(), size_}; }
    std::size_t Size() const { return size_; }
    char* End() { return bytes_.get() + size_; }
    void Grow(std::size_t by) { size_ += by; }

    void Assign(std::string_view bytes)
    {
        size_ = 0;
        Reserve(bytes.size());
        std::copy_n(
            bytes.data(), bytes.size(), bytes_.get()); // copy_n, unlike memcpy, takes the empty buffer's null pointer
        size_ = bytes.size();
    }

    void Reserve(std::size_t capacity)
    {
        if (capacity <= capacity_)
            return;
        capacity = std::max(capacity, 2 * capacity_);
        std::unique_ptr<char[]> bytes(new char[capacity]);
        std::copy_n(bytes_.get(), size_, bytes.get());
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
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
        : read_(read), write_(write), options_(options), blockSize_(std::max<std::size_t>(layout.blockSize, 1)),
          blocks_(std::size_t(std::max(layout.workers, 1u)) + 2)
    {
        try {
            threads_.emplace_back([this] { WriteInOrder(); });
            for (unsigned worker = 0; worker < std::max(layout.workers, 1u); ++worker)
                threads_.emplace_back([this] { Convert(); });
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
                const std::lock_guard lock(mutex_);
                filled_ = index + 1;
            }
            filledOne_.notify_one();
            if (block.last)
                break;
            start = {start.offset + block.end, EndsBlank(block), block.endsInsideLine};
            carried = block.Rest(); // this block's buffer is filled again only a whole ring later
        }
        std::unique_lock lock(mutex_);
        freedOne_.wait(lock, [this] { return stopping_ || written_ == filled_; });
        if (failure_)
            std::rethrow_exception(failure_);
        return nul_;
    }

private:
    TBlock& Slot(std::uint64_t index) { return blocks_[index % blocks_.size()]; }

    // Once the ring is full, waits until half of it is free again: the writer then wakes this
    // thread once for every few blocks, not for each (waking a thread costs the waker dearly).
    TBlock& WaitUntilFree(std::uint64_t index)
    {
        std::unique_lock lock(mutex_);
        if (index - written_ >= blocks_.size()) {
            readerWaits_ = true;
            freedOne_.wait(lock, [&] { return stopping_ || index - written_ <= blocks_.size() / 2; });
            readerWaits_ = false;
        }
        if (failure_)
            std::rethrow_exception(failure_);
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
        std::size_t goal = blockSize_;
        std::size_t unsearched = 0;
        for (;;) {
            if (!ended_ && block.input.Size() < goal) {
                block.input.Reserve(goal);
                const std::size_t wanted = goal - block.input.Size();
                const std::size_t got = read_(block.input.End(), wanted);
                block.input.Grow(got);
                ended_ = got < wanted;
            }
            const std::string_view bytes = block.input.View();
            block.last = ended_ && bytes.size() <= goal;
            // A break before the goal, and the byte after it, which tells a CR LF.
            block.end = block.last ? bytes.size() : LinesEnd(bytes.substr(0, goal + 1), unsearched);
            // Unless its last byte, which LinesEnd leaves out without the next, is a break.
            block.endsInsideLine = block.end == 0 && !block.last && unsearched == 0 && !IsBreak(bytes[goal - 1])
                && (start.insideDecidedLine || lineDecider_.DecidesLine(bytes.substr(0, goal), start.afterBlankLine));
            if (block.endsInsideLine)
                block.end = goal;
            if (block.end > 0 || block.last)
                return;
            unsearched = std::min(bytes.size(), goal + 1) - 1;
            goal += blockSize_;
        }
    }

    void Convert() noexcept
    {
        try {
            TStreamConverter converter(options_);
            for (;;) {
                TBlock* block = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    filledOne_.wait(lock, [this] { return stopping_ || taken_ < filled_; });
                    if (stopping_)
                        return;
                    block = &Slot(taken_++);
                }
                ConvertBlock(*block, converter);
                {
                    const std::lock_guard lock(mutex_);
                    block->converted = true;
                }
                convertedOne_.notify_one(); // only the writer waits for it
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    void ConvertBlock(TBlock& block, TStreamConverter& converter) const
    {
        block.output.clear();
        block.nul.reset();
        if (textEnded_)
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
                std::unique_lock lock(mutex_);
                convertedOne_.wait(lock, [&] { return stopping_ || (index < filled_ && Slot(index).converted); });
                if (stopping_)
                    return;
                block = &Slot(index);
            }
            try {
                if (!textEnded_)
                    write_(block->output);
            } catch (...) {
                return Fail(std::current_exception());
            }
            if (block->nul && !textEnded_) {
                nul_ = block->nul;
                textEnded_ = true;
            }
            const bool last = block->last; // the block is the reader's again once written_ says so
            bool wakeReader = last;
            {
                const std::lock_guard lock(mutex_);
                block->converted = false;
                written_ = index + 1;
                wakeReader |= readerWaits_ && filled_ - written_ <= blocks_.size() / 2;
            }
            if (wakeReader)
                freedOne_.notify_one(); // only the reader waits for it
            if (last)
                return;
        }
    }

    void Fail(std::exception_ptr failure)
    {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::move(failure);
            stopping_ = true;
        }
        NotifyAll();
    }

    void NotifyAll()
    {
        filledOne_.notify_all();
        convertedOne_.notify_all();
        freedOne_.notify_all();
    }

    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        NotifyAll();
        for (std::thread& thread : threads_)
            thread.join();
    }

    const TBlockReader& read_;
    const TBlockWriter& write_;
    const TConvertOptions& options_;
    const TStreamConverter lineDecider_{options_}; // the reader's, for DecidesLine alone
    const std::size_t blockSize_;
    bool ended_ = false;                 // of the input, as the reader found it
    std::atomic<bool> textEnded_{false}; // the writer wrote the block with the NUL
    std::optional<std::uint64_t> nul_;   // the writer's, read once it has written every block

    std::mutex mutex_;
    std::condition_variable filledOne_;    // the workers wait on it
    std::condition_variable convertedOne_; // the writer
    std::condition_variable freedOne_;     // the reader
    std::vector<TBlock> blocks_;           // a ring: block i in blocks_[i % size]
    std::uint64_t filled_ = 0;             // blocks handed over by the reader
    std::uint64_t taken_ = 0;              // blocks taken by a worker
    std::uint64_t written_ = 0;            // blocks the writer is done with
    bool readerWaits_ = false;             // for half the ring to be free
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_; // last: they start once everything else is there
};

} // namespace

std::optional<std::uint64_t> ConvertInBlocks(std::string_view first, const TBlockReader& read,
    const TBlockWriter& write, const TConvertOptions& options, const TBlockLayout& layout)
{
    TBlockPipeline pipeline(read, write, options, layout);
    return pipeline.Run(first);
}

} // namespace kelvo::cli
