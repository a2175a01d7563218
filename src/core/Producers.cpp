#include "core/Producers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace sortena {

namespace {

// What the run reports for an entry the plan already ruled out.
std::optional<platform::CopyStatus> FinalStatus(PlanStatus status)
{
    using platform::CopyStatus;
    switch (status) {
    case PlanStatus::NameNotAllowed: return CopyStatus::NameNotAllowed;
    case PlanStatus::NameNotAllowedOnMedium: return CopyStatus::NameNotAllowedOnMedium;
    case PlanStatus::TooLargeForMedium: return CopyStatus::FileTooLarge;
    case PlanStatus::WouldDestroySource: return CopyStatus::WouldDestroySource;
    default: return std::nullopt;
    }
}

// How often a wait for conversions looks at the cancel, which the callers give as a question.
constexpr auto kCancelLook = std::chrono::milliseconds(20);

// A file this large is copied on its own at its turn: it keeps the disk busy by itself, and one
// at a time each goes at the disk's whole speed.
constexpr std::uint64_t LargeCopy = std::uint64_t(1) << 20;

// Two threads make small copies: more only queue on the folder's lock when the copies get their
// names. One where there is one CPU.
std::size_t CopyWorkers()
{
    if (const char* given = std::getenv("SORTENA_COPY_WORKERS"); given && *given) {
        const long n = std::strtol(given, nullptr, 10);
        if (n >= 1 && n <= 16)
            return static_cast<std::size_t>(n);
    }
    return std::thread::hardware_concurrency() > 1 ? 2 : 1;
}

}  // namespace

Producers::Producers(platform::OutputFolder& folder, OrderedPublisher& publisher, std::size_t room,
                     std::function<bool()> cancelRequested, PictureFitter fitter, CopyTagWriter tagWriter)
    : folder_(folder), publisher_(publisher), room_(std::max<std::size_t>(room, 1)),
      cancelRequested_(std::move(cancelRequested)), fitted_(fitter), tagWriter_(tagWriter),
      tagged_(tagWriter)
{
}

Producers::~Producers()
{
    cancel_.Raise();
    StopThreads();
}

// Conversions not started are dropped. The copies handed in are small and whole in a moment: they
// are made and put, so that a cancel leaves every entry reached whole, as the inline copy does.
void Producers::StopThreads()
{
    {
        std::unique_lock lock(mutex_);
        converting_.Jobs.clear();
        changed_.wait(lock, [&] { return copying_.Jobs.empty() || copying_.Threads.empty(); });
        stopping_ = true;
        copying_.Jobs.clear();
        converting_.JobsChanged.notify_all();
        copying_.JobsChanged.notify_all();
    }
    for (Lane* lane : {&converting_, &copying_}) {
        for (std::thread& t : lane->Threads)
            t.join();
        lane->Threads.clear();
    }
}

bool Producers::CopiesAhead(const PlanEntry& e)
{
    // A name not seen free is left to the inline copy, which looks before it copies: a rerun into a
    // full folder copies nothing.
    if (e.Size >= LargeCopy || !e.Hints.TargetFree)
        return false;
    // The first is copied inline: a run of one small file starts no thread, nor asks how many.
    if (!smallSeen_) {
        smallSeen_ = true;
        return false;
    }
    if (copyWorkers_ == 0)
        copyWorkers_ = CopyWorkers();
    return copyWorkers_ > 1 && folder_.MakesAhead();
}

bool Producers::HandIn(Lane& lane, std::size_t threads, std::size_t pos, Production& production)
{
    if (!WaitForRoom(pos))
        return false;
    std::lock_guard lock(mutex_);
    if (lane.Threads.empty()) {
        for (std::size_t i = 0; i < threads; ++i)
            lane.Threads.emplace_back([this, &lane] { Work(lane); });
    }
    lane.Jobs.push_back(Job{pos, {}});
    SwapProductions(lane.Jobs.back().Held, production);
    ++pending_;
    if (lane.Converts)
        ++pendingConversions_;
    lane.JobsChanged.notify_one();
    return true;
}

