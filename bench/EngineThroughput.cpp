// Times the engine alone on a file held in memory, with kelvo-convert's options, so that
// bench/run can tell the engine's share from the file handling's: ConvertText, whose result
// is fresh memory each time, and the same conversion into one buffer used again and again
// (as the streaming converter does), which leaves the cost of fresh memory out.
// Usage: kelvo-bench-engine RUNS [OPTION]... FILE
// Prints the best times in microseconds: ConvertText, then into the reused buffer.

#include "CommandLine.h"
#include "ConvertText.h"
#include "StreamConverter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

template <class Work>
long long BestMicroseconds(int runs, Work&& work)
{
    auto best = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(best).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " RUNS [OPTION]... FILE\n";
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const kelvo::cli::TCommandLine line
        = kelvo::cli::ParseCommandLine(std::vector<std::string_view>(argv + 2, argv + argc));
    std::ifstream file(line.files.at(0), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = std::move(bytes).str();

    const long long fresh = BestMicroseconds(runs, [&] { kelvo::ConvertText(text, line.options); });
    kelvo::TByteString reused = kelvo::ConvertText(text, line.options);
    const long long inPlace = BestMicroseconds(runs, [&] {
        reused.clear();
        kelvo::TStreamConverter(line.options).Finish(text, reused);
    });
    std::cout << fresh << ' ' << inPlace << '\n';
}
