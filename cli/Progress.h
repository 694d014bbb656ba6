#pragma once
// The progress of a long run, as one line on a terminal that updates in place: files done of
// the total, bytes, rate and time left. It shows only once the work has taken about a second,
// changes a few times a second at most, and is cleared at the end and before any message.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::cli {

class TProgress {
public:
    using TClock = std::chrono::steady_clock;
    // Writes text to the terminal as it is.
    using TDraw = std::function<void(std::string_view text)>;

    // Each input's size in bytes, in the order they are converted; nothing for one whose size
    // is known only once it is read (standard input, a pipe), so the total shows once every
    // such input is read. Without draw, nothing is ever shown.
    using TSizes = std::vector<std::optional<std::uint64_t>>;
    TProgress(TSizes sizes, TDraw draw);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // bytes more were read, of the input after those done.
    void Read(std::uint64_t bytes, TClock::time_point now = TClock::now());
    // One more file is done.
    void FileDone(TClock::time_point now = TClock::now());
    // Takes the line away, for a message to stand in its place; it comes back with the next
    // change.
    void Clear();

    // The line for the figures so far.
    std::string Line(TClock::time_point now) const;

private:
    void Update(TClock::time_point now);
    // Of all inputs, once it is known.
    std::optional<std::uint64_t> Total() const;

    TSizes FSizes;
    std::uint64_t FSizedBytes = 0;  // of the inputs whose size is known
    std::size_t FUnsizedEnd = 0;    // the inputs up to the last of unknown size
    std::uint64_t FUnsizedRead = 0; // of the inputs of unknown size
    TDraw FDraw;
    TClock::time_point FStart;
    TClock::time_point FShown{}; // when the line was drawn last
    std::size_t FFilesDone = 0;
    std::uint64_t FBytesRead = 0;
    std::size_t FWidth = 0; // of the line on the terminal; 0 when none is there
};

} // namespace kelvo::cli
