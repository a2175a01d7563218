#include "CopyFixtures.h"
#include "PlanEntries.h"
#include "core/CopyPlan.h"
#include "core/PlanText.h"
#include "core/Playlist.h"
#include "core/RunJournal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/types.h>

using namespace sortena;
using namespace sortena::testing;
using platform::CopyStatus;

namespace {

class CopyRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Tmp.Path().empty());
        Src = Tmp.MakeDir("src");
        Out = Tmp.MakeDir("out");
        Request.OutDirText = Tmp / "out";  // no trailing slash: the plan adds it
    }

    TData Add(const std::string& name, const std::string& content, const std::string& cate = "AA")
    {
        WriteFile(Src + name, content);
        return TData(Src, name, cate);
    }

    TempDir Tmp;
    std::string Src;
    std::string Out;
    PlanRequest Request;
};

TEST_F(CopyRun, CopiesEveryEntryUnderItsNumberedName)
{
    EntryList list{Add("x.txt", "ex"), Add("y.txt", "why", "CF"), Add("z.txt", "")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    EXPECT_EQ(plan.Info.OutputDir, Out);
    EXPECT_EQ(plan.Count(PlanStatus::Ready), 3u);
    EXPECT_EQ(plan.TotalBytes(), 5u);

    RunResult run = ExecutePlan(plan);
    EXPECT_EQ(run.Copied, 3u);
    EXPECT_EQ(run.Failed, 0u);
    EXPECT_FALSE(run.Cancelled);
    EXPECT_EQ(run.Bytes, 5u);
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_x.txt", "AA003_z.txt", "CF002_y.txt"}));
    EXPECT_EQ(ReadFile(Out + "CF002_y.txt"), "why");
    EXPECT_EQ(RunSummaryText(plan, run), "");
}

TEST_F(CopyRun, PlanShowsEveryStatus)
{
    mkdir((Src + "folder").c_str(), 0755);
    mkfifo((Src + "pipe").c_str(), 0644);
    WriteFile(Out + "AA002_old.txt", "kept");
    EntryList list{Add("new.txt", "n"),  Add("old.txt", "o"),        TData(Src, "gone.txt", "AA"),
                            TData(Src, "folder", "AA"), TData(Src, "pipe", "AA"), Add("bad.txt", "b", "A/")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    const std::vector<PlanEntry> entries = EntriesOf(plan);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].Status, PlanStatus::Ready);
    EXPECT_EQ(entries[1].Status, PlanStatus::TargetExists);
    EXPECT_EQ(entries[2].Status, PlanStatus::SourceMissing);
    EXPECT_EQ(entries[3].Status, PlanStatus::NotRegular);
    EXPECT_EQ(entries[4].Status, PlanStatus::NotRegular);
    EXPECT_EQ(entries[5].Status, PlanStatus::NameNotAllowed);
    EXPECT_EQ(entries[0].Size, 1u);
    EXPECT_FALSE(plan.Info.Overwrite);

    Request.FailIfExists = false;
    CopyPlan replacing = MakeCopyPlan(list, Request);
    EXPECT_TRUE(replacing.Info.Overwrite);
    EXPECT_EQ(EntriesOf(replacing)[1].Status, PlanStatus::TargetExists);
}

// One digit and no suffix: number 1 + "2x.txt" and number 12 + "x.txt" both make AA12x.txt.
TEST_F(CopyRun, TwoEntriesWithTheSameTarget)
{
    Request.Format = NamingFormat{.PreStr = "", .PstStr = "", .KetaNum = 1, .InitNum = 1};
    EntryList list{Add("2x.txt", "first")};
    for (int i = 1; i < 11; ++i)
        list.push_back(Add("f" + std::to_string(i), "filler"));
    list.push_back(Add("x.txt", "second"));
    CopyPlan plan = MakeCopyPlan(list, Request);
    const std::vector<PlanEntry> entries = EntriesOf(plan);
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[0].TargetName, "AA12x.txt");
    EXPECT_EQ(entries[11].TargetName, "AA12x.txt");
    EXPECT_EQ(entries[0].Status, PlanStatus::Ready);
    EXPECT_EQ(entries[11].Status, PlanStatus::DuplicateTarget);
    EXPECT_EQ(entries[11].DuplicateOf, 0u);

    // With the guard on the first one wins and the second is reported.
    RunResult run = ExecutePlan(plan);
    EXPECT_EQ(ReadFile(Out + "AA12x.txt"), "first");
    ASSERT_EQ(run.Results.size(), 12u);
    EXPECT_EQ(run.Results[11].Status, CopyStatus::TargetExists);
    EXPECT_EQ(run.Failed, 1u);

    // Without probing the duplicate is still seen.
    Request.Probe = false;
    EXPECT_EQ(MakeCopyPlan(list, Request).Item(11).Status, PlanStatus::DuplicateTarget);
}

TEST_F(CopyRun, ExistingTargetStaysAsItWasAndTheRestIsCopied)
{
    const std::string old = std::string("old\0bytes\n", 10);
    WriteFile(Out + "AA002_b.txt", old);
    chmod((Out + "AA002_b.txt").c_str(), 0600);
    EntryList list{Add("a.txt", "A"), Add("b.txt", "B"), Add("c.txt", "C")};
    RunResult run = ExecutePlan(MakeCopyPlan(list, Request));
    EXPECT_EQ(run.Copied, 2u);
    EXPECT_EQ(run.Failed, 1u);
    EXPECT_EQ(run.Results[1].Status, CopyStatus::TargetExists);
    EXPECT_EQ(ReadFile(Out + "AA002_b.txt"), old);
    EXPECT_EQ(ReadFile(Out + "AA003_c.txt"), "C");
}

TEST_F(CopyRun, GuardOffReplacesTheTarget)
{
    WriteFile(Out + "AA001_a.txt", "old content");
    Request.FailIfExists = false;
    EntryList list{Add("a.txt", "new")};
    RunResult run = ExecutePlan(MakeCopyPlan(list, Request));
    EXPECT_EQ(run.Copied, 1u);
    EXPECT_EQ(ReadFile(Out + "AA001_a.txt"), "new");
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA001_a.txt"});
}

