#pragma once
// A plain text converted a block at a time on several threads. The calling thread reads the
// input and cuts it into blocks of whole lines (after a line break, never between CR and LF),
// or inside a line longer than a block once its first block decides it (DecidesLine). A line
// that it does not decide, which is blank so far, is read on, past a few blocks into a
// temporary file, until a byte tells what its rest holds: then it is skipped when pass 3
// drops it, else read back in blocks. Worker threads convert the blocks, each on a
// converter of its own started where its block starts; a writer thread writes their outputs
// strictly in order. Memory stays bounded: a block per worker and two more are in flight,
// each with its input and its output. Every hand-off between the threads may wake one, which
// is slow on some systems, so blocks are best made large.

#include "ConvertText.h"
#include "WorkerPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace kelvo::cli {

// Threads for the pipelines of one run, made for the first that needs them and kept for the
// next: a batch of long files would start a pipeline's threads for each. Used from one thread.
class TBlockThreads {
public:
    // At least count threads, none at work.
    TWorkerPool& Take(unsigned count);

private:
    std::unique_ptr<TWorkerPool> FPool;
};

struct TBlockLayout {
    std::size_t blockSize = std::size_t{1} << 20; // bytes read for a block
    unsigned workers = 1;                         // threads converting, at least one
    // A line that its first block does not decide is held in memory up to this size (and
    // two blocks), then in a temporary file.
    std::size_t heldLine = std::size_t{4} << 20;
    TBlockThreads* threads = nullptr; // none: the conversion starts threads of its own
};

// Reads size bytes into into, fewer only at the input's end.
using TBlockReader = std::function<std::size_t(char* into, std::size_t size)>;
// Writes all of bytes; called on the writer thread, one call after the other, in order.
using TBlockWriter = std::function<void(std::string_view bytes)>;

// Converts the text that begins with first and goes on with what read gives, up to the
// text's first NUL, writing the output through write; the input is read to its end all the
// same. Returns where that NUL is, counted from the text's start. Throws what read or write
// threw, or std::bad_alloc; what was written by then stays written.
std::optional<std::uint64_t> ConvertInBlocks(std::string_view first, const TBlockReader& read,
    const TBlockWriter& write, const TConvertOptions& options, const TBlockLayout& layout);

} // namespace kelvo::cli
