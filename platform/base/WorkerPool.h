#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kn {

// Threads that run tasks in the order they were posted. A command makes one for its whole run
// and lets it go at its end: the destructor drops the tasks no thread has started and waits
// for the running ones, so a task never outlives the data of the command that posted it.
class WorkerPool {
public:
    // threads 0: one per hardware thread. At least one thread is started; when not even one
    // can be, std::system_error is raised.
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }

    // Queues a task; a thread of the pool runs it. The future holds its result or what it threw.
    template <class Task>
    auto Run(Task task) -> std::future<std::invoke_result_t<Task&>> {
        using Result = std::invoke_result_t<Task&>;
        auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = job->get_future();
        Post([job] { (*job)(); });
        return result;
    }

    // The machine's hardware threads, at least 1.
    static unsigned HardwareThreads();

private:
    void Post(std::function<void()> task);
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Jobs whose results are wanted in the order the jobs were given, while a pool works on several
// of them at once. At most `window` jobs are given out and not yet taken, which bounds the memory
// that finished results waiting for an earlier one can hold.
template <class Result>
class OrderedJobs {
public:
    OrderedJobs(WorkerPool& pool, size_t window) : pool_(pool), window_(window < 1 ? 1 : window) {}
    // Jobs given out and not taken wait for their threads: their results are dropped.
    ~OrderedJobs() {
        for (std::future<Result>& result : pending_) {
            if (result.valid()) {
                result.wait();
            }
        }
    }
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;

    // Gives out a job. onCaller: the job runs on the thread that takes its result, when it takes
    // it (for work that must not run on another thread).
    template <class Job>
    void Add(Job job, bool onCaller = false) {
        if (onCaller) {
            pending_.push_back(std::async(std::launch::deferred, std::move(job)));
        } else {
            pending_.push_back(pool_.Run(std::move(job)));
        }
    }

    bool Full() const { return pending_.size() >= window_; }
    bool Empty() const { return pending_.empty(); }

    // The result of the oldest job not yet taken, once it is there; what the job threw is raised
    // here instead.
    Result TakeOldest() { return TakeOldestFuture().get(); }

    // The oldest job's future, no longer counted as given out.
    std::future<Result> TakeOldestFuture() {
        std::future<Result> oldest = std::move(pending_.front());
        pending_.pop_front();
        return oldest;
    }

private:
    WorkerPool& pool_;
    size_t window_;
    std::deque<std::future<Result>> pending_;
};

// Runs job(i) for i from 0 to count - 1 on the pool and hands each outcome to take(i, outcome)
// on the calling thread, in the order of i, as soon as it and every earlier one are there:
// outcome is a function that returns the job's result or raises what the job raised. At most
// `window` jobs are ahead of the one taken last. onCaller(i) true: job i runs on the calling
// thread when its turn comes.
// When take raises, the jobs given out and not started are skipped, the running ones waited for,
// and what take raised passes on. waiting, when given, is called on the calling thread every
// kWaitingStep while the oldest job is still running (a window keeps itself drawn with it).
inline constexpr std::chrono::milliseconds kWaitingStep{100};
template <class Job, class Take>
void ForEachInOrder(WorkerPool& pool, size_t count, size_t window, Job job, Take take,
                    const std::function<bool(size_t)>& onCaller = {},
                    const std::function<void()>& waiting = {}) {
    using Result = std::invoke_result_t<Job&, size_t>;
    struct Skipped {};
    std::atomic<bool> skip{false};
    OrderedJobs<Result> jobs(pool, window);
    // Destroyed before jobs, whose destructor waits for what was given out.
    struct SkipTheRest {
        std::atomic<bool>& skip;
        ~SkipTheRest() { skip = true; }
    } skipTheRest{skip};
    size_t taken = 0;
    const auto takeOldest = [&] {
        const size_t index = taken++;
        std::future<Result> outcome = jobs.TakeOldestFuture();
        if (waiting) {
            while (outcome.wait_for(kWaitingStep) == std::future_status::timeout) {
                waiting();
            }
        }
        take(index, [&outcome]() -> Result { return outcome.get(); });
    };
    for (size_t i = 0; i < count; ++i) {
        if (jobs.Full()) {
            takeOldest();
        }
        jobs.Add(
            [&job, &skip, i]() -> Result {
                if (skip) {
                    throw Skipped{};
                }
                return job(i);
            },
            onCaller&& onCaller(i));
    }
    while (!jobs.Empty()) {
        takeOldest();
    }
}

}  // namespace kn
