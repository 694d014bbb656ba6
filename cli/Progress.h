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

namespace kelvo::cli {

class TProgress {
public:
    using TClock = std::chrono::steady_clock;
    // Writes text to the terminal as it is.
    using TDraw = std::function<void(std::string_view text)>;

    // files to convert, of bytes in all (nothing when some sizes are not known). Without
    // draw, nothing is ever shown.
    TProgress(std::size_t files, std::optional<std::uint64_t> bytes, TDraw draw);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // bytes more were read.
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

    std::size_t FFiles;
    std::optional<std::uint64_t> FBytes;
    TDraw FDraw;
    TClock::time_point FStart;
    TClock::time_point FShown{}; // when the line was drawn last
    std::size_t FFilesDone = 0;
    std::uint64_t FBytesRead = 0;
    std::size_t FWidth = 0; // of the line on the terminal; 0 when none is there
};

} // namespace kelvo::cli