// The plan's look at the disk is advice: the copy itself keeps the guard.
TEST_F(CopyRun, GuardHoldsAgainstATargetMadeAfterPlanning)
{
    EntryList list{Add("a.txt", "from the run"), Add("b.txt", "b")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    ASSERT_EQ(plan.Item(0).Status, PlanStatus::Ready);
    WriteFile(Out + "AA001_a.txt", "made meanwhile");
    RunResult run = ExecutePlan(plan);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::TargetExists);
    EXPECT_EQ(ReadFile(Out + "AA001_a.txt"), "made meanwhile");
    EXPECT_EQ(ReadFile(Out + "AA002_b.txt"), "b");
}

// The plan's looks spare the run its own, but what changed since is met as a look would have met it.
TEST_F(CopyRun, WhatChangesAfterPlanningIsMetAtTheRun)
{
    EntryList list{Add("a.txt", "a"), Add("b.txt", "b"), Add("c.txt", "c"), Add("d.txt", "d")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    ASSERT_EQ(plan.Count(PlanStatus::Ready), 4u);
    mkdir((Out + "AA001_a.txt").c_str(), 0755);
    ASSERT_EQ(unlink((Src + "b.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((Src + "b.txt").c_str(), 0644), 0);  // nobody writes to it: a blocking open would hang
    ASSERT_EQ(unlink((Src + "c.txt").c_str()), 0);
    RunResult run = ExecutePlan(plan);
    ASSERT_EQ(run.Results.size(), 4u);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::TargetIsFolder);
    EXPECT_EQ(run.Results[1].Status, CopyStatus::NotRegular);
    EXPECT_EQ(run.Results[2].Status, CopyStatus::SourceMissing);
    EXPECT_EQ(run.Results[3].Status, CopyStatus::Copied);
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_a.txt", "AA004_d.txt"}));
}

TEST_F(CopyRun, MissingAndIrregularSourcesArePassedOverAndReported)
{
    mkfifo((Src + "pipe").c_str(), 0644);  // nobody writes to it: opening it for reading would block
    EntryList list{TData(Src, "gone.txt", "AA"), TData(Src, "pipe", "AA"), Add("ok.txt", "ok")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    RunResult run = ExecutePlan(plan);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::SourceMissing);
    EXPECT_EQ(run.Results[1].Status, CopyStatus::NotRegular);
    EXPECT_EQ(run.Results[2].Status, CopyStatus::Copied);
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA003_ok.txt"});

    const std::string text = RunSummaryText(plan, run);
    EXPECT_NE(text.find("3 件中 2 件のファイルをコピーできませんでした。"), std::string::npos) << text;
    EXPECT_NE(text.find(Src + "gone.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("コピー元のファイルが見つかりません"), std::string::npos) << text;
}

TEST_F(CopyRun, NameWithASeparatorIsNotCopiedAnywhere)
{
    Request.Format.PreStr = "../";
    EntryList list{Add("a.txt", "a")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    EXPECT_EQ(plan.Item(0).Status, PlanStatus::NameNotAllowed);
    RunResult run = ExecutePlan(plan);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::NameNotAllowed);
    EXPECT_FALSE(Exists(Tmp / "AA001_a.txt"));
    EXPECT_TRUE(Listing(Out).empty());
    EXPECT_NE(RunSummaryText(plan, run).find("ファイル名として使えない名前です"), std::string::npos);
}

// A backslash is no separator on this system: a folder named od\ is a folder like any other, and
// its copies go inside it, not beside it.
TEST_F(CopyRun, OutputDirectoryEndingInABackslashIsAFolderOfThatName)
{
    Tmp.MakeDir("od\\");
    Request.OutDirText = Tmp / "od\\";
    ASSERT_EQ(CheckOutputDirectory(Request.OutDirText), OutDirCheck::Ok);
    EntryList list{Add("a.txt", "a"), Add("b\\c.txt", "b")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    EXPECT_EQ(plan.Item(0).Status, PlanStatus::Ready);
    EXPECT_EQ(plan.Item(1).Status, PlanStatus::Ready);
    EXPECT_EQ(ExecutePlan(plan).Copied, 2u);
    EXPECT_EQ(Listing(Tmp.Path()), (std::vector<std::string>{"od\\", "out", "src"}));
    EXPECT_EQ(Listing(Tmp / "od\\"), (std::vector<std::string>{"AA001_a.txt", "AA002_b\\c.txt"}));
}

TEST_F(CopyRun, CancelStopsBeforeTheNextEntry)
{
    const ScopedVariable oneAtATime("SORTENA_COPY_WORKERS", "1");
    EntryList list{Add("a", "1"), Add("b", "2"), Add("c", "3"), Add("d", "4")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    std::vector<std::string> seen;
    RunCallbacks cb;
    cb.OnProgress = [&](const RunProgress& p) {
        seen.push_back(std::to_string(p.Done) + "/" + std::to_string(p.Total) + ":" +
                       (p.Current ? p.Current->TargetName : std::string("end")));
    };
    cb.OnResult = [&](const PlanEntry& e, const EntryResult& r) {
        seen.push_back("done " + e.TargetName + (r.Ok() ? " ok" : " failed"));
    };
    cb.CancelRequested = [&] { return seen.size() >= 4; };  // after the second entry finished
    RunResult run = ExecutePlan(plan, cb);
    EXPECT_TRUE(run.Cancelled);
    EXPECT_EQ(run.Copied, 2u);
    EXPECT_EQ(run.Results.size(), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"0/4:AA001_a", "done AA001_a ok", "1/4:AA002_b", "done AA002_b ok",
                                              "2/4:end"}));
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_a", "AA002_b"}));
    const std::string text = RunSummaryText(plan, run);
    EXPECT_NE(text.find("コピーを中止しました。"), std::string::npos) << text;
    EXPECT_NE(text.find("4 件中 2 件をコピーしました。"), std::string::npos) << text;
}

// Small copies are made ahead by several threads: a cancel stops handing entries in, and what was
// handed in is finished and published, so the copies are a whole prefix of the list, in its order.
TEST_F(CopyRun, CancelWhileCopiesAreMadeAheadLeavesAWholePrefix)
{
    const ScopedVariable workers("SORTENA_COPY_WORKERS", "3");
    EntryList list;
    for (int i = 0; i < 300; ++i)
        list.push_back(Add("f" + std::to_string(1000 + i), std::string(static_cast<std::size_t>(100 + i), 'x')));
    CopyPlan plan = MakeCopyPlan(list, Request);
    std::size_t results = 0;
    std::size_t lastDone = 0;
    bool doneInOrder = true;
    RunCallbacks cb;
    cb.OnProgress = [&](const RunProgress& p) {
        doneInOrder = doneInOrder && p.Done >= lastDone && p.Done <= results;
        lastDone = p.Done;
    };
    cb.OnResult = [&](const PlanEntry& e, const EntryResult& r) {
        doneInOrder = doneInOrder && r.Ok() && e.Index == results;
        ++results;
    };
    cb.CancelRequested = [&] { return results >= 2; };
    RunResult run = ExecutePlan(plan, cb);
    EXPECT_TRUE(run.Cancelled);
    EXPECT_TRUE(doneInOrder);
    EXPECT_GE(run.Copied, 2u);
    EXPECT_LT(run.Copied, 300u);
    EXPECT_EQ(run.Results.size(), run.Copied);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < run.Copied; ++i)
        expected.push_back("AA" + std::string(i + 1 < 10 ? "00" : i + 1 < 100 ? "0" : "") + std::to_string(i + 1) +
                           "_f" + std::to_string(1000 + i));
    const std::vector<std::string> listed = Listing(Out);
    EXPECT_EQ(listed, expected);
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(std::filesystem::file_size(Out + listed[i]), 100 + i) << listed[i];
}

TEST_F(CopyRun, OutputDirectoryChecks)
{
    EXPECT_EQ(CheckOutputDirectory(""), OutDirCheck::Empty);
    EXPECT_EQ(CheckOutputDirectory(Tmp / "out"), OutDirCheck::Ok);
    EXPECT_EQ(CheckOutputDirectory(Out), OutDirCheck::Ok);
    EXPECT_EQ(CheckOutputDirectory(Tmp / "nowhere"), OutDirCheck::Missing);
    WriteFile(Tmp / "file", "x");
    EXPECT_EQ(CheckOutputDirectory(Tmp / "file"), OutDirCheck::Missing);
    EXPECT_NE(OutDirRefusalText(OutDirCheck::Missing, Tmp / "nowhere").find("「" + Tmp / "nowhere" + "」"),
              std::string::npos);
    EXPECT_FALSE(OutDirRefusalText(OutDirCheck::Empty, "").empty());
    EXPECT_TRUE(OutDirRefusalText(OutDirCheck::Ok, Out).empty());
}

TEST_F(CopyRun, PlanSaysWhatTheRunWillMeetAtTheTargetAndTheSource)
{
    mkdir((Out + "AA001_a.txt").c_str(), 0755);
    WriteFile(Src + "secret.txt", "s");
    chmod((Src + "secret.txt").c_str(), 0000);
    chmod(Tmp.Path().c_str(), 0755);
    chmod(Src.c_str(), 0755);
    EntryList list{Add("a.txt", "a"), TData(Src, "secret.txt", "AA"), Add("c.txt", "c")};
    for (bool guard : {true, false}) {
        Request.FailIfExists = guard;
        CopyPlan plan = MakeCopyPlan(list, Request);
        EXPECT_EQ(plan.Item(0).Status, PlanStatus::TargetIsFolder);  // never replaced, guard or not
        RunResult run = ExecutePlan(plan);
        EXPECT_EQ(run.Results[0].Status, CopyStatus::TargetIsFolder);
    }
    std::filesystem::remove_all(Out + "AA002_secret.txt");
    std::filesystem::remove_all(Out + "AA003_c.txt");

    // What only an unprivileged user meets: a source it may not read, a folder it may not write.
    chmod(Out.c_str(), 0555);
    const int code = Unprivileged([&] {
        Request.FailIfExists = true;
        CopyPlan plan = MakeCopyPlan(list, Request);
        if (access((Src + "secret.txt").c_str(), R_OK) == 0)
            return 98;  // permission bits are not enforced here
        if (plan.Item(1).Status != PlanStatus::SourceUnreadable)
            return 1;
        if (plan.Item(2).Status != PlanStatus::OutputNotWritable || plan.Info.OutputWriteError != EACCES)
            return 2;
        if (CheckOutputDirectory(Out) != OutDirCheck::NotWritable)
            return 3;
        RunResult run = ExecutePlan(plan);
        if (run.Results[1].Status != CopyStatus::SourceUnreadable || run.Results[2].Status != CopyStatus::NoPermission)
            return 4;
        return 0;
    });
    chmod(Out.c_str(), 0755);
    if (code == NoUnprivilegedUser)
        GTEST_SKIP() << "cannot switch to an unprivileged user (setuid 65534 refused) to meet a permission fault";
    if (code == 98)
        GTEST_SKIP() << "this file system does not enforce permission bits";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA001_a.txt"});
}

// An output folder removed while the run goes is the reason for the copy that meets it, and the
// run stops there: the entries after it are not reached.
TEST_F(CopyRun, AnOutputFolderRemovedMidRunStopsTheRun)
{
    const EntryList list{Add("a.txt", "a"), Add("b.txt", "b"), Add("c.txt", "c"), Add("d.txt", "d")};
    const CopyPlan plan = MakeCopyPlan(list, Request);
    RunCallbacks callbacks;
    callbacks.OnResult = [&](const PlanEntry& e, const EntryResult&) {
        if (e.Index == 0) {
            std::filesystem::remove_all(Out);
        }
    };
    const RunResult run = ExecutePlan(plan, callbacks);
    ASSERT_EQ(run.Results.size(), 2u);
    EXPECT_TRUE(run.Results[0].Ok());
    EXPECT_EQ(run.Results[1].Status, CopyStatus::TargetDirMissing);
    EXPECT_TRUE(run.FolderGone);
    EXPECT_NE(RunSummaryText(plan, run).find("出力先ディレクトリがなくなった"), std::string::npos) << RunSummaryText(plan, run);
}

// The plan finds what the copy would meet: a name longer than the file system takes, and a source
// in a folder the user may not enter (which only an unprivileged user meets).
TEST_F(CopyRun, ThePlanFindsANameTooLongAndASourceInAFolderThatCannotBeEntered)
{
    const std::string longName = std::string(250, 'n') + ".txt";  // 256 bytes with "AA001_"
    const std::string locked = Tmp.MakeDir("src/locked");
    WriteFile(locked + "in.txt", "behind a folder");
    const EntryList list{Add(longName, "long"), TData(locked, "in.txt", "AA"), Add("ok.txt", "ok")};
    CopyPlan plan = MakeCopyPlan(list, Request);
    ASSERT_EQ(plan.Info.NameMax, 255u) << "the test's folder takes 255 bytes";
    EXPECT_EQ(plan.Item(0).Status, PlanStatus::NameNotAllowed);
    EXPECT_EQ(plan.Item(1).Status, PlanStatus::Ready);
    EXPECT_EQ(plan.Item(2).Status, PlanStatus::Ready);

    chmod(locked.c_str(), 0600);
    const int code = Unprivileged([&] {
        if (access((locked + "in.txt").c_str(), F_OK) == 0)
            return 98;  // permission bits are not enforced here
        return MakeCopyPlan(list, Request).Item(1).Status == PlanStatus::SourceUnreadable ? 0 : 1;
    });
    chmod(locked.c_str(), 0755);
    if (code == NoUnprivilegedUser)
        GTEST_SKIP() << "cannot switch to an unprivileged user (setuid 65534 refused) to meet a permission fault";
    if (code == 98)
        GTEST_SKIP() << "this file system does not enforce permission bits";
    EXPECT_EQ(code, 0);
}

// With the guard off a copy replaces what has its name. Copying "x" as "AA001_x" into the folder
// where the list's next file is that very "AA001_x" would lose that file before it is read.
TEST_F(CopyRun, GuardOffNeverReplacesTheSourceOfALaterEntry)
{
    Request.OutDirText = Src;
    Request.FailIfExists = false;
    EntryList list{Add("x.txt", "x"), Add("AA001_x.txt", "the user's own AA001_x"), Add("y.txt", "y")};
    // The same file under another name: a hard link in the output folder to the last entry's source.
    ASSERT_EQ(link((Src + "y.txt").c_str(), (Src + "AA002_AA001_x.txt").c_str()), 0);

    CopyPlan plan = MakeCopyPlan(list, Request);
    const std::vector<PlanEntry> entries = EntriesOf(plan);
    EXPECT_EQ(entries[0].Status, PlanStatus::WouldDestroySource);
    EXPECT_EQ(entries[0].SourceOf, 1u);
    EXPECT_EQ(entries[1].Status, PlanStatus::WouldDestroySource);
    EXPECT_EQ(entries[1].SourceOf, 2u);
    EXPECT_EQ(entries[2].Status, PlanStatus::Ready);

    RunResult run = ExecutePlan(plan);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::WouldDestroySource);
    EXPECT_EQ(run.Results[1].Status, CopyStatus::WouldDestroySource);
    EXPECT_EQ(ReadFile(Src + "AA001_x.txt"), "the user's own AA001_x");
    EXPECT_EQ(ReadFile(Src + "y.txt"), "y");
    EXPECT_EQ(ReadFile(Src + "AA003_y.txt"), "y");

    // With the guard on nothing is replaced anyway: the names are only taken.
    Request.FailIfExists = true;
    plan = MakeCopyPlan(list, Request);
    EXPECT_EQ(plan.Item(0).Status, PlanStatus::TargetExists);
    EXPECT_EQ(plan.Item(1).Status, PlanStatus::TargetExists);
}

TEST_F(CopyRun, RoomNeededIsThePeakOnTheMediumAndARunThatCannotFitDoesNotStart)
{
    EntryList list{Add("a", "1"), Add("b", std::string(5000, 'b'))};
    CopyPlan plan = MakeCopyPlan(list, Request);
    ASSERT_TRUE(plan.Info.Probed);
    const std::uint64_t block = plan.Info.Space.BlockSize;
    ASSERT_GE(block, 512u);
    EXPECT_EQ(plan.Info.BytesToWrite, platform::RoundUpToBlock(1, block) + platform::RoundUpToBlock(5000, block));

    platform::FreeSpace space = plan.Info.Space;
    space.Available = plan.Info.BytesToWrite - 1;
    EXPECT_TRUE(NeedsMoreSpace(plan.Info, space));
    space.Available = plan.Info.BytesToWrite;
    EXPECT_FALSE(NeedsMoreSpace(plan.Info, space));
    space.Known = false;
    space.Available = 0;
    EXPECT_FALSE(NeedsMoreSpace(plan.Info, space));  // a medium that tells nothing is not refused

    // Replacing gives the old file's room back once the new one is whole.
    WriteFile(Out + "AA001_a", std::string(3 * block, 'o'));
    Request.FailIfExists = false;
    CopyPlan replacing = MakeCopyPlan(list, Request);
    EXPECT_EQ(replacing.Info.BytesToWrite, std::max(platform::RoundUpToBlock(1, block), platform::RoundUpToBlock(5000, block)));
    std::filesystem::remove(Out + "AA001_a");

    WriteFile(Out + ".sortena-Dead01", "left by a killed run");
    plan.Info.BytesToWrite = plan.Info.Space.Available + (std::uint64_t(1) << 40);  // a terabyte more than there is
    RunResult refused = ExecutePlan(plan);
    EXPECT_TRUE(refused.Results.empty());
    EXPECT_EQ(refused.Copied, 0u);
    EXPECT_NE(refused.Refusal.find("空き容量"), std::string::npos);
    EXPECT_NE(refused.Refusal.find(FormatBytes(plan.Info.BytesToWrite)), std::string::npos) << refused.Refusal;
    EXPECT_EQ(RunSummaryText(plan, refused), refused.Refusal);
    EXPECT_EQ(refused.LeftoversRemoved, 1u);  // cleaned before the room was measured
    EXPECT_TRUE(Listing(Out).empty());
}

// Many entries whose targets are the files of later entries: every one of them is found.
TEST_F(CopyRun, GuardOffFindsEveryLaterSourceInALongList)
{
    constexpr int Pairs = 300;
    Request.OutDirText = Src;
    Request.FailIfExists = false;
    Request.Format.KetaNum = 4;
    EntryList list;
    for (int i = 0; i < Pairs; ++i)
        list.push_back(Add("f" + std::to_string(i), "first"));
    for (int i = 0; i < Pairs; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "AA%04d_f%d", i + 1, i);
        list.push_back(Add(name, "later"));
    }
    const std::vector<PlanEntry> entries = EntriesOf(MakeCopyPlan(list, Request));
    for (int i = 0; i < Pairs; ++i) {
        EXPECT_EQ(entries[i].Status, PlanStatus::WouldDestroySource) << i;
        EXPECT_EQ(entries[i].SourceOf, static_cast<std::size_t>(Pairs + i)) << i;
        EXPECT_EQ(entries[Pairs + i].Status, PlanStatus::Ready) << i;
    }
}

// A long plan looks at its sources ahead on other threads, in runs and a window of them: each entry
// still gets what its own source is, past the window's end, where a selection leaves entries out
// and where a name the plan refuses asks nothing of its source.
TEST_F(CopyRun, ALongListsSourcesLookedAtAheadAreEachEntrysOwn)
{
    constexpr std::size_t Count = 2500;
    Request.Format.KetaNum = 4;
    std::vector<TData> entries;
    std::vector<bool> selection;
    for (std::size_t i = 0; i < Count; ++i) {
        const std::string name = "s" + std::to_string(i);
        if (i % 7 == 3)
            entries.emplace_back(Src, name, "AA");  // missing
        else if (i % 11 == 5) {
            Tmp.MakeDir("src/" + name);  // a folder
            entries.emplace_back(Src, name, "AA");
        } else if (i % 13 == 6)
            entries.emplace_back(Src, "a/" + name, "AA");  // no file name: refused before its source is looked at
        else
            entries.push_back(Add(name, std::string(i % 50, 'x')));
        selection.push_back(i % 5 != 4);
    }
    const EntryList list(entries);
    for (const std::vector<bool>* selected : std::vector<const std::vector<bool>*>{nullptr, &selection}) {
        Request.Selection = selected;
        const std::vector<PlanEntry> planned = EntriesOf(MakeCopyPlan(list, Request));
        std::size_t pos = 0;
        for (std::size_t i = 0; i < Count; ++i) {
            if (selected && !(*selected)[i])
                continue;
            ASSERT_LT(pos, planned.size());
            const PlanEntry& e = planned[pos++];
            ASSERT_EQ(e.Index, i);
            const PlanStatus expected = i % 7 == 3    ? PlanStatus::SourceMissing
                                        : i % 11 == 5 ? PlanStatus::NotRegular
                                        : i % 13 == 6 ? PlanStatus::NameNotAllowed
                                                      : PlanStatus::Ready;
            EXPECT_EQ(e.Status, expected) << i;
            if (expected == PlanStatus::Ready) {
                EXPECT_EQ(e.Size, i % 50) << i;
            }
        }
        EXPECT_EQ(pos, planned.size());
    }
}

// Pairs of entries whose names come out the same through their categories ("P" + 1000 + "|4000|"
// and "P1000|" + 4000 + "|"): each later one is the duplicate of its own earlier one.
TEST_F(CopyRun, EveryDuplicateOfALongListNamesItsFirst)
{
    constexpr std::size_t Pairs = 3000;
    constexpr std::int32_t First = 1000;  // every number four digits wide: no order warnings
    Request.Format = NamingFormat{.PreStr = "", .PstStr = "", .KetaNum = 0, .InitNum = First};
    Request.Probe = false;
    std::vector<TData> entries(2 * Pairs);
    for (std::size_t i = 0; i < Pairs; ++i) {
        const std::size_t j = Pairs + i;
        entries[i] = TData(Src, "|" + std::to_string(First + j) + "|", "P");
        entries[j] = TData(Src, "|", "P" + std::to_string(First + i) + "|");
    }
    const EntryList list(entries);
    const std::vector<PlanEntry> planned = EntriesOf(MakeCopyPlan(list, Request));
    for (std::size_t i = 0; i < Pairs; ++i) {
        ASSERT_EQ(planned[i].TargetName, planned[Pairs + i].TargetName);
        EXPECT_EQ(planned[i].Status, PlanStatus::Ready) << i;
        EXPECT_EQ(planned[Pairs + i].Status, PlanStatus::DuplicateTarget) << i;
        EXPECT_EQ(planned[Pairs + i].DuplicateOf, i);
    }
}

// The plan's entries, made again from the list when asked for, are the list's entries numbered and
// named by the request, and what the checks found of each agrees with those names.
void ExpectPlanOfTheList(const EntryList& list, const PlanRequest& request, const std::string& what)
{
    const CopyPlan plan = MakeCopyPlan(list, request);
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!request.Selection || (*request.Selection)[i])
            indices.push_back(i);
    }
    const std::vector<PlanEntry> entries = EntriesOf(plan);
    ASSERT_EQ(entries.size(), indices.size()) << what;
    EXPECT_EQ(plan.Info.OutputDir, OutputDirectory(request.OutDirText));
    EXPECT_EQ(plan.Info.Overwrite, !request.FailIfExists);
    EXPECT_EQ(plan.Info.Probed, request.Probe);

    const ListNumbering numbering(request.Format, list);
    std::uint64_t total = 0;
    std::uint64_t largestCopy = 0;
    std::uint64_t allCopies = 0;
    std::size_t toCopy = 0;
    std::map<PlanStatus, std::size_t> counts;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const PlanEntry& e = entries[k];
        const EntryView data = list[indices[k]];
        const std::string at = what + " " + std::to_string(k);
        EXPECT_EQ(e.Index, indices[k]) << at;
        EXPECT_EQ(e.Number, numbering.Number(e.Index)) << at;
        EXPECT_EQ(e.NumberText, NumberText(e.Number, request.Format.KetaNum)) << at;
        EXPECT_EQ(e.Category, data.Cate) << at;
        EXPECT_EQ(e.Source, std::string(data.Path) + std::string(data.Name)) << at;
        EXPECT_EQ(e.TargetName, TargetName(request.Format, data, e.NumberText)) << at;
        EXPECT_EQ(e.Target, plan.Info.OutputDir + e.TargetName) << at;
        EXPECT_EQ(e.Status, plan.Item(k).Status) << at;
        EXPECT_EQ(e.Size, plan.Item(k).Size) << at;

        // A duplicate names an earlier entry of the plan with its target name, and its text that
        // entry's number.
        if (e.Status == PlanStatus::DuplicateTarget) {
            const auto first = std::find_if(entries.begin(), entries.begin() + k,
                                            [&](const PlanEntry& o) { return o.Index == e.DuplicateOf; });
            ASSERT_NE(first, entries.begin() + k) << at;
            EXPECT_EQ(first->TargetName, e.TargetName) << at;
            EXPECT_NE(PlanStatusText(plan, e).find(first->NumberText), std::string::npos) << at;
        } else {
            EXPECT_EQ(e.DuplicateOf, 0u) << at;
        }
        // A copy that would destroy a source names the later entry that reads its target.
        if (e.Status == PlanStatus::WouldDestroySource) {
            const auto reader = std::find_if(entries.begin() + k + 1, entries.end(),
                                             [&](const PlanEntry& o) { return o.Index == e.SourceOf; });
            ASSERT_NE(reader, entries.end()) << at;
            EXPECT_EQ(reader->Source, e.Target) << at;
        } else {
            EXPECT_EQ(e.SourceOf, 0u) << at;
        }
        // The hints let the copy skip looks: they must never claim what the disk does not hold.
        if (e.Hints.SourceRegular) {
            EXPECT_TRUE(request.Probe && std::filesystem::is_regular_file(e.Source)) << at;
        }
        if (e.Hints.TargetFree) {
            EXPECT_TRUE(request.Probe && !Exists(e.Target)) << at;
            EXPECT_NE(e.Status, PlanStatus::DuplicateTarget) << at;
        }
        EXPECT_FALSE(PlanStatusText(plan, e).empty()) << at;

        total += e.Size;
        ++counts[e.Status];
        if (WillBeCopied(plan.Info, e)) {
            ++toCopy;
            const std::uint64_t room = platform::RoundUpToBlock(e.Size, plan.Info.Space.BlockSize);
            largestCopy = std::max(largestCopy, room);
            allCopies += room;
        }
    }
    EXPECT_EQ(plan.TotalBytes(), total) << what;
    EXPECT_EQ(CountToBeCopied(plan), toCopy) << what;
    for (const auto& [status, n] : counts)
        EXPECT_EQ(plan.Count(status), n) << what << " " << PlanStatusKey(status);
    // The peak lies between the largest copy and all copies together; unprobed, nothing is known.
    if (request.Probe) {
        EXPECT_GE(plan.Info.BytesToWrite, largestCopy) << what;
        EXPECT_LE(plan.Info.BytesToWrite, allCopies) << what;
    } else {
        EXPECT_EQ(plan.Info.BytesToWrite, 0u) << what;
    }
}

