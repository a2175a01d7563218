// Publishing in list order: the one place the producers feed. They hand in each entry's production
// under its position in the plan, in any order and from any thread; the publisher passes them to
// its publish step strictly in plan order, each only when it is ready, so that the copies get their
// names (and on FAT their places in the folder, which players play in) in the user's order. Room
// is bounded: a producer that is a whole queue ahead of the next entry to publish waits.
#pragma once

#include "core/CopyPlan.h"
#include "core/CopyProducer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sortena {

// One entry on its way to its name.
struct Production {
    PlanEntry Entry;
    std::unique_ptr<MadeCopy> Copy;  // null: there is nothing to publish, and Result says why
    EntryResult Result;
};

// Swaps two productions member by member, each string by its own swap, as the publisher and the
// producers pass every entry on: std::swap's three moves of a whole entry cost the publishing
// thread, which bounds a run of small copies.
void SwapProductions(Production& a, Production& b) noexcept;

class OrderedPublisher {
public:
    // Called for each production in plan order, on the thread that calls PublishReady or
    // PublishUpTo, with no lock held: producers go on meanwhile.
    using PublishStep = std::function<void(std::size_t pos, Production& production)>;

    // capacity: how many positions may be handed in ahead of the next to publish (at least 1).
    OrderedPublisher(std::size_t capacity, PublishStep publish);
    ~OrderedPublisher();
    OrderedPublisher(const OrderedPublisher&) = delete;
    OrderedPublisher& operator=(const OrderedPublisher&) = delete;

    // Hands in the production of position pos (every position once, from 0 on): its contents are
    // taken, and production gets back those of one published before, whose strings keep their room.
    // Waits while pos is capacity or more past the next to publish. False, with nothing taken, once
    // the publisher has stopped.
    bool Put(std::size_t pos, Production& production);
    // Publishes, in order, what is ready now; returns how many it published.
    std::size_t PublishReady();
    // Publishes every position below end, waiting for each; false when stopped first.
    bool PublishUpTo(std::size_t end);
    // Ends publishing: what was handed in and not published is dropped, waiting producers return.
    void Stop();
    // Every position below this one is published.
    std::size_t Next() const;

private:
    struct Slot {
        Production Held;
        bool Ready = false;
    };
    // Publishes the next position; lock is held on entry and on return.
    void PublishNext(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable room_;   // a producer waits for its slot
    std::condition_variable ready_;  // the publisher waits for the next position
    std::vector<Slot> slots_;        // position pos waits in slot pos % capacity
    Production current_;             // the one being published
    std::size_t next_ = 0;
    bool stopped_ = false;
    PublishStep publish_;
};

}  // namespace sortena
