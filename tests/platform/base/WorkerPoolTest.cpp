// The pool that packing, adding and opening run their work on, and the ordered hand-over of the
// results to the calling thread.
#include "platform/base/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kn {
namespace {

// Waits for another job (a signal, no sleep); gives up after a while so that a machine with one
// thread, where the other job cannot run meanwhile, still ends the test.
class Signal {
public:
    void Raise() {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

bool SeveralThreads() {
    return WorkerPool::HardwareThreads() > 1;
}

// Results come in the order of the jobs, however the jobs finish; a job that fails is handed
// over in its place as its error, and the jobs after it are all handed over too.
TEST(WorkerPoolTest, OutcomesComeInTheOrderOfTheJobsErrorsInTheirPlace) {
    WorkerPool pool(4);
    Signal secondDone;
    std::vector<std::string> taken;
    ForEachInOrder(
        pool, 40, 8,
        [&](size_t i) -> size_t {
            if (i == 0) {
                // The first job ends only after the second one did.
                secondDone.Wait();
            }
            if (i % 7 == 3) {
                throw std::runtime_error("bad " + std::to_string(i));
            }
            if (i == 1) {
                secondDone.Raise();
            }
            return i * i;
        },
        [&](size_t i, const auto& outcome) {
            try {
                taken.push_back(std::to_string(i) + ": " + std::to_string(outcome()));
            } catch (const std::runtime_error& e) {
                taken.push_back(std::to_string(i) + ": " + e.what());
            }
        });
    std::vector<std::string> expected;
    for (size_t i = 0; i < 40; ++i) {
        expected.push_back(std::to_string(i) + ": " +
                           (i % 7 == 3 ? "bad " + std::to_string(i) : std::to_string(i * i)));
    }
    EXPECT_EQ(taken, expected);
}

// No more jobs are given out than the window allows ahead of the one taken last, whatever the
// number of threads: what waits to be taken is bounded.
TEST(WorkerPoolTest, TheWindowBoundsTheJobsAheadOfTheOneTaken) {
    for (const size_t window : {1u, 3u, 16u}) {
        SCOPED_TRACE(window);
        WorkerPool pool(8);
        std::atomic<size_t> started{0};
        size_t taken = 0;
        size_t mostAhead = 0;
        ForEachInOrder(
            pool, 200, window, [&](size_t) { return ++started; },
            [&](size_t, const auto& outcome) {
                outcome();
                mostAhead = std::max(mostAhead, started.load() - taken);
                ++taken;
            });
        EXPECT_EQ(taken, 200u);
        EXPECT_LE(mostAhead, window);
    }
}

// Jobs that must stay on the calling thread run there, when their turn comes; the others run on
// the pool's threads.
TEST(WorkerPoolTest, JobsForTheCallingThreadRunOnIt) {
    WorkerPool pool(3);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<bool> onCaller;
    ForEachInOrder(
        pool, 30, 6, [&](size_t) { return std::this_thread::get_id() == caller; },
        [&](size_t, const auto& outcome) { onCaller.push_back(outcome()); },
        [](size_t i) { return i % 5 == 0; });
    ASSERT_EQ(onCaller.size(), 30u);
    for (size_t i = 0; i < onCaller.size(); ++i) {
        EXPECT_EQ(onCaller[i], i % 5 == 0) << i;
    }
}

// When the calling thread's side fails, the jobs not started are skipped, the running ones are
// waited for (none runs after the call returns), and the failure passes on.
TEST(WorkerPoolTest, AFailureOfTheTakerStopsTheJobs) {
    WorkerPool pool(4);
    std::atomic<int> ran{0};
    std::atomic<int> running{0};
    EXPECT_THROW(ForEachInOrder(
                     pool, 1000, 4,
                     [&](size_t) {
                         ++running;
                         ++ran;
                         --running;
                         return 0;
                     },
                     [&](size_t i, const auto& outcome) {
                         outcome();
                         if (i == 5) {
                             throw std::logic_error("the window thread failed");
                         }
                     }),
                 std::logic_error);
    EXPECT_EQ(running.load(), 0);
    const int after = ran.load();
    EXPECT_LE(after, 6 + 4);
    // Nothing is left queued on the pool: a job posted now runs next.
    EXPECT_EQ(pool.Run([] { return 7; }).get(), 7);
    EXPECT_EQ(ran.load(), after);
}

TEST(WorkerPoolTest, SeveralThreadsWorkAtOnce) {
    if (!SeveralThreads()) {
        GTEST_SKIP() << "one hardware thread";
    }
    WorkerPool pool(2);
    Signal first;
    Signal second;
    // Each waits for the other: only two threads at once let both end in time.
    auto a = pool.Run([&] {
        first.Raise();
        return second.Wait();
    });
    auto b = pool.Run([&] {
        second.Raise();
        return first.Wait();
    });
    EXPECT_TRUE(a.get());
    EXPECT_TRUE(b.get());
    EXPECT_EQ(WorkerPool(0).Threads(), WorkerPool::HardwareThreads());
}

// While the oldest job runs, the caller is called back on its own thread now and then (a window
// keeps itself drawn so); a job that is done when its turn comes is taken without it.
TEST(WorkerPoolTest, TheCallerIsCalledBackWhileItWaitsForTheOldestJob) {
    WorkerPool pool(2);
    std::atomic<int> calls{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> taken;
    ForEachInOrder(
        pool, 2, 2,
        [&](size_t i) {
            // The first job ends only once the caller was called back twice.
            while (i == 0 && calls < 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return static_cast<int>(i);
        },
        [&](size_t, const auto& outcome) { taken.push_back(outcome()); }, {},
        [&] {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            ++calls;
        });
    EXPECT_EQ(taken, (std::vector<int>{0, 1}));
    EXPECT_GE(calls.load(), 2);
}

}  // namespace
}  // namespace kn