std::set<PlanStatus> StatusesOf(const CopyPlan& plan)
{
    std::set<PlanStatus> statuses;
    for (const PlanEntry& e : EntriesOf(plan))
        statuses.insert(e.Status);
    return statuses;
}

TEST_F(CopyRun, EveryEntryIsMadeAgainFromTheListAsPlanned)
{
    mkdir((Src + "folder").c_str(), 0755);
    WriteFile(Out + "AA998_old.txt", std::string(5000, 'o'));
    mkdir((Out + "AA1004_x.txt").c_str(), 0755);
    // Numbers from 998 with three digits: those past 999 break the order. Entries 1 and 5 both
    // make P999_1003_y.txt, the second through its category (the first not at 0, so that a link
    // read wrongly cannot pass for it).
    Request.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 3, .InitNum = 998};
    const EntryList list{Add("old.txt", "o"),      Add("1003_y.txt", "n", "P"), TData(Src, "gone.txt", "AA"),
                                  TData(Src, "folder", "AA"),     Add("bad.txt", "b", "A/"), Add("y.txt", "again", "P999_"),
                                  Add("x.txt", "x"),              Add("z.txt", "z")};
    const std::vector<bool> selection{false, true, true, true, false, true, true, true};
    for (bool guard : {true, false}) {
        for (bool probe : {true, false}) {
            for (const std::vector<bool>* selected : {static_cast<const std::vector<bool>*>(nullptr), &selection}) {
                for (bool perCategory : {false, true}) {
                    Request.FailIfExists = guard;
                    Request.Probe = probe;
                    Request.Selection = selected;
                    Request.Format.PerCategory = perCategory;
                    ExpectPlanOfTheList(list, Request,
                                    std::string(guard ? "guarded" : "open") + (probe ? " probed" : "") +
                                        (selected ? " selected" : "") + (perCategory ? " per category" : ""));
                }
            }
        }
    }
    Request.Format.PerCategory = false;
    Request.FailIfExists = true;
    Request.Probe = true;
    Request.Selection = nullptr;
    EXPECT_EQ(StatusesOf(MakeCopyPlan(list, Request)),
              (std::set<PlanStatus>{PlanStatus::Ready, PlanStatus::TargetExists, PlanStatus::SourceMissing,
                                    PlanStatus::NotRegular, PlanStatus::NameNotAllowed, PlanStatus::DuplicateTarget,
                                    PlanStatus::TargetIsFolder, PlanStatus::OrderWarning}));

    // With the guard off in the source folder: a copy that would replace a later entry's source.
    Request = PlanRequest{};
    Request.OutDirText = Src;
    Request.FailIfExists = false;
    const EntryList inPlace{Add("x.txt", "x"), Add("AA001_x.txt", "the user's own"), Add("w.txt", "w")};
    ExpectPlanOfTheList(inPlace, Request, "in place");
    EXPECT_EQ(StatusesOf(MakeCopyPlan(inPlace, Request)),
              (std::set<PlanStatus>{PlanStatus::WouldDestroySource, PlanStatus::Ready}));
}

