// Times, in one process, the converter's whole job on a file with every pass on (reading,
// the block pipeline on its worker threads, the safe save) against the engine alone on the
// same text in memory, and prints both with their ratio. make test-windows runs it under
// Wine, where handing blocks between threads has been slow.
// Usage: kelvo-bench-pipeline RUNS DOCUMENT OUTPUT

#include "CommandLine.h"
#include "ConvertJob.h"
#include "ConvertText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

template <class Work>
double BestSeconds(int runs, Work&& work)
{
    auto best = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    return std::chrono::duration<double>(best).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RUNS DOCUMENT OUTPUT\n", argv[0]);
        return 2;
    }
    using namespace kelvo::cli;
    const int runs = std::atoi(argv[1]);
    const std::string document = argv[2], output = argv[3];
    const TCommandLine line = ParseCommandLine({"-l", "2", "-t", "4", "-b", "-j", "--add-space", document});
    std::ifstream file(document, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    std::size_t sink = 0;
    const double engine = BestSeconds(runs, [&] { sink += kelvo::ConvertText(text, line.options).size(); });
    TConvertSettings settings{line.options, TSkipPrefixes(line.options.SkipPrefixes), true,
        [](const std::string& warning) { std::fprintf(stderr, "%s\n", warning.c_str()); }};
    const double converter = BestSeconds(runs, [&] { ConvertOne(document, output, settings); });
    std::printf("all passes on %.1f MB, best of %d: the converter %.3f s, the engine alone %.3f s: %.2fx the engine\n",
        text.size() / 1e6, runs, converter, engine, converter / engine);
    return sink == 0 && !text.empty(); // the engine's result is used
}
