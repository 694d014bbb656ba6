/*
 * Runs numbered tasks on a fixed set of threads, with one mutex guarding the counters and the
 * round number. Start publishes a round and wakes the threads, which claim indexes under the lock
 * and run them outside it, and Wait returns once FDone reaches FCount. Start overwrites FTask and
 * the counters, so Wait must end a round before the next begins.
 */
#include "WorkerPool.h"

#include <algorithm>

namespace kelvo::cli {

TWorkerPool::TWorkerPool(unsigned threads)
{
    try {
        for (unsigned i = 0; i < threads; ++i)
            FThreads.emplace_back([this] { Serve(); });
    } catch (...) {
        // A throwing constructor gets no destructor call, and destroying a joinable std::thread
        // ends the program, so the threads already made are joined here.
        Stop();
        throw;
    }
}

TWorkerPool::~TWorkerPool()
{
    Stop();
}

void TWorkerPool::Stop()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FStarted.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
    FThreads.clear();
}

void TWorkerPool::ForEach(std::size_t count, std::function<void(std::size_t)> task)
{
    Start(count, std::move(task));
    std::unique_lock lock(FMutex);
    TakeTasks(lock);
    lock.unlock();
    Wait();
}

void TWorkerPool::Start(std::size_t count, std::function<void(std::size_t)> task, unsigned most)
{
    std::unique_lock lock(FMutex);
    FTask = std::move(task);
    FCount = count;
    FNext = 0;
    FDone = 0;
    FMost = std::max(most, 1u);
    FTaking = 0;
    ++FRound;
    lock.unlock();
    if (FThreads.empty()) {
        lock.lock();
        TakeTasks(lock);
        return;
    }
    FStarted.notify_all();
}

void TWorkerPool::Wait()
{
    std::unique_lock lock(FMutex);
    FFinished.wait(lock, [this] { return FDone == FCount; });
    FTask = nullptr;
}

void TWorkerPool::Serve()
{
    std::size_t round = 0;
    std::unique_lock lock(FMutex);
    for (;;) {
        FStarted.wait(lock, [&] { return FStopping || FRound != round; });
        if (FStopping)
            return;
        round = FRound;
        if (FTaking < FMost) {
            ++FTaking;
            TakeTasks(lock);
        }
    }
}

void TWorkerPool::TakeTasks(std::unique_lock<std::mutex>& lock)
{
    while (FNext < FCount) {
        const std::size_t index = FNext++;
        lock.unlock();
        // Read without the lock: FTask stays set until Wait has seen the last task done.
        FTask(index);
        lock.lock();
        if (++FDone == FCount)
            FFinished.notify_one();
    }
}

} // namespace kelvo::cli
