#pragma once
// Threads made once and given work many times: the caller hands over a count of tasks, the
// threads (and the caller, in ForEach) take them one after the other, and the work is over
// when all are done. A hand-off wakes each thread once per call, not once per task.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvo::cli {

class TWorkerPool {
public:
    // threads besides the caller's
    explicit TWorkerPool(unsigned threads);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // Runs task(i) for every i below count. task must not throw.
    void ForEach(std::size_t count, std::function<void(std::size_t)> task);
    // The same on the threads alone, at most on most of them, while the caller goes on with
    // other work; Wait ends it. Without threads the tasks run here and now.
    void Start(std::size_t count, std::function<void(std::size_t)> task, unsigned most = ~0u);
    void Wait();
    unsigned Threads() const { return unsigned(FThreads.size()); }

private:
    void Stop();
    void Serve();
    void TakeTasks(std::unique_lock<std::mutex>& lock);

    std::mutex FMutex;
    std::condition_variable FStarted;  // the threads wait on it for work
    std::condition_variable FFinished; // the caller, for the last task to end
    std::function<void(std::size_t)> FTask;
    std::size_t FCount = 0;
    std::size_t FNext = 0; // the first task not yet taken
    std::size_t FDone = 0;
    std::size_t FRound = 0; // of ForEach calls, so that a thread takes part once in each
    unsigned FMost = 0;     // threads that may take part in this one
    unsigned FTaking = 0;   // that have
    bool FStopping = false;
    std::vector<std::thread> FThreads; // last: they start once everything else is there
};

} // namespace kelvo::cli
