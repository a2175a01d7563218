#include "core/Producers.h"

#include <algorithm>
#include <chrono>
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

}  // namespace

Producers::Producers(platform::OutputFolder& folder, OrderedPublisher& publisher, std::size_t room,
                     std::function<bool()> cancelRequested, PictureFitter fitter, CopyTagWriter tagWriter)
    : folder_(folder), publisher_(publisher), room_(std::max<std::size_t>(room, 1)),
      cancelRequested_(std::move(cancelRequested)), fitted_(fitter), tagWriter_(tagWriter), tagged_(tagWriter)
{
}

Producers::~Producers()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        changed_.notify_all();
    }
    cancel_.Raise();
    for (std::thread& t : threads_)
        t.join();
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
        if (!WaitForRoom(pos))
            return false;
        std::lock_guard lock(mutex_);
        if (threads_.empty()) {
            const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
            for (unsigned i = 0; i < cores; ++i)
                threads_.emplace_back([this] { Work(); });
        }
        jobs_.push_back(Job{pos, {}});
        std::swap(jobs_.back().Held, production);
        ++pending_;
        changed_.notify_all();
        return true;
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
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
            changed_.notify_all();
        }
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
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
    return pending_;
}

void Producers::Work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job.Pos = jobs_.front().Pos;
            std::swap(job.Held, jobs_.front().Held);
            jobs_.pop_front();
            running_.push_back(job.Pos);
        }
        const PlanEntry& e = job.Held.Entry;
        CopyProducer& producer = e.Convert ? static_cast<CopyProducer&>(*conversion_)
                                 : e.Fit   ? static_cast<CopyProducer&>(fitted_)
                                           : static_cast<CopyProducer&>(tagged_);
        job.Held.Copy = producer.Produce(job.Held.Entry, folder_, job.Held.Result);
        const bool ended = cancel_.IsRaised();
        // Room was made for it when it was handed in: this never waits.
        if (!ended)
            publisher_.Put(job.Pos, job.Held);
        std::lock_guard lock(mutex_);
        running_.erase(std::find(running_.begin(), running_.end(), job.Pos));
        --pending_;
        changed_.notify_all();
    }
}

}  // namespace sortena
