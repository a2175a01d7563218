// The run's stages through their own seams: the publisher that names copies in list order, and the
// producers' stage that decides which entries get a copy at all.
#include "CopyFixtures.h"
#include "core/OrderedPublisher.h"
#include "core/Producers.h"
#include "platform/PlanProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace sortena;
using namespace sortena::testing;

namespace {

// A made copy that only tells whether it was published or dropped.
class CountedCopy final : public MadeCopy {
public:
    explicit CountedCopy(std::atomic<int>& dropped) : dropped_(dropped) {}
    ~CountedCopy() override
    {
        if (!published_)
            ++dropped_;
    }
    EntryResult Publish(platform::OutputFolder&, const PlanEntry&, bool, platform::MadeFile*) override
    {
        published_ = true;
        return {};
    }
    void MarkPublished() { published_ = true; }

private:
    std::atomic<int>& dropped_;
    bool published_ = false;
};

Production At(std::size_t pos)
{
    Production p;
    p.Entry.Index = pos;
    p.Entry.TargetName = "entry " + std::to_string(pos);
    return p;
}

TEST(OrderedPublisher, PublishesInListOrderEachEntryOnlyWhenAllBeforeItAreReady)
{
    std::vector<std::size_t> published;
    OrderedPublisher publisher(4, [&](std::size_t pos, Production& p) {
        EXPECT_EQ(p.Entry.Index, pos);
        EXPECT_EQ(p.Entry.TargetName, "entry " + std::to_string(pos));
        published.push_back(pos);
    });
    for (std::size_t pos : {2, 3}) {
        Production p = At(pos);
        ASSERT_TRUE(publisher.Put(pos, p));
    }
    EXPECT_EQ(publisher.PublishReady(), 0u);  // 0 is not there yet
    Production p = At(0);
    ASSERT_TRUE(publisher.Put(0, p));
    EXPECT_EQ(publisher.PublishReady(), 1u);  // 1 is still missing
    p = At(1);
    ASSERT_TRUE(publisher.Put(1, p));
    EXPECT_EQ(publisher.PublishReady(), 3u);
    EXPECT_EQ(published, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(publisher.Next(), 4u);
}

// Producers on threads of their own, each taking the next entry and finishing it whenever it
// does: the entries come in out of order, are published in order, and no producer gets further
// ahead of the publisher than the queue holds.
TEST(OrderedPublisher, ParallelProducersAreHeldToTheQueueAndPublishedInOrder)
{
    constexpr std::size_t Capacity = 3;
    constexpr std::size_t Entries = 2000;
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> furthestAccepted{0};
    std::vector<std::size_t> published;
    bool heldToQueue = true;
    OrderedPublisher publisher(Capacity, [&](std::size_t pos, Production& p) {
        if (furthestAccepted.load() >= pos + Capacity)
            heldToQueue = false;
        EXPECT_EQ(p.Entry.Index, pos);
        published.push_back(pos);
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&, t] {
            for (;;) {
                const std::size_t pos = taken++;
                if (pos >= Entries)
                    return;
                if ((pos + static_cast<std::size_t>(t)) % 3 == 0)
                    std::this_thread::yield();
                Production p = At(pos);
                if (!publisher.Put(pos, p))
                    return;
                std::size_t seen = furthestAccepted.load();
                while (seen < pos && !furthestAccepted.compare_exchange_weak(seen, pos)) {
                }
            }
        });
    }
    EXPECT_TRUE(publisher.PublishUpTo(Entries));
    for (std::thread& t : producers)
        t.join();
    EXPECT_TRUE(heldToQueue);
    ASSERT_EQ(published.size(), Entries);
    for (std::size_t pos = 0; pos < Entries; ++pos)
        ASSERT_EQ(published[pos], pos);
}

// A cancelled run stops its publisher: what was made and not published is dropped unpublished, a
// producer waiting for room returns, and nothing is taken in afterwards.
TEST(OrderedPublisher, StopDropsWhatIsNotPublishedAndReleasesWaitingProducers)
{
    std::atomic<int> dropped{0};
    std::vector<std::size_t> published;
    OrderedPublisher publisher(2, [&](std::size_t pos, Production& p) {
        static_cast<CountedCopy&>(*p.Copy).MarkPublished();
        published.push_back(pos);
    });
    for (std::size_t pos : {0, 1}) {
        Production p = At(pos);
        p.Copy = std::make_unique<CountedCopy>(dropped);
        ASSERT_TRUE(publisher.Put(pos, p));
    }
    ASSERT_TRUE(publisher.PublishUpTo(1));
    Production waiting = At(3);  // two past the next to publish: waits for room
    waiting.Copy = std::make_unique<CountedCopy>(dropped);
    std::atomic<bool> accepted{true};
    std::thread producer([&] { accepted = publisher.Put(3, waiting); });
    publisher.Stop();
    producer.join();
    EXPECT_FALSE(accepted);
    EXPECT_NE(waiting.Copy, nullptr);  // not taken: the producer still holds it
    EXPECT_EQ(published, (std::vector<std::size_t>{0}));
    EXPECT_EQ(dropped, 1);  // entry 1
    EXPECT_FALSE(publisher.PublishUpTo(2));
    Production late = At(2);
    EXPECT_FALSE(publisher.Put(2, late));
    EXPECT_EQ(publisher.PublishReady(), 0u);
}

// Entries the plan ruled out get no copy, only the result the run reports for them; the others get
// the plain copy, which copies the file when it is published.
TEST(Producers, RuledOutEntriesGetTheirResultOthersACopy)
{
    TempDir tmp;
    const std::string out = tmp.MakeDir("out");
    WriteFile(tmp / "a", "abc");
    platform::OutputFolder folder(out);
    std::vector<Production> seen;
    OrderedPublisher publisher(8, [&](std::size_t, Production& p) {
        Production kept;
        kept.Entry = p.Entry;
        kept.Result = p.Result;
        if (p.Copy)
            kept.Result = p.Copy->Publish(folder, p.Entry, true, nullptr);
        kept.Copy = std::move(p.Copy);
        seen.push_back(std::move(kept));
    });
    Producers producers(folder, publisher);
    const struct {
        PlanStatus Status;
        std::optional<platform::CopyStatus> Final;  // none: a copy is made
    } cases[] = {
        {PlanStatus::Ready, std::nullopt},
        {PlanStatus::NameNotAllowed, platform::CopyStatus::NameNotAllowed},
        {PlanStatus::NameNotAllowedOnMedium, platform::CopyStatus::NameNotAllowedOnMedium},
        {PlanStatus::TooLargeForMedium, platform::CopyStatus::FileTooLarge},
        {PlanStatus::WouldDestroySource, platform::CopyStatus::WouldDestroySource},
        {PlanStatus::TargetExists, std::nullopt},
        {PlanStatus::SourceMissing, std::nullopt},
    };
    for (std::size_t pos = 0; pos < std::size(cases); ++pos) {
        Production p = At(pos);
        p.Entry.Status = cases[pos].Status;
        p.Entry.Source = cases[pos].Status == PlanStatus::SourceMissing ? tmp / "none" : tmp / "a";
        p.Entry.TargetName = "copy" + std::to_string(pos);
        ASSERT_TRUE(producers.Submit(pos, p));
        publisher.PublishReady();
    }
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t pos = 0; pos < std::size(cases); ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(seen[pos].Copy != nullptr, !cases[pos].Final);
        if (cases[pos].Final) {
            EXPECT_EQ(seen[pos].Result.Status, *cases[pos].Final);
        }
    }
    EXPECT_TRUE(seen[0].Result.Ok());
    EXPECT_EQ(ReadFile(out + "copy0"), "abc");
    EXPECT_TRUE(seen[5].Result.Ok());  // the name was free after all: the copy's own result counts
    EXPECT_EQ(seen[6].Result.Status, platform::CopyStatus::SourceMissing);
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"copy0", "copy5"}));
}

}  // namespace

