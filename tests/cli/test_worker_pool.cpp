#include "WorkerPool.h"

#include <doctest/doctest.h>

#include <atomic>
#include <vector>

using namespace kelvo::cli;

TEST_CASE("every task runs once, in each of many calls on the same threads")
{
    for (const unsigned threads : {0u, 1u, 7u}) {
        INFO("threads " << threads);
        TWorkerPool pool(threads);
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{300}}) {
            std::vector<std::atomic<int>> runs(count);
            pool.ForEach(count, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i)
                CHECK(runs[i] == 1);
        }
    }
}

TEST_CASE("the call returns only when its last task has ended")
{
    TWorkerPool pool(4);
    for (int call = 0; call < 50; ++call) {
        std::atomic<int> ended{0};
        pool.ForEach(16, [&](std::size_t) { ++ended; });
        CHECK(ended == 16);
    }
}
