#include "core/OrderedPublisher.h"

#include <algorithm>
#include <utility>

namespace sortena {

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
    room_.wait(lock, [&] { return stopped_ || pos < next_ + slots_.size(); });
    if (stopped_)
        return false;
    Slot& slot = slots_[pos % slots_.size()];
    std::swap(slot.Held, production);
    slot.Ready = true;
    if (pos == next_)
        ready_.notify_one();
    return true;
}

void OrderedPublisher::PublishNext(std::unique_lock<std::mutex>& lock)
{
    Slot& slot = slots_[next_ % slots_.size()];
    std::swap(slot.Held, current_);
    slot.Ready = false;
    const std::size_t pos = next_;
    lock.unlock();
    publish_(pos, current_);
    current_.Copy.reset();
    lock.lock();
    ++next_;
    room_.notify_all();
}

std::size_t OrderedPublisher::PublishReady()
{
    std::unique_lock lock(mutex_);
    std::size_t published = 0;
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