// The two ways small copies are made by the pool: into unnamed files that get their names in list
// order, and (forced here, as on FAT and exFAT) under their final names made in list order and
// filled side by side.
class PoolWay : public ::testing::TestWithParam<std::optional<platform::PublishWay>> {
protected:
    void SetUp() override
    {
        if (GetParam())
            folder.ForceWay(*GetParam());
    }

    const ScopedVariable workers{"SORTENA_COPY_WORKERS", "3"};
    TempDir tmp;
    const std::string out = tmp.MakeDir("out");
    platform::OutputFolder folder{out};
};

// Small copies made ahead by the pool fail in their own places and the others go on (a source that
// cannot be read fails its copy while it is filled, a name taken since the plan looked is kept); a
// large one is copied at its turn; each is published in list order, whole, and nothing else is left.
TEST_P(PoolWay, CopiesMadeAheadKeepTheirPlacesAndTheirFailures)
{
    tmp.MakeDir("folder");
    std::vector<std::pair<std::string, platform::CopyStatus>> seen;
    OrderedPublisher publisher(4, [&](std::size_t, Production& p) {
        const EntryResult r = p.Copy ? p.Copy->Publish(folder, p.Entry, true, nullptr) : p.Result;
        seen.emplace_back(p.Entry.TargetName, r.Status);
    });
    Producers producers(folder, publisher, 4);
    const struct {
        const char* Source;
        std::size_t Size;  // of the file made for it
        platform::CopyStatus Status;
    } cases[] = {
        {"s0", 10, platform::CopyStatus::Copied},
        {"s1", 0, platform::CopyStatus::Copied},
        {"none", 0, platform::CopyStatus::SourceMissing},
        {"s3", 5000, platform::CopyStatus::Copied},
        {"folder", 0, platform::CopyStatus::NotRegular},
        {"big", 3 << 20, platform::CopyStatus::Copied},
        {"s6", 1, platform::CopyStatus::Copied},
        {"/proc/self/mem", 0, platform::CopyStatus::Other},  // opens, and fails the first read
        {"s8", 70000, platform::CopyStatus::Copied},
        {"taken", 3, platform::CopyStatus::TargetExists},
        {"s10", 2, platform::CopyStatus::Copied},
    };
    WriteFile(out + "copy9", "the user's");
    std::vector<std::string> expected{"copy9"};
    for (std::size_t pos = 0; pos < std::size(cases); ++pos) {
        const std::string source = cases[pos].Source[0] == '/' ? cases[pos].Source : tmp / cases[pos].Source;
        if (cases[pos].Source[0] == 's' || cases[pos].Source[0] == 'b' || cases[pos].Source[0] == 't')
            WriteFile(source, std::string(cases[pos].Size, static_cast<char>('a' + pos)));
        Production p = At(pos);
        p.Entry.Source = source;
        p.Entry.Size = cases[pos].Size;
        p.Entry.TargetName = "copy" + std::to_string(pos);
        p.Entry.Hints.TargetFree = true;
        if (cases[pos].Status == platform::CopyStatus::Copied)
            expected.push_back(p.Entry.TargetName);
        ASSERT_TRUE(producers.Submit(pos, p));
    }
    EXPECT_FALSE(producers.Finish());
    EXPECT_TRUE(publisher.PublishUpTo(std::size(cases)));
    folder.Finish();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t pos = 0; pos < std::size(cases); ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(seen[pos].first, "copy" + std::to_string(pos));
        EXPECT_EQ(seen[pos].second, cases[pos].Status);
        if (cases[pos].Status == platform::CopyStatus::Copied) {
            EXPECT_EQ(ReadFile(out + seen[pos].first), std::string(cases[pos].Size, static_cast<char>('a' + pos)));
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(out), expected);
    EXPECT_EQ(ReadFile(out + "copy9"), "the user's");
}

