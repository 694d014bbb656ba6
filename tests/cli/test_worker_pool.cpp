/*
 * Runs numbered tasks on a thread pool in two ways: ForEach, which returns once they have ended,
 * and Start, which is followed by Wait. The tasks write to atomics captured by reference, which
 * must outlive them, so each counter is dropped only after the pool is done with it.
 */
#include "WorkerPool.h"

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace kelvo::cli;

TEST_CASE("every task runs once, in each of many calls on the same threads")
{
    for (const unsigned threads : {0u, 1u, 7u}) {
        INFO("threads " << threads);
        TWorkerPool pool(threads);
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{300}}) {
            // Counters start at 0, so a task left out shows as 0 and one run twice as 2; with a
            // count of 0 the call only has to return.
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

TEST_CASE("work started runs on the threads while the caller goes on, and is over when waited for")
{
    TWorkerPool pool(3);
    for (int call = 0; call < 20; ++call) {
        std::atomic<bool> callerWentOn{false};
        std::vector<std::atomic<int>> sawCaller(6);
        pool.Start(sawCaller.size(), [&](std::size_t i) {
            // The flag is set only after Start returns, so a Start that ran the tasks itself would
            // spin here forever; the deadline ends that and leaves -1.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!callerWentOn && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            sawCaller[i] = callerWentOn ? 1 : -1;
        });
        callerWentOn = true;
        pool.Wait();
        for (const std::atomic<int>& saw : sawCaller)
            CHECK(saw == 1);
        std::atomic<int> runs{0};
        pool.ForEach(5, [&](std::size_t) { ++runs; }); // the same threads take the next call
        CHECK(runs == 5);
    }
}

TEST_CASE("without threads, work started is done before Start returns")
{
    TWorkerPool pool(0);
    std::atomic<int> runs{0};
    pool.Start(7, [&](std::size_t) { ++runs; });
    // Read before Wait, so the tasks must have ended inside Start.
    CHECK(runs == 7);
    pool.Wait();
}

TEST_CASE("work started on at most some of the threads never runs on more of them at once")
{
    TWorkerPool pool(6);
    for (const unsigned most : {1u, 2u, 6u}) {
        INFO("most " << most);
        std::atomic<unsigned> running{0};
        std::atomic<unsigned> mostRunning{0};
        std::atomic<int> runs{0};
        pool.Start(
            60,
            [&](std::size_t) {
                const unsigned now = ++running;
                unsigned seen = mostRunning;
                // A failed exchange reloads seen: with now at 3, finding 2 tries again and finding
                // 4 stops, so the peak never drops.
                while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {}
                // Holds the task open so that others overlap it and an excess shows in the peak.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --running;
                ++runs;
            },
            most);
        pool.Wait();
        CHECK(runs == 60);
        CHECK(mostRunning <= most);
    }
}