TEST_F(CopyRun, PerCategoryNumbersReachTheCopies)
{
    Request.Format.PerCategory = true;
    const EntryList list{Add("a", "1"), Add("b", "2", "BA"), Add("c", "3"), Add("d", "4", "BA")};
    const std::vector<bool> selection{false, true, true, true};
    Request.Selection = &selection;
    const RunResult run = ExecutePlan(MakeCopyPlan(list, Request));
    EXPECT_EQ(run.Copied, 3u);
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA002_c", "BA001_b", "BA002_d"}));
    EXPECT_EQ(ReadFile(Out + "BA002_d"), "4");
}

// Runs that keep their journals in a state folder of the test's own.
class JournaledRun : public CopyRun {
protected:
    OwnStateFolder State{Tmp / "state"};

    // The run that journal is.
    RunRecord RunOf(const std::string& journal)
    {
        for (RunRecord& run : KnownRuns()) {
            if (run.JournalPath == journal)
                return run;
        }
        ADD_FAILURE() << "no run journaled in " << journal;
        return {};
    }
};

// The playlist lists the copies the run made, in list order, by names relative to the folder;
// an entry not copied is not in it, and the guard keeps a playlist that is there.
TEST_F(JournaledRun, ThePlaylistListsTheCopiesMadeInListOrder)
{
    const EntryList list{Add("z.mp3", "z"), TData(Src, "gone.mp3", "AA"), Add("a.mp3", "a", "BA"),
                                  Add("m.mp3", "m")};
    Request.PlaylistName = DefaultPlaylistName("/lists/旅行.lst");
    ASSERT_EQ(Request.PlaylistName, "旅行.m3u8");
    const RunResult run = ExecutePlan(MakeCopyPlan(list, Request));
    EXPECT_EQ(run.PlaylistError, "");
    const std::string bytes = ReadFile(Out + "旅行.m3u8");
    const PlaylistEntries read = ParsePlaylist(bytes, PlaylistKind::M3u, Out, true);
    EXPECT_EQ(read.Paths, (std::vector<std::string>{Out + "AA001_z.mp3", Out + "BA003_a.mp3", Out + "AA004_m.mp3"}));
    EXPECT_TRUE(read.Missing.empty());
    EXPECT_EQ(bytes.find(Out), std::string::npos) << "the names are relative: " << bytes;

    WriteFile(Out + "own.m3u8", "the user's own");
    Request.PlaylistName = "own.m3u8";
    const EntryList more{TData(), Add("new.mp3", "n")};
    const RunResult second = ExecutePlan(MakeCopyPlan(more, Request));
    EXPECT_EQ(second.Copied, 1u);
    EXPECT_NE(second.PlaylistError.find("own.m3u8"), std::string::npos) << second.PlaylistError;
    EXPECT_EQ(ReadFile(Out + "own.m3u8"), "the user's own");

    // Nothing copied, nothing to list: no playlist and no error; and no journal, so that an undo
    // takes back the run before it.
    Request.PlaylistName = "empty.m3u8";
    const std::size_t runs = KnownRuns().size();
    const RunResult none = ExecutePlan(MakeCopyPlan({TData(Src, "gone.mp3", "AA")}, Request));
    EXPECT_EQ(none.PlaylistError, "");
    EXPECT_FALSE(Exists(Out + "empty.m3u8"));
    EXPECT_EQ(none.JournalPath, "");
    EXPECT_EQ(KnownRuns().size(), runs);

    // With the guard off a playlist of that name is replaced, whole.
    Request.FailIfExists = false;
    Request.PlaylistName = "own.m3u8";
    EXPECT_EQ(ExecutePlan(MakeCopyPlan(more, Request)).PlaylistError, "");
    EXPECT_EQ(ReadFile(Out + "own.m3u8"), "#EXTM3U\nAA002_new.mp3\n");

    // A playlist named as one of the run's copies is refused, the guard off or on: the copy stays.
    const EntryList two{Add("a.mp3", "a"), Add("b.mp3", "b")};
    for (const bool guard : {false, true}) {
        Request.FailIfExists = guard;
        Request.PlaylistName = "AA002_b.mp3";
        const CopyPlan plan = MakeCopyPlan(two, Request);
        EXPECT_EQ(plan.Info.PlaylistClash, "AA002_b.mp3");
        const RunResult clash = ExecutePlan(plan);
        EXPECT_NE(clash.PlaylistError.find("と同じ名前です"), std::string::npos) << clash.PlaylistError;
        EXPECT_EQ(ReadFile(Out + "AA002_b.mp3"), "b");
        std::remove((Out + "AA001_a.mp3").c_str());
        std::remove((Out + "AA002_b.mp3").c_str());
    }
}