// Without the guard a name taken since the plan looked is replaced by the whole copy, made ahead or not.
TEST_P(PoolWay, WithoutTheGuardANameTakenSinceThePlanIsReplaced)
{
    std::vector<EntryResult> results;
    OrderedPublisher publisher(4, [&](std::size_t, Production& p) {
        results.push_back(p.Copy ? p.Copy->Publish(folder, p.Entry, false, nullptr) : p.Result);
    });
    Producers producers(folder, publisher, 4);
    for (std::size_t pos = 0; pos < 3; ++pos) {
        WriteFile(tmp / ("s" + std::to_string(pos)), "copy " + std::to_string(pos));
        WriteFile(out + "copy" + std::to_string(pos), "the old one");
        Production p = At(pos);
        p.Entry.Source = tmp / ("s" + std::to_string(pos));
        p.Entry.Size = 6;
        p.Entry.TargetName = "copy" + std::to_string(pos);
        p.Entry.Hints.TargetFree = true;
        ASSERT_TRUE(producers.Submit(pos, p));
    }
    producers.Finish();
    EXPECT_TRUE(publisher.PublishUpTo(3));
    folder.Finish();
    ASSERT_EQ(results.size(), 3u);
    for (std::size_t pos = 0; pos < 3; ++pos) {
        EXPECT_EQ(results[pos].Status, platform::CopyStatus::Copied) << pos;
        EXPECT_EQ(ReadFile(out + "copy" + std::to_string(pos)), "copy " + std::to_string(pos));
    }
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"copy0", "copy1", "copy2"}));
}

