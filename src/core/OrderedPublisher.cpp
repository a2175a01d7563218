/*
 * Passes productions from producer threads to one publish step in position order, through a ring
 * of slots guarded by a mutex. Put swaps a production into its slot and marks it ready;
 * PublishReady and PublishUpTo take the slot of next_ through PublishNext, which runs the step
 * unlocked. Contents travel by swaps, so string buffers circulate between producers, slots and
 * current_. Stop sets a flag that ends the waits on both condition variables.
 */
#include "core/OrderedPublisher.h"

#include <algorithm>
#include <utility>

namespace sortena {

namespace {

// PlanEntry's members in their order: a member added to it and not swapped below fails the build.
struct EntryMembers {
    std::size_t Index;
    std::int64_t Number;
    std::string NumberText, Category, Source, TargetName, Folder, Target;
    PlanStatus Status;
    std::uint64_t Size;
    std::size_t DuplicateOf, SourceOf;
    platform::CopyHints Hints;
    std::optional<AudioFormat> Convert;
    int Quality;
    std::optional<PictureBox> Fit;
    struct {
        std::size_t TrackNumber, TrackTotal;
        std::string TitleNumber, FallbackTitle;
        bool Id3v23;
    } Tags;
};
static_assert(sizeof(EntryMembers) == sizeof(PlanEntry) && sizeof(EntryMembers::Tags) == sizeof(CopyTagRequest),
              "swap the new member of PlanEntry in SwapProductions");

// CopyResult's, the same way.
struct ResultMembers {
    platform::CopyStatus Status;
    int Error;
    std::uint64_t Bytes;
    std::string Detail;
    bool SourceSeen;
    std::uint64_t SourceSize;
    std::int64_t SourceMtimeNs;
};
static_assert(sizeof(ResultMembers) == sizeof(EntryResult), "swap the new member of CopyResult in SwapProductions");
struct ProductionMembers {
    PlanEntry Entry;
    std::unique_ptr<MadeCopy> Copy;
    EntryResult Result;
};
static_assert(sizeof(ProductionMembers) == sizeof(Production), "swap the new member of Production in SwapProductions");

}  // namespace

void SwapProductions(Production& a, Production& b) noexcept
{
    using std::swap;
    PlanEntry& x = a.Entry;
    PlanEntry& y = b.Entry;
    swap(x.Index, y.Index);
    swap(x.Number, y.Number);
    x.NumberText.swap(y.NumberText);
    x.Category.swap(y.Category);
    x.Source.swap(y.Source);
    x.TargetName.swap(y.TargetName);
    x.Folder.swap(y.Folder);
    x.Target.swap(y.Target);
    swap(x.Status, y.Status);
    swap(x.Size, y.Size);
    swap(x.DuplicateOf, y.DuplicateOf);
    swap(x.SourceOf, y.SourceOf);
    swap(x.Hints, y.Hints);
    swap(x.Convert, y.Convert);
    swap(x.Quality, y.Quality);
    swap(x.Fit, y.Fit);
    swap(x.Tags.TrackNumber, y.Tags.TrackNumber);
    swap(x.Tags.TrackTotal, y.Tags.TrackTotal);
    x.Tags.TitleNumber.swap(y.Tags.TitleNumber);
    x.Tags.FallbackTitle.swap(y.Tags.FallbackTitle);
    swap(x.Tags.Id3v23, y.Tags.Id3v23);
    a.Copy.swap(b.Copy);
    EntryResult& r = a.Result;
    EntryResult& t = b.Result;
    swap(r.Status, t.Status);
    swap(r.Error, t.Error);
    swap(r.Bytes, t.Bytes);
    r.Detail.swap(t.Detail);
    swap(r.SourceSeen, t.SourceSeen);
    swap(r.SourceSize, t.SourceSize);
    swap(r.SourceMtimeNs, t.SourceMtimeNs);
}

// A capacity of 0 becomes 1: slot indexes are taken modulo the slot count, and with no slots no
// Put could get past its wait.
OrderedPublisher::OrderedPublisher(std::size_t capacity, PublishStep publish)
    : slots_(std::max<std::size_t>(capacity, 1)), publish_(std::move(publish))
{
}

OrderedPublisher::~OrderedPublisher()
{
    Stop();
}

bool OrderedPublisher::Put(std::size_t pos, Production& production)
{
    std::unique_lock lock(mutex_);
    // With 4 slots and next_ at 10, positions 10 to 13 pass and 14 waits: it would land in slot 14
    // % 4 = 2, which belongs to position 10 until that is published.
    room_.wait(lock, [&] { return stopped_ || pos < next_ + slots_.size(); });
    if (stopped_)
        return false;
    Slot& slot = slots_[pos % slots_.size()];
    SwapProductions(slot.Held, production);
    slot.Ready = true;
    // Only the next position can end the publisher's wait. A later one needs no signal, as the
    // wait tests Ready before it sleeps.
    if (pos == next_)
        ready_.notify_one();
    return true;
}

void OrderedPublisher::PublishNext(std::unique_lock<std::mutex>& lock)
{
    Slot& slot = slots_[next_ % slots_.size()];
    // The slot gets the previously published production in exchange, its Copy already null; the
    // next Put into this slot hands it back to a producer.
    SwapProductions(slot.Held, current_);
    slot.Ready = false;
    const std::size_t pos = next_;
    // Producers can fill other slots while the step runs. This slot stays out of reach, because
    // next_ still holds pos and position pos + capacity has to wait.
    lock.unlock();
    publish_(pos, current_);
    // Destroyed before the lock is taken again, so that its cleanup holds up no producer.
    current_.Copy.reset();
    lock.lock();
    // Advanced only after the step has returned, so Next() does not count a position that is still
    // being published.
    ++next_;
    // Producers wait for different positions, so all are woken: a single wake could go to one that
    // still has no room.
    room_.notify_all();
}

std::size_t OrderedPublisher::PublishReady()
{
    std::unique_lock lock(mutex_);
    std::size_t published = 0;
    // Stops at the first gap: with position 4 missing, a ready 5 stays in its slot.
    while (!stopped_ && slots_[next_ % slots_.size()].Ready) {
        PublishNext(lock);
        ++published;
    }
    return published;
}

bool OrderedPublisher::PublishUpTo(std::size_t end)
{
    std::unique_lock lock(mutex_);
    while (next_ < end) {
        ready_.wait(lock, [&] { return stopped_ || slots_[next_ % slots_.size()].Ready; });
        if (stopped_)
            return false;
        PublishNext(lock);
    }
    return true;
}

void OrderedPublisher::Stop()
{
    std::vector<std::unique_ptr<MadeCopy>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // A production already swapped into current_ is in no slot, so Stop leaves it alone and
        // its step runs to the end.
        for (Slot& slot : slots_) {
            if (slot.Ready)
                dropped.push_back(std::move(slot.Held.Copy));
            slot.Ready = false;
        }
        room_.notify_all();
        ready_.notify_all();
    }
    // Removed with no lock held: a made copy's temporary goes as it is dropped.
}

std::size_t OrderedPublisher::Next() const
{
    std::lock_guard lock(mutex_);
    return next_;
}

}  // namespace sortena