// Each copy is journaled as it is made; undo removes those still as the run left them and names
// the one changed since; a copy that replaced a file is left, and the question says why.
TEST_F(JournaledRun, ARunIsUndoneThroughItsJournal)
{
    const EntryList list{Add("a", "1"), Add("b", "2"), Add("c", "3")};
    Request.PlaylistName = "list.m3u8";
    const RunResult run = ExecutePlan(MakeCopyPlan(list, Request));
    ASSERT_EQ(run.Copied, 3u);
    ASSERT_FALSE(run.JournalPath.empty());
    const RunRecord record = RunOf(run.JournalPath);
    EXPECT_TRUE(record.Finished);
    EXPECT_EQ(record.OutputDir, Out);
    ASSERT_EQ(record.Entries.size(), 4u) << "three copies and the playlist";
    EXPECT_EQ(record.Entries[1].Target, Out + "AA002_b");
    EXPECT_NE(UndoConfirmText(record).find("4 件"), std::string::npos) << UndoConfirmText(record);
    EXPECT_EQ(UndoConfirmText(record).find("元に戻せません"), std::string::npos);

    WriteFile(Out + "AA002_b", "changed afterwards");
    const UndoResult undone = UndoRun(record, false);
    EXPECT_EQ(undone.Removed.size(), 3u);
    EXPECT_EQ(undone.Changed, std::vector<std::string>{Out + "AA002_b"});
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA002_b"});
    const std::string text = UndoResultText(undone);
    EXPECT_NE(text.find("3 件のファイルを削除しました"), std::string::npos) << text;
    EXPECT_NE(text.find(Out + "AA002_b (コピーの後で変更された"), std::string::npos) << text;

    // With the guard off the run replaces the user's file: undo leaves it and cannot bring it back.
    WriteFile(Out + "AA001_a", "the user's own");
    Request.FailIfExists = false;
    Request.PlaylistName.clear();
    const RunResult replacing = ExecutePlan(MakeCopyPlan(list, Request));
    ASSERT_EQ(replacing.Copied, 3u);
    const RunRecord second = RunOf(replacing.JournalPath);
    ASSERT_EQ(second.Entries.size(), 3u);
    EXPECT_TRUE(second.Entries[0].Replaced);
    EXPECT_TRUE(second.Entries[1].Replaced) << "AA002_b was there, changed";
    EXPECT_FALSE(second.Entries[2].Replaced);
    EXPECT_NE(UndoConfirmText(second).find("元に戻せません"), std::string::npos) << UndoConfirmText(second);
    const UndoResult partly = UndoRun(second, false);
    EXPECT_EQ(partly.Removed, std::vector<std::string>{Out + "AA003_c"});
    EXPECT_EQ(partly.Replaced, (std::vector<std::string>{Out + "AA001_a", Out + "AA002_b"}));
    EXPECT_NE(UndoResultText(partly).find(Out + "AA001_a (既にあったファイルを上書きした"), std::string::npos);
}

