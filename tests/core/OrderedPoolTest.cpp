// The pool with jobs that finish in an order the test controls.
#include "core/OrderedPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <stdexcept>

using namespace sortena;

namespace {

// A result that counts how many of its kind are alive, as a temporary that removes itself would.
struct Counted {
    // The counter is atomic because jobs build their results on the pool's threads while the test
    // reads it.
    explicit Counted(std::size_t index, std::atomic<int>& alive) : Index(index), Alive(&alive) { ++*Alive; }
    // Moving hands the counter over and leaves null behind, so a result is counted once however
    // often it is moved; the destructor skips emptied ones.
    Counted(Counted&& other) noexcept : Index(other.Index), Alive(std::exchange(other.Alive, nullptr)) {}
    Counted& operator=(Counted&&) = delete;
    ~Counted()
    {
        if (Alive)
            --*Alive;
    }
    std::size_t Index;
    std::atomic<int>* Alive;
};

// Waits until pred holds, for at most ten seconds.
template <typename Pred>
bool WaitFor(Pred pred)
{
    // A steady clock keeps the limit true if the system time changes. A condition that never comes
    // true fails the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(OrderedPool, HandsOutInListOrderWhateverOrderJobsFinishIn)
{
    // Declared before the pool, and so destroyed after it, because the jobs use all three.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::size_t> finished;
    // Job 0 waits for job 3 and job 1 for job 0: they finish 2, 3, 0, 1, 4, 5 ...
    OrderedPool<std::size_t> pool(12, 4, 8, [&](std::size_t i, const platform::CancelSignal&) {
        // Guards finished; waiting on the condition variable releases it, so other jobs can go on.
        // Jobs 0 and 1 block two of the four threads, and the rest must still reach job 3 or
        // nothing would move.
        std::unique_lock lock(mutex);
        const auto done = [&](std::size_t j) { return std::find(finished.begin(), finished.end(), j) != finished.end(); };
        if (i == 0)
            cv.wait(lock, [&] { return done(3); });
        if (i == 1)
            cv.wait(lock, [&] { return done(0); });
        finished.push_back(i);
        // Jobs 0 and 1 wait for different things on one condition variable, so waking a single
        // waiter could pick the wrong one.
        cv.notify_all();
        return i * 10;
    });
    for (std::size_t i = 0; i < 12; ++i) {
        const auto result = pool.Next();
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, i * 10);
    }
    // After the last result Next returns empty instead of waiting.
    EXPECT_FALSE(pool.Next());
    EXPECT_EQ(pool.Taken(), 12u);
    std::lock_guard lock(mutex);
    ASSERT_EQ(finished.size(), 12u);
    // Compares positions: job 3 finished before job 0, though its result was handed out later.
    EXPECT_LT(std::find(finished.begin(), finished.end(), 3), std::find(finished.begin(), finished.end(), 0));
}

TEST(OrderedPool, RunsNoMoreThanTheWindowAheadOfTheNextTaken)
{
    std::atomic<int> started{0};
    std::atomic<int> alive{0};
    OrderedPool<Counted> pool(100, 4, 6, [&](std::size_t i, const platform::CancelSignal&) {
        ++started;
        return Counted(i, alive);
    });
    ASSERT_TRUE(WaitFor([&] { return started == 6; }));
    // Gives a wrongly started seventh job time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(started, 6) << "finished results wait; no seventh job starts";
    EXPECT_EQ(pool.UnderWay(), std::vector<std::size_t>{});
    // Taking one result moves the window on by one, which lets exactly one more job start.
    ASSERT_TRUE(pool.Next());
    ASSERT_TRUE(WaitFor([&] { return started == 7; }));
    // Seven were made and the one taken is already destroyed, which leaves six at most.
    EXPECT_LE(alive, 6);
}

TEST(OrderedPool, CancelEndsRunningJobsAndDropsWhatWasNotTaken)
{
    // Both counters outlive the inner block, so they can be read once the pool is destroyed.
    std::atomic<int> alive{0};
    std::atomic<int> started{0};
    {
        OrderedPool<Counted> pool(50, 3, 5, [&](std::size_t i, const platform::CancelSignal& cancel) {
            ++started;
            if (i >= 2) {  // these run until cancelled, as a long conversion would
                pollfd fd{cancel.Fd(), POLLIN, 0};
                // Cancelling makes the descriptor readable and ends the wait; the timeout of a
                // minute only bounds a run where that fails.
                poll(&fd, 1, 60000);
            }
            return Counted(i, alive);
        });
        ASSERT_EQ(pool.Next()->Index, 0u);
        ASSERT_EQ(pool.Next()->Index, 1u);
        // The window would allow jobs 2 to 6, but three threads can hold only three blocked jobs.
        ASSERT_TRUE(WaitFor([&] { return pool.UnderWay() == std::vector<std::size_t>{2, 3, 4}; }));
        pool.Cancel();
        EXPECT_TRUE(pool.Cancelled());
        EXPECT_FALSE(pool.Next());
    }
    EXPECT_EQ(alive, 0) << "every result the pool made is gone with it";
    // Two results taken plus a window of five: no job past the seventh may have begun.
    EXPECT_LE(started, 7);
}

TEST(OrderedPool, AFailedJobFailsInItsPlaceAndTheOthersGoOn)
{
    OrderedPool<int> pool(5, 3, 3, [](std::size_t i, const platform::CancelSignal&) {
        if (i == 2)
            throw std::runtime_error("broken source");
        return static_cast<int>(i);
    });
    EXPECT_EQ(pool.Next(), 0);
    EXPECT_EQ(pool.Next(), 1);
    // The job's exception comes out of Next in the caller's thread and uses up place 2, so the
    // following call gives 3.
    EXPECT_THROW(pool.Next(), std::runtime_error);
    EXPECT_EQ(pool.Next(), 3);
    EXPECT_EQ(pool.Next(), 4);
    EXPECT_FALSE(pool.Next());
}

TEST(OrderedPool, NoJobsAndMoreThreadsThanJobs)
{
    // With no jobs, Next must return empty at once, however many threads there are.
    OrderedPool<int> none(0, 8, 8, [](std::size_t, const platform::CancelSignal&) { return 1; });
    EXPECT_FALSE(none.Next());
    OrderedPool<int> one(1, 8, 1, [](std::size_t, const platform::CancelSignal&) { return 7; });
    EXPECT_EQ(one.Next(), 7);
    EXPECT_FALSE(one.Next());
}
