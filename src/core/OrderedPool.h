// Jobs run on several threads and handed out strictly in list order: job i's result is taken only
// after job i-1's. Conversions and fitted pictures are made this way, each into a temporary,
// while the copies are published one after another in the list's order.
//
// At most `window` jobs are ahead of the one taken next (running or done and waiting), so a slow
// job holds back only so many finished temporaries. A cancel stops every running job (each is
// given the cancel signal, which ends its children at once) and starts no more; results never
// taken are destroyed with the pool, which is where a result that owns a temporary removes it.
#pragma once

#include "platform/ChildProcess.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sortena {

template <typename Result>
class OrderedPool {
public:
    using Job = std::function<Result(std::size_t index, const platform::CancelSignal& cancel)>;

    // Starts min(threads, count) threads (at least one) on jobs 0 .. count-1.
    OrderedPool(std::size_t count, std::size_t threads, std::size_t window, Job job)
        : count_(count), window_(std::max({window, threads, std::size_t(1)})), job_(std::move(job)),
          slots_(std::min(window_, std::max(count, std::size_t(1))))
    {
        window_ = slots_.size();
        const std::size_t n = std::max(std::size_t(1), std::min(threads, count));
        threads_.reserve(n);
        for (std::size_t i = 0; i < n && count > 0; ++i)
            threads_.emplace_back([this] { Work(); });
    }

    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    ~OrderedPool()
    {
        Cancel();
        for (std::thread& t : threads_)
            t.join();
    }

    // The next job's result in list order, waited for; nothing after the last one and after a
    // cancel. A job that threw has its exception thrown here, in its place in the order.
    std::optional<Result> Next()
    {
        std::unique_lock lock(mutex_);
        if (taken_ >= count_)
            return std::nullopt;
        Slot& slot = slots_[taken_ % window_];
        changed_.wait(lock, [&] { return cancelled_ || slot.Done; });
        if (cancelled_)
            return std::nullopt;
        // Results need only be movable (one that owns a temporary cannot be copied).
        std::optional<Result> result;
        if (slot.Value)
            result.emplace(std::move(*slot.Value));
        const std::exception_ptr error = slot.Error;
        slot.Value.reset();
        slot.Error = nullptr;
        slot.Done = false;
        ++taken_;
        changed_.notify_all();
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
        return result;
    }

    // Ends the running jobs through their cancel signal and starts no more. Safe from any thread.
    void Cancel()
    {
        cancel_.Raise();
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }

    bool Cancelled() const
    {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

    // The jobs running now, lowest first: what the progress shows as under way.
    std::vector<std::size_t> UnderWay() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::size_t> running = running_;
        std::sort(running.begin(), running.end());
        return running;
    }

    // How many results were taken.
    std::size_t Taken() const
    {
        std::lock_guard lock(mutex_);
        return taken_;
    }

private:
    struct Slot {
        bool Done = false;
        std::optional<Result> Value;
        std::exception_ptr Error;
    };

    void Work()
    {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return cancelled_ || next_ >= count_ || next_ < taken_ + window_; });
                if (cancelled_ || next_ >= count_)
                    return;
                index = next_++;
                running_.push_back(index);
            }
            std::optional<Result> value;
            std::exception_ptr error;
            try {
                value.emplace(job_(index, cancel_));
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            running_.erase(std::find(running_.begin(), running_.end(), index));
            Slot& slot = slots_[index % window_];
            slot.Done = true;
            if (value)
                slot.Value.emplace(std::move(*value));
            slot.Error = error;
            changed_.notify_all();
        }
    }

    const std::size_t count_;
    std::size_t window_;
    const Job job_;
    platform::CancelSignal cancel_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;  // job i waits in slot i % window until it is taken
    std::vector<std::size_t> running_;
    std::size_t next_ = 0;   // the next job to start
    std::size_t taken_ = 0;  // the next job to hand out
    bool cancelled_ = false;

    std::vector<std::thread> threads_;  // last: they start once everything above is made
};

}  // namespace sortena
