// The progress line, driven by a clock of the test's own: when it shows, how often it
// changes, what it says, and that it is cleared.

#include "Progress.h"

#include <doctest/doctest.h>

using namespace kelvo::cli;
using namespace std::chrono_literals;

namespace {

struct TTerminal {
    std::string written;
    TProgress::TDraw Draw()
    {
        return [this](std::string_view text) { written += text; };
    }
};

// count inputs of bytes in all.
TProgress::TSizes Files(std::size_t count, std::uint64_t bytes)
{
    TProgress::TSizes sizes(count, 0);
    sizes.front() = bytes;
    return sizes;
}

} // namespace

TEST_CASE("the progress shows only after a second, a few times a second at most")
{
    TTerminal terminal;
    const auto start = TProgress::TClock::now();
    {
        TProgress progress(Files(10, 3'000'000), terminal.Draw());
        progress.Read(500'000, start + 500ms);
        progress.FileDone(start + 900ms);
        CHECK(terminal.written.empty());
        progress.Read(1'000'000, start + 1500ms);
        const std::string first = terminal.written;
        CHECK(first.starts_with("\r1 of 10 files, 1.5 MB of 3.0 MB, "));
        CHECK(first.ends_with(" left"));
        progress.FileDone(start + 1600ms); // too soon for a change
        CHECK(terminal.written == first);
        progress.FileDone(start + 1800ms);
        CHECK(terminal.written.size() > first.size());
    }
    // Cleared at the end: spaces over the whole line, the cursor back at its start.
    const std::size_t lastLine = terminal.written.rfind("\r", terminal.written.size() - 2);
    CHECK(terminal.written.ends_with("\r"));
    CHECK(terminal.written.substr(lastLine).find_first_not_of(" \r") == std::string::npos);
}

TEST_CASE("the progress line says files, bytes, rate and time left")
{
    const auto start = TProgress::TClock::now();
    TProgress known(Files(4, 8'000'000), nullptr);
    known.Read(2'000'000);
    known.FileDone();
    // 2 MB in 2 s: 1 MB/s, and 6 MB left at that rate.
    CHECK(known.Line(start + 2s).starts_with("1 of 4 files, 2.0 MB of 8.0 MB, "));
    CHECK(known.Line(start + 2s).find(", 0:06 left") != std::string::npos);

    TProgress unknown({std::nullopt}, nullptr); // standard input: no total, no time left
    unknown.Read(3'500'000);
    const std::string line = unknown.Line(start + 1s);
    CHECK(line.starts_with("0 of 1 files, 3.5 MB, "));
    CHECK(line.ends_with("MB/s"));
}

TEST_CASE("a stream among files: the files' total, with the stream's bytes once it is read")
{
    const auto start = TProgress::TClock::now();
    TProgress progress({2'000'000, std::nullopt, 4'000'000}, nullptr);
    progress.Read(2'000'000);
    progress.FileDone();
    progress.Read(1'000'000); // of the stream, whose end is not known yet
    CHECK(progress.Line(start + 3s) == "1 of 3 files, 3.0 MB, 1.0 MB/s");
    progress.Read(1'000'000);
    progress.FileDone();
    CHECK(progress.Line(start + 4s) == "2 of 3 files, 4.0 MB of 8.0 MB, 1.0 MB/s, 0:04 left");
}

TEST_CASE("without a terminal nothing is drawn, and a message takes the line's place")
{
    const auto start = TProgress::TClock::now();
    TProgress silent(Files(2, 10), nullptr);
    silent.Read(10, start + 5s); // no terminal to draw on: nothing happens

    TTerminal terminal;
    TProgress progress(Files(2, 100), terminal.Draw());
    progress.Read(50, start + 2s);
    const std::size_t width = terminal.written.size() - 1; // after its "\r"
    progress.Clear();
    CHECK(terminal.written.ends_with("\r" + std::string(width, ' ') + "\r"));
    terminal.written.clear();
    progress.Clear(); // nothing there to clear
    CHECK(terminal.written.empty());
    progress.FileDone(start + 2050ms); // back at once after a message
    CHECK(terminal.written.starts_with("\r1 of 2 files"));
}