// A run killed after its second copy: the journal holds what it made so far, and undo takes it back.
TEST_F(JournaledRun, AKilledRunIsUndoneToo)
{
    const EntryList list{Add("a", "1"), Add("b", "2"), Add("c", "3")};
    const CopyPlan plan = MakeCopyPlan(list, Request);
    const int code = InChild([&] {
        RunCallbacks callbacks;
        callbacks.OnResult = [](const PlanEntry& e, const EntryResult&) {
            if (e.Index == 1)
                kill(getpid(), SIGKILL);  // nothing of the run's own gets to run after this
        };
        ExecutePlan(plan, callbacks);
        return 0;
    });
    ASSERT_EQ(code, 128 + SIGKILL);
    ASSERT_EQ(Listing(Out), (std::vector<std::string>{"AA001_a", "AA002_b"}));
    const std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].Finished);
    ASSERT_EQ(runs[0].Entries.size(), 2u);
    for (const JournalEntry& e : runs[0].Entries) {  // each copy as it is on disk
        struct stat st;
        ASSERT_EQ(lstat(e.Target.c_str(), &st), 0) << e.Target;
        EXPECT_EQ((std::vector<std::uint64_t>{e.Made.Id.Dev, e.Made.Id.Ino, e.Made.Size}),
                  (std::vector<std::uint64_t>{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                              static_cast<std::uint64_t>(st.st_size)}));
        EXPECT_EQ(e.Made.MtimeNs, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        EXPECT_EQ(e.Made.CtimeNs, static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);
        EXPECT_EQ(e.Made.Kind, platform::HashKind::Whole);
    }
    EXPECT_NE(UndoConfirmText(runs[0]).find("最後まで終わっていません"), std::string::npos);
    const UndoResult undone = UndoRun(runs[0], false);
    EXPECT_EQ(undone.Removed, (std::vector<std::string>{Out + "AA001_a", Out + "AA002_b"}));
    EXPECT_TRUE(Listing(Out).empty());
}

