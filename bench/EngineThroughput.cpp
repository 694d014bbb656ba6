// Times ConvertText alone on a file held in memory, with kelvo-convert's options, so that
// bench/run can tell the engine's share from the file handling's.
// Usage: kelvo-bench-engine RUNS [OPTION]... FILE   Prints the best time in microseconds.

#include "CommandLine.h"
#include "ConvertText.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " RUNS [OPTION]... FILE\n";
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const kelvo::cli::TCommandLine line =
        kelvo::cli::ParseCommandLine(std::vector<std::string_view>(argv + 2, argv + argc));
    std::ifstream file(line.files.at(0), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    kelvo::CaseTable();
    auto best = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const kelvo::ByteString result = kelvo::ConvertText(text, line.options);
        best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    std::cout << std::chrono::duration_cast<std::chrono::microseconds>(best).count() << '\n';
}
