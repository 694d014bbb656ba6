// The engine's speed on texts of telling shapes, each pass alone and all together, at two
// sizes ten times apart: a pass whose time grows by much more than ten times there does
// per-line work beyond the line. The output goes to a buffer used again and again, as the
// streaming converter's does: fresh memory's cost (the first touch of each page), which grows
// with the output rather than with the work, stays out of the ratios. Before each run the
// processor's caches are filled with other bytes, so that a small text does not run from the
// caches while a large one runs from memory: both sizes start from memory.
// Usage: kelvo-bench-shapes [RUNS]   (5 when not given). Prints three tables and the verdicts.
// KELVO_INSTRUCTION_SET=sse2 (or scalar) measures that copy of the region converter.

#include "GeneratedDocument.h"
#include "StreamConverter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using kelvo::TConvertOptions;

struct TShape {
    const char* name;
    std::function<std::string(std::size_t)> make;
    bool needsSpeed; // held to the engine's speed target (only CRs is not: a line per byte)
};

std::string Replaced(std::string text, const std::string& bytes, char by)
{
    std::replace_if(
        text.begin(), text.end(), [&bytes](char c) { return bytes.find(c) != std::string::npos; }, by);
    return text;
}

// A line of text, then a run of a thousand blank lines of several kinds.
std::string BlankRuns(std::size_t bytes)
{
    static const char* const blanks[] = {"\r\n", "  \r\n", "\t\r\n", " \t \n", "\r"};
    std::string text;
    while (text.size() < bytes) {
        text += "\xb0\xa1\xb3\xaa \xb4\xd9\xb6\xf3.\r\n";
        for (int i = 0; i < 1000; ++i)
            text += blanks[i % std::size(blanks)];
    }
    return text;
}

const TShape shapes[] = {
    {"generated document", kelvo::bench::GeneratedDocument, true},
    {"prose without tabs", [](std::size_t n) { return Replaced(kelvo::bench::GeneratedDocument(n), "\t", ' '); }, true},
    {"only tabs", [](std::size_t n) { return std::string(n, '\t'); }, true},
    {"one huge line", [](std::size_t n) { return Replaced(kelvo::bench::GeneratedDocument(n), "\r\n", ' '); }, true},
    {"only CRs", [](std::size_t n) { return std::string(n, '\r'); }, false},
    {"long blank runs", BlankRuns, true},
};

TConvertOptions JoinOptions(TConvertOptions o)
{
    o.JoinLines = o.JoinSkipSpaceStart = o.JoinSkipDigitStart = o.JoinSkipSymbolStart = true;
    o.JoinAddSpace = o.JoinSkipPrefixes = true;
    o.SkipPrefixes = {"\"", "#"};
    return o;
}

TConvertOptions AllOptions()
{
    TConvertOptions o = JoinOptions({});
    o.RemoveLeadingSpaces = o.ExpandTabs = o.CollapseBlankLines = true;
    o.LeadingSpaceCount = 2;
    o.TabSpaceCount = 4;
    return o;
}

struct TPasses {
    const char* name;
    TConvertOptions options;
};

const TPasses passes[] = {
    {"none", {}},
    {"lead -l 2", {.RemoveLeadingSpaces = true, .LeadingSpaceCount = 2}},
    {"tabs -t 4", {.ExpandTabs = true, .TabSpaceCount = 4}},
    {"blank -b", {.CollapseBlankLines = true}},
    {"join -j...", JoinOptions({})},
    {"all", AllOptions()},
};

// Bytes enough to push the text and the output out of the processor's caches.
void FillCaches()
{
    static std::vector<char> other(std::size_t{64} << 20);
    for (std::size_t i = 0; i < other.size(); i += 64)
        other[i] = static_cast<char>(other[i] + 1);
}

double BestSeconds(const std::string& text, const TConvertOptions& options, int runs)
{
    kelvo::TByteString out = kelvo::ConvertText(text, options);
    auto best = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < runs; ++i) {
        FillCaches();
        const auto start = std::chrono::steady_clock::now();
        out.clear();
        kelvo::TStreamConverter(options).Finish(text, out);
        best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    return std::chrono::duration<double>(best).count();
}

constexpr std::size_t smallSize = 2'000'000;
constexpr std::size_t largeSize = 20'000'000;

struct TCell {
    double smallMBs, largeMBs, growth;
};

void PrintTable(
    const char* title, const std::vector<std::vector<TCell>>& cells, double TCell::*field, const char* format)
{
    std::printf("\n  %-20s", title);
    for (const TPasses& p : passes)
        std::printf(" %10s", p.name);
    std::printf("\n");
    for (std::size_t s = 0; s < std::size(shapes); ++s) {
        std::printf("  %-20s", shapes[s].name);
        for (const TCell& cell : cells[s])
            std::printf(format, cell.*field);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<std::vector<TCell>> cells;
    double worstGrowth = 0, slowest = 1e300;
    for (const TShape& shape : shapes) {
        const std::string small = shape.make(smallSize).substr(0, smallSize);
        const std::string large = shape.make(largeSize).substr(0, largeSize);
        std::vector<TCell>& row = cells.emplace_back();
        for (const TPasses& p : passes) {
            // A run of the small text takes a millisecond or two: more of them, for as steady a best.
            const double smallTime = BestSeconds(small, p.options, 4 * runs);
            const double largeTime = BestSeconds(large, p.options, runs);
            const TCell cell{small.size() / smallTime / 1e6, large.size() / largeTime / 1e6, largeTime / smallTime};
            row.push_back(cell);
            worstGrowth = std::max(worstGrowth, cell.growth);
            if (shape.needsSpeed)
                slowest = std::min(slowest, cell.largeMBs);
        }
    }
    std::printf("The engine by shape of text, best of %d runs at 2 MB and %d at 20 MB (MB/s; growth: time at 20 MB / "
                "time at 2 MB), instruction set %s\n",
        4 * runs, runs, kelvo::engine::ActiveInstructions().name);
    PrintTable("MB/s at 2 MB", cells, &TCell::smallMBs, " %10.0f");
    PrintTable("MB/s at 20 MB", cells, &TCell::largeMBs, " %10.0f");
    PrintTable("growth 2 -> 20 MB", cells, &TCell::growth, " %9.1fx");
    std::printf("\n  target: every growth <= 12x                        %6.1fx  %s\n", worstGrowth,
        worstGrowth <= 12 ? "met" : "MISSED");
    std::printf("  target: >= 1000 MB/s at 20 MB on every shape but only CRs %6.0f  %s\n", slowest,
        slowest >= 1000 ? "met" : "MISSED");
}
