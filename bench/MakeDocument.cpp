// Writes the benchmarks' generated document (GeneratedDocument.h) to a file.
// Usage: kelvo-bench-document OUTPUT [BYTES]   (BYTES: 50000000 when not given)

#include "GeneratedDocument.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT [BYTES]\n", argv[0]);
        return 2;
    }
    const std::size_t size = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 50'000'000;
    const std::string text = kelvo::bench::GeneratedDocument(size);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
