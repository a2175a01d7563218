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

std::optional<std::size_t> GivenWorkers()
{
    if (const char* given = std::getenv("SORTENA_COPY_WORKERS"); given && *given) {
        const long n = std::strtol(given, nullptr, 10);
        if (n >= 1 && n <= 16)
            return static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// Two threads make small copies: more only queue on the folder's lock when the copies get their
// names. One where there is one CPU.
std::size_t CopyWorkers()
{
    return GivenWorkers().value_or(std::thread::hardware_concurrency() > 1 ? 2 : 1);
}

// Copies named ahead are filled by the pool where the kernel serves the medium (vfat, exfat; with
// the way forced, 2,000 files in 0.047 s against 0.054 s one at a time on tmpfs, 0.07 s against
// 0.09 to 0.13 s on ext4), and through exfat-fuse: it serves one call at a time on one thread, yet the pool still keeps it busy
// (2,000 files of 1 to 4 KiB in 0.38 s against 0.54 s one at a time, 300 in 0.058 s against 0.078 s;
// three or four workers no better than two). fusefat runs a thread for each call but writes no faster
// with two to four workers (300 files in 33 to 36 s either way): there, as through any other FUSE
// program, they are made one at a time, inline.
std::size_t NamedWorkers(const platform::MediumInfo& medium, std::size_t copyWorkers)
{
    return medium.Fuse && medium.Family != platform::FsFamily::ExFat && !GivenWorkers() ? 1 : copyWorkers;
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
    // No more names are made ahead here: a copy whose fill failed leaves no place for a later one to take.
    folder_.RemoveFailedFills();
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

Producers::SmallWay Producers::CopiesAhead(const PlanEntry& e)
{
    // A name not seen free is left to the inline copy, which looks before it copies: a rerun into a
    // full folder copies nothing.
    if (e.Size >= LargeCopy || !e.Hints.TargetFree)
        return SmallWay::Inline;
    // The first is copied inline: a run of one small file starts no thread, nor asks how many.
    if (!smallSeen_) {
        smallSeen_ = true;
        return SmallWay::Inline;
    }
    if (copyWorkers_ == 0) {
        copyWorkers_ = CopyWorkers();
        namedWorkers_ = NamedWorkers(folder_.Medium(), copyWorkers_);
    }
    if (folder_.MakesAhead())
        return copyWorkers_ > 1 ? SmallWay::Unnamed : SmallWay::Inline;
    return namedWorkers_ > 1 && folder_.NamesAhead() ? SmallWay::Named : SmallWay::Inline;
}

bool Producers::MakeInline(std::size_t pos, Production& production)
{
    production.Copy = plain_.Produce(production.Entry, folder_, production.Result);
    namedAtTurn_ = pos;
    return Put(pos, production);
}

bool Producers::NameAhead(std::size_t pos, Production& production)
{
    // Room first: no more names are made than copies the publisher can hold.
    if (!WaitForRoom(pos))
        return false;
    if (namedAtTurn_ && *namedAtTurn_ >= publisher_.Next())
        return MakeInline(pos, production);
    production.Copy = PlainCopy::Name(production.Entry, folder_, production.Result);
    if (!production.Copy)
        return publisher_.Put(pos, production);
    return HandIn(copying_, namedWorkers_, pos, production, true);
}

bool Producers::HandIn(Lane& lane, std::size_t threads, std::size_t pos, Production& production, bool fill)
{
    if (!WaitForRoom(pos))
        return false;
    std::lock_guard lock(mutex_);
    if (lane.Threads.empty()) {
        for (std::size_t i = 0; i < threads; ++i)
            lane.Threads.emplace_back([this, &lane] { Work(lane); });
    }
    lane.Jobs.push_back(Job{pos, {}, fill});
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
        namedAtTurn_ = pos;
        return HandIn(converting_, std::max(1u, std::thread::hardware_concurrency()), pos, production);
    } else {
        switch (CopiesAhead(e)) {
        case SmallWay::Unnamed: return HandIn(copying_, copyWorkers_, pos, production);
        case SmallWay::Named: return NameAhead(pos, production);
        case SmallWay::Inline: return MakeInline(pos, production);
        }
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
            job.Fill = lane.Jobs.front().Fill;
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
        if (job.Fill)
            PlainCopy::Fill(*job.Held.Copy, folder_);
        else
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
