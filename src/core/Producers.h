// Which producer makes an entry's copy, and where it runs; what they make goes to the publisher.
// An entry the plan or the output folder's medium rules out gets no copy, only its result, which
// is published in its place all the same. A small plain copy is made ahead by a small pool (two
// threads unless one CPU is all there is, or $SORTENA_COPY_WORKERS says otherwise) into an unnamed
// file, where the output folder allows it; where a copy is written under its own name (FAT, exFAT,
// FUSE), its name is made at once in list order and the pool fills it (through fusefat and other
// FUSE programs but exfat-fuse, one worker by default, which is inline: see NamedWorkers); a large
// one is made inline at its turn to be published. A converted copy (AudioConversion) or a fitted picture
// (FittedPicture) takes a core: they run on threads of their own, one per core. Either way the
// entries are published in their places as they become ready, while the entries after them are
// handed in up to the publisher's room. A new way of making a copy is a producer in a file of its
// own, chosen here; one that runs on threads of its own runs here too, never in the executor.
#pragma once

#include "core/AudioConversion.h"
#include "core/CopyPlan.h"
#include "core/FittedPicture.h"
#include "core/OrderedPublisher.h"
#include "core/PlainCopy.h"
#include "core/TaggedCopy.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sortena {

class Producers {
public:
    // room: how many positions the publisher takes ahead of the next to publish. cancelRequested is
    // asked while the producers wait for conversions; true ends the running ones at once.
    Producers(platform::OutputFolder& folder, OrderedPublisher& publisher, std::size_t room = 64,
              std::function<bool()> cancelRequested = {}, PictureFitter fitter = nullptr,
              CopyTagWriter tagWriter = nullptr);
    ~Producers();
    Producers(const Producers&) = delete;
    Producers& operator=(const Producers&) = delete;

    // Has the copy of the plan's entry at pos made, and hands it to the publisher; production holds
    // the entry, and gets back buffers to reuse. False when the publisher has stopped or the run was
    // cancelled while it waited. Called on the publishing thread: where it has to wait for a busy
    // producer, it publishes what is ready meanwhile, or the queue could never make room.
    bool Submit(std::size_t pos, Production& production);
    // Waits for the copies and conversions handed in, publishing each entry as it becomes ready.
    // After a cancel (then or before) the running conversions are ended, the copies handed in are
    // finished, what is ready in list order is published and the publisher stops. True when the run
    // was cancelled.
    bool Finish();
    bool Cancelled() const { return cancelled_; }
    // The entries being converted now, by their positions, lowest first (for the progress).
    std::vector<std::size_t> UnderWay() const;
    // How many conversions and fitted pictures were handed in and are not ready yet (running or waiting for a thread).
    std::size_t Pending() const;

private:
    struct Job {
        std::size_t Pos = 0;
        Production Held;
        bool Fill = false;  // Held.Copy was named ahead, and is to be filled
    };
    enum class SmallWay { Inline, Unnamed, Named };
    // Threads and the jobs they take: one lane for conversions and pictures, one for small copies.
    struct Lane {
        explicit Lane(bool converts) : Converts(converts) {}
        std::deque<Job> Jobs;
        std::vector<std::thread> Threads;
        // A job was handed in, or the threads stop. One for each lane: woken for the other lane's
        // job, a thread would go back to sleep and the job would wait for ever.
        std::condition_variable JobsChanged;
        const bool Converts;
    };
    bool Put(std::size_t pos, Production& production);
    bool WaitForRoom(std::size_t pos);
    bool HandIn(Lane& lane, std::size_t threads, std::size_t pos, Production& production, bool fill = false);
    SmallWay CopiesAhead(const PlanEntry& e);
    bool NameAhead(std::size_t pos, Production& production);
    bool MakeInline(std::size_t pos, Production& production);
    void Cancel();
    void StopThreads();
    void Work(Lane& lane);

    platform::OutputFolder& folder_;
    OrderedPublisher& publisher_;
    const std::size_t room_;
    std::function<bool()> cancelRequested_;
    PlainCopy plain_;
    PlainCopy ahead_{true};
    std::size_t copyWorkers_ = 0;   // 0 until the first copy that could be made ahead
    std::size_t namedWorkers_ = 0;  // with it
    bool smallSeen_ = false;
    // The last entry handed in whose name is made at its turn to be published (inline, converted):
    // names are made ahead only once it is published, so that the folder gets them in list order.
    std::optional<std::size_t> namedAtTurn_;
    platform::CancelSignal cancel_;
    std::optional<AudioConversion> conversion_;  // made at the first entry that needs it
    FittedPicture fitted_;
    CopyTagWriter tagWriter_;
    TaggedCopy tagged_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;      // a job was done: the publishing thread waits for it
    Lane converting_{true};
    Lane copying_{false};
    std::vector<std::size_t> running_;  // conversions
    std::size_t pending_ = 0;           // handed to the threads and not yet put to the publisher
    std::size_t pendingConversions_ = 0;
    bool stopping_ = false;
    bool cancelled_ = false;
};

}  // namespace sortena