// Copies made ahead that are never published (the publishing step gave up on them: the folder went)
// leave nothing: a copy named ahead removes its file.
TEST_P(PoolWay, CopiesDroppedUnpublishedLeaveNothing)
{
    OrderedPublisher publisher(16, [&](std::size_t pos, Production& p) {
        if (pos < 3) {
            ASSERT_TRUE(p.Copy->Publish(folder, p.Entry, true, nullptr).Ok());
        }
    });
    Producers producers(folder, publisher, 16);
    for (std::size_t pos = 0; pos < 12; ++pos) {
        WriteFile(tmp / ("s" + std::to_string(pos)), std::string(3000, 'x'));
        Production p = At(pos);
        p.Entry.Source = tmp / ("s" + std::to_string(pos));
        p.Entry.Size = 3000;
        p.Entry.TargetName = "copy" + std::to_string(10 + pos);
        p.Entry.Hints.TargetFree = true;
        ASSERT_TRUE(producers.Submit(pos, p));
    }
    producers.Finish();
    EXPECT_TRUE(publisher.PublishUpTo(12));
    folder.Finish();
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"copy10", "copy11", "copy12"}));
}

// A cancel while copies are in flight: the copies handed in are finished in list order (or, were
// they dropped, removed), so that the folder holds a whole prefix of the list and nothing else.
// Names made ahead are made in list order, also around the large copies made at their turns: those
// seen past the one published follow it without a gap, and only once it has its own.
TEST_P(PoolWay, ACancelLeavesAWholePrefix)
{
    constexpr std::size_t Files = 300;
    constexpr std::size_t CancelAt = 40;  // published copies
    const auto name = [](std::size_t k) { return "copy" + std::to_string(1000 + k); };
    const auto Size = [](std::size_t k) { return k % 25 == 12 ? std::size_t(1) << 20 : 1000 + k * 13; };
    std::vector<std::string> published;
    std::size_t mostAhead = 0;
    OrderedPublisher publisher(16, [&](std::size_t pos, Production& p) {
        ASSERT_TRUE(p.Copy);
        std::size_t ahead = 0;
        while (platform::PathExists(out + name(pos + 1 + ahead)))
            ++ahead;
        if (ahead > 0) {
            EXPECT_TRUE(platform::PathExists(out + name(pos))) << name(pos + 1) << " before " << name(pos);
        }
        for (std::size_t k = pos + 2 + ahead; k < pos + 40; ++k)
            EXPECT_FALSE(platform::PathExists(out + name(k))) << name(k) << " before " << name(pos + 1 + ahead);
        mostAhead = std::max(mostAhead, ahead);
        ASSERT_TRUE(p.Copy->Publish(folder, p.Entry, true, nullptr).Ok()) << p.Entry.TargetName;
        published.push_back(p.Entry.TargetName);
    });
    const auto cancelled = [&] { return published.size() >= CancelAt; };
    Producers producers(folder, publisher, 16, cancelled);
    for (std::size_t k = 0; k < Files; ++k)
        WriteFile(tmp / ("f" + std::to_string(k)), std::string(Size(k), static_cast<char>('a' + k % 26)));
    std::size_t submitted = 0;
    for (; submitted < Files && !cancelled(); ++submitted) {
        Production p = At(submitted);
        p.Entry.Source = tmp / ("f" + std::to_string(submitted));
        p.Entry.Size = Size(submitted);
        p.Entry.TargetName = name(submitted);
        p.Entry.Hints.TargetFree = true;
        if (!producers.Submit(submitted, p))
            break;
        publisher.PublishReady();
    }
    // True only where copies were still in flight when it looked.
    producers.Finish();
    folder.Finish();
    ASSERT_GE(published.size(), CancelAt);
    ASSERT_LT(published.size(), Files);
    std::vector<std::string> prefix;
    for (std::size_t k = 0; k < published.size(); ++k) {
        prefix.push_back(name(k));
        EXPECT_EQ(published[k], prefix.back());
        EXPECT_EQ(ReadFile(out + prefix.back()), std::string(Size(k), static_cast<char>('a' + k % 26)));
    }
    EXPECT_EQ(Listing(out), prefix);
    if (GetParam()) {
        EXPECT_GT(mostAhead, 0u) << "no name was made ahead";
    } else {
        EXPECT_EQ(mostAhead, 0u) << "an unnamed copy had its name before its turn";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PoolWay,
                         ::testing::Values(std::nullopt, std::optional(platform::PublishWay::ExclusiveCreate)),
                         [](const auto& info) { return info.param ? "NamedAhead" : "Unnamed"; });