TEST(ResultTexts, EveryFailureHasAJapaneseReasonAndAKey)
{
    using S = CopyStatus;
    std::set<std::string> texts;
    std::set<std::string_view> keys;
    const S failures[] = {S::TargetExists,     S::TargetIsFolder, S::SourceMissing,    S::NotRegular,
                          S::SourceUnreadable, S::NoPermission,   S::ReadOnlyMedium,   S::DiskFull,
                          S::FileTooLarge,     S::NameNotAllowed, S::NameNotAllowedOnMedium,
                          S::NotSupported,     S::TargetDirMissing, S::WouldDestroySource, S::Other};
    for (S s : failures) {
        EntryResult r;
        r.Status = s;
        r.Error = EIO;
        texts.insert(ResultText(r));
        keys.insert(ResultKey(s));
        EXPECT_NE(ResultKey(s), "copied");
    }
    // Each reason its own words and its own key: a file system's refusal is not "access denied".
    EXPECT_EQ(texts.size(), std::size(failures));
    EXPECT_EQ(keys.size(), std::size(failures));
    EXPECT_FALSE(texts.count(""));
    EntryResult ok;
    ok.Status = S::Copied;
    EXPECT_EQ(ResultText(ok), "");
    EXPECT_EQ(ResultKey(S::TargetExists), "exists");
    EXPECT_EQ(PlanStatusKey(PlanStatus::DuplicateTarget), "duplicate-target");
}

}  // namespace