bool Producers::Submit(std::size_t pos, Production& production)
{
    const PlanEntry& e = production.Entry;
    production.Copy.reset();
    production.Result = EntryResult{};
    if (std::optional<platform::CopyStatus> final = FinalStatus(e.Status)) {
        production.Result.Status = *final;
    } else if (!platform::NameFitsMedium(e.TargetName, folder_.Medium().Family)) {  // also for an unprobed plan
        production.Result.Status = platform::CopyStatus::NameNotAllowedOnMedium;
    } else if (e.Convert || e.Fit || e.Tags.AsksAnything()) {
        // A tag rewrite copies the whole file before it is published: worth a thread as a conversion is.
        if (!conversion_)
            conversion_.emplace(FindConverter(), cancel_, tagWriter_);
        return HandIn(converting_, std::max(1u, std::thread::hardware_concurrency()), pos, production);
    } else if (CopiesAhead(e)) {
        return HandIn(copying_, copyWorkers_, pos, production);
    } else {
        production.Copy = plain_.Produce(e, folder_, production.Result);
    }
    return Put(pos, production);
}

bool Producers::Put(std::size_t pos, Production& production)
{
    // A conversion still running may hold the publisher's next place: its room is waited for here,
    // publishing what becomes ready, so that the publisher never waits on the thread that publishes.
    if (!WaitForRoom(pos))
        return false;
    return publisher_.Put(pos, production);
}

bool Producers::WaitForRoom(std::size_t pos)
{
    for (;;) {
        publisher_.PublishReady();
        if (pos < publisher_.Next() + room_)
            return true;
        if (cancelled_ || (cancelRequested_ && cancelRequested_())) {
            Cancel();
            return false;
        }
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kCancelLook);
    }
}

bool Producers::Finish()
{
    for (;;) {
        publisher_.PublishReady();
        {
            std::unique_lock lock(mutex_);
            if (pending_ == 0)
                break;
        }
        if (cancelled_ || (cancelRequested_ && cancelRequested_())) {
            Cancel();
            break;
        }
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kCancelLook);
    }
    if (cancelled_) {
        StopThreads();
        publisher_.PublishReady();
        publisher_.Stop();
    }
    return cancelled_;
}

void Producers::Cancel()
{
    cancelled_ = true;
    cancel_.Raise();
}

std::vector<std::size_t> Producers::UnderWay() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::size_t> running = running_;
    std::sort(running.begin(), running.end());
    return running;
}

std::size_t Producers::Pending() const
{
    std::lock_guard lock(mutex_);
    return pendingConversions_;
}

void Producers::Work(Lane& lane)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            lane.JobsChanged.wait(lock, [&] { return stopping_ || !lane.Jobs.empty(); });
            if (stopping_)
                return;
            job.Pos = lane.Jobs.front().Pos;
            SwapProductions(job.Held, lane.Jobs.front().Held);
            lane.Jobs.pop_front();
            if (lane.Converts)
                running_.push_back(job.Pos);
        }
        const PlanEntry& e = job.Held.Entry;
        CopyProducer& producer = !lane.Converts ? static_cast<CopyProducer&>(ahead_)
                                 : e.Convert    ? static_cast<CopyProducer&>(*conversion_)
                                 : e.Fit        ? static_cast<CopyProducer&>(fitted_)
                                                : static_cast<CopyProducer&>(tagged_);
        job.Held.Copy = producer.Produce(job.Held.Entry, folder_, job.Held.Result);
        // A cancel ends a conversion half made; a copy is whole, and goes to its place. Room was made
        // for it when it was handed in: this never waits.
        if (!lane.Converts || !cancel_.IsRaised())
            publisher_.Put(job.Pos, job.Held);
        std::lock_guard lock(mutex_);
        if (lane.Converts) {
            running_.erase(std::find(running_.begin(), running_.end(), job.Pos));
            --pendingConversions_;
        }
        --pending_;
        changed_.notify_all();
    }
}

}  // namespace sortena
