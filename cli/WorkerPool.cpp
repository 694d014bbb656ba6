#include "WorkerPool.h"

namespace kelvo::cli {

TWorkerPool::TWorkerPool(unsigned threads)
{
    try {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { Serve(); });
    } catch (...) {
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
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void TWorkerPool::ForEach(std::size_t count, std::function<void(std::size_t)> task)
{
    Start(count, std::move(task));
    std::unique_lock lock(mutex_);
    TakeTasks(lock);
    lock.unlock();
    Wait();
}

void TWorkerPool::Start(std::size_t count, std::function<void(std::size_t)> task)
{
    std::unique_lock lock(mutex_);
    task_ = std::move(task);
    count_ = count;
    next_ = 0;
    done_ = 0;
    ++round_;
    lock.unlock();
    if (threads_.empty()) {
        lock.lock();
        TakeTasks(lock);
        return;
    }
    started_.notify_all();
}

void TWorkerPool::Wait()
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_ == count_; });
    task_ = nullptr;
}

void TWorkerPool::Serve()
{
    std::size_t round = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        started_.wait(lock, [&] { return stopping_ || round_ != round; });
        if (stopping_)
            return;
        round = round_;
        TakeTasks(lock);
    }
}

void TWorkerPool::TakeTasks(std::unique_lock<std::mutex>& lock)
{
    while (next_ < count_) {
        const std::size_t index = next_++;
        lock.unlock();
        task_(index);
        lock.lock();
        if (++done_ == count_)
            finished_.notify_one();
    }
}

} // namespace kelvo::cli
