#include "CopyFixtures.h"
#include "core/RunJournal.h"
#include "platform/FileCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace sortena;
using namespace sortena::testing;

namespace {

// Journals go into a state folder of the test's own.
class Journals : public ::testing::Test {
protected:
    void SetUp() override { Out = Tmp.MakeDir("out"); }

    TempDir Tmp;
    OwnStateFolder State{Tmp / "state"};
    std::string Out;
};

TEST_F(Journals, UndoRemovesExactlyTheCopiesThatAreAsTheRunLeftThem)
{
    for (const char* name : {"AA001_a", "AA002_b", "AA003_c", "AA004_d", "AA005_e"})
        WriteFile(Out + name, std::string("copy of ") + name);
    {
        RunJournal journal(Out);
        ASSERT_TRUE(journal.Active());
        journal.Note(Out + "AA001_a", false);
        journal.Note(Out + "AA002_b", false);
        journal.Note(Out + "AA003_c", false);
        journal.Note(Out + "AA004_d", true);  // it replaced a file the user had
        journal.Note(Out + "AA005_e", false);
        journal.Finish();
    }
    WriteFile(Out + "AA002_b", "changed by the user afterwards, and longer");
    std::remove((Out + "AA003_c").c_str());
    std::remove((Out + "AA005_e").c_str());
    WriteFile(Out + "AA005_e", "another program's file of that name");

    std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].OutputDir, Out);
    EXPECT_TRUE(runs[0].Finished);
    ASSERT_EQ(runs[0].Entries.size(), 5u);

    const UndoResult preview = UndoRun(runs[0], true);
    EXPECT_EQ(preview.Removed, std::vector<std::string>{Out + "AA001_a"});
    EXPECT_TRUE(Exists(Out + "AA001_a"));
    EXPECT_EQ(KnownRuns().size(), 1u) << "a dry run forgets nothing";

    const UndoResult undone = UndoRun(runs[0], false);
    EXPECT_EQ(undone.Removed, std::vector<std::string>{Out + "AA001_a"});
    EXPECT_EQ(undone.Changed, (std::vector<std::string>{Out + "AA002_b", Out + "AA005_e"}));
    EXPECT_EQ(undone.Gone, std::vector<std::string>{Out + "AA003_c"});
    EXPECT_EQ(undone.Replaced, std::vector<std::string>{Out + "AA004_d"});
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA002_b", "AA004_d", "AA005_e"}));
    EXPECT_TRUE(KnownRuns().empty()) << "an undone run is forgotten";
}

// Undo knows a copy by what it holds: each way a user can put another file in its place, even one
// that looks the same to stat, leaves it; so do a record outside the run's folder, a journal of an
// older version, and a folder that became a link since (which refuses the whole undo).
TEST_F(Journals, UndoRemovesOnlyWhatIsProvablyTheRunsCopy)
{
    const struct timespec copyTime[2] = {{1600000000, 0}, {1600000000, 123456789}};
    const std::string outside = Tmp.MakeDir("elsewhere") + "AA009_i";
    WriteFile(outside, "a file of the user's elsewhere");
    const char* names[] = {"AA001_a", "AA002_b", "AA003_c", "AA004_d", "AA005_e"};
    for (const char* name : names) {
        WriteFile(Out + name, std::string("copy of ") + name);
        ASSERT_EQ(utimensat(AT_FDCWD, (Out + name).c_str(), copyTime, 0), 0);
    }
    {
        RunJournal journal(Out);
        for (const char* name : names)
            journal.Note(Out + name, false);
        journal.Note(outside, false);  // as a crafted journal would name it
        journal.Finish();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the status-change clock moves on
    // Rewritten in place, same size, its time put back.
    WriteFile(Out + "AA002_b", "COPY OF AA002_b");
    ASSERT_EQ(utimensat(AT_FDCWD, (Out + "AA002_b").c_str(), copyTime, 0), 0);
    // Removed and made anew (the inode may well be reused), same size and time.
    std::remove((Out + "AA003_c").c_str());
    WriteFile(Out + "AA003_c", "copy of AA003_C");
    ASSERT_EQ(utimensat(AT_FDCWD, (Out + "AA003_c").c_str(), copyTime, 0), 0);
    // Only its time touched and put back: the same bytes, yet not the file as the run left it.
    ASSERT_EQ(utimensat(AT_FDCWD, (Out + "AA004_d").c_str(), copyTime, 0), 0);

    std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    const UndoResult undone = UndoRun(runs[0], false);
    EXPECT_EQ(undone.Removed, (std::vector<std::string>{Out + "AA001_a", Out + "AA005_e"}));
    EXPECT_EQ(undone.Changed, (std::vector<std::string>{Out + "AA002_b", Out + "AA003_c", Out + "AA004_d"}));
    EXPECT_EQ(undone.Outside, std::vector<std::string>{outside});
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA002_b", "AA003_c", "AA004_d"}));
    EXPECT_TRUE(Exists(outside));
    const std::string text = UndoResultText(undone);
    EXPECT_NE(text.find(outside + " (コピーした出力先フォルダの外にあります)"), std::string::npos) << text;

    // The folder moved away and a link to another with the same names put in its place.
    const std::string backups = Tmp.MakeDir("backups");
    WriteFile(Out + "AA006_f", "copy of AA006_f");
    {
        RunJournal journal(Out);
        journal.Note(Out + "AA006_f", false);
        journal.Finish();
    }
    ASSERT_EQ(std::rename((Out + "AA006_f").c_str(), (backups + "AA006_f").c_str()), 0);
    const std::string outDir = Out.substr(0, Out.size() - 1);
    ASSERT_EQ(std::rename(outDir.c_str(), (Tmp / "moved").c_str()), 0);
    ASSERT_EQ(symlink(backups.c_str(), outDir.c_str()), 0);
    runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    const UndoResult linked = UndoRun(runs[0], false);
    EXPECT_EQ(linked.LinkedFolder, Out);
    EXPECT_TRUE(linked.Removed.empty());
    EXPECT_TRUE(Exists(backups + "AA006_f"));
    EXPECT_NE(UndoResultText(linked).find("シンボリックリンクに置き換わっています"), std::string::npos);
    EXPECT_EQ(KnownRuns().size(), 1u) << "a refused undo keeps its journal";
    ASSERT_EQ(unlink(outDir.c_str()), 0);
    ASSERT_EQ(std::rename((Tmp / "moved").c_str(), outDir.c_str()), 0);
}

// A journal of the first version recorded too little to prove a copy the run's: it is read and
// listed, and its undo removes nothing, naming each file.
TEST_F(Journals, AnOlderJournalIsReadAndItsUndoRemovesNothing)
{
    WriteFile(Out + "AA001_a", "copy of a");
    struct stat st;
    ASSERT_EQ(lstat((Out + "AA001_a").c_str(), &st), 0);
    const std::string target = Out + "AA001_a";
    ASSERT_TRUE(std::filesystem::create_directories(Tmp / "state/sortena/runs"));
    WriteFile(Tmp / "state/sortena/runs/run-00000000001600000000-1.journal",
              "sortena run 1\noutput " + std::to_string(Out.size()) + "\n" + Out + "\nstarted 1600000000000000000\n" +
                  "copy " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 9 " +
                  std::to_string(static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) +
                  " 0 " + std::to_string(target.size()) + "\n" + target + "\nfinished\n");
    const std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].Entries.size(), 1u);
    const UndoResult undone = UndoRun(runs[0], false);
    EXPECT_TRUE(undone.Removed.empty());
    EXPECT_EQ(undone.Unproven, std::vector<std::string>{target});
    EXPECT_TRUE(Exists(target));
    EXPECT_NE(UndoResultText(undone).find("古い形式の記録"), std::string::npos);
}

// While a run still makes copies, its journal is locked: undo refuses it and touches nothing; once
// the run has ended, the same undo takes it back.
TEST_F(Journals, UndoRefusesARunThatIsStillGoing)
{
    WriteFile(Out + "AA001_a", "copy of a");
    RunJournal journal(Out);
    ASSERT_TRUE(journal.Active());
    journal.Note(Out + "AA001_a", false);

    std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].Running);
    const UndoResult refused = UndoRun(runs[0], false);
    EXPECT_TRUE(refused.Running);
    EXPECT_TRUE(refused.Removed.empty());
    EXPECT_TRUE(Exists(Out + "AA001_a"));
    EXPECT_NE(UndoResultText(refused).find("実行中のコピーは取り消せません"), std::string::npos);
    EXPECT_EQ(KnownRuns().size(), 1u) << "the journal of a refused undo stays";

    journal.Finish();
    runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].Running);
    EXPECT_EQ(UndoRun(runs[0], false).Removed, std::vector<std::string>{Out + "AA001_a"});
    EXPECT_FALSE(Exists(Out + "AA001_a"));
}

// A run killed part-way leaves a journal without its end; its copies come back all the same. Its
// records are in the file without a further record or the end, mapped or written as it goes.
class KilledRunJournal : public Journals, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledRunJournal, IsUndoneAsFarAsItWentAndTheNewestComesFirst)
{
    WriteFile(Out + "first", "1");
    WriteFile(Out + "second", "2");
    const int code = InChild([&] {
        RunJournal journal(Out, GetParam());
        journal.Note(Out + "first", false);
        for (int i = 0; i < 10000; ++i) {
            const std::vector<RunRecord> runs = KnownRuns();
            if (!runs.empty() && runs[0].Entries.size() == 1) {
                kill(getpid(), SIGKILL);  // no Finish, no destructor
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 1;  // the record never reached the file
    });
    ASSERT_EQ(code, 128 + SIGKILL);
    {
        RunJournal later(Out, GetParam());
        later.Note(Out + "second", false);
        later.Finish();
    }
    std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].Finished);
    EXPECT_EQ(runs[0].Entries.at(0).Target, Out + "second");
    EXPECT_FALSE(runs[1].Finished);
    EXPECT_EQ(UndoRun(runs[1], false).Removed, std::vector<std::string>{Out + "first"});
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"second"});
}

INSTANTIATE_TEST_SUITE_P(Ways, KilledRunJournal, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mapped" : "Written"; });

// What a crash can leave: the last record cut anywhere, with the zeros of the room not yet written
// after it or without; a record with a hole where it was written out of order. The records before
// it count, the cut one does not.
TEST_F(Journals, AJournalCutShortReadsAsFarAsItIsWhole)
{
    WriteFile(Out + "first", "1");
    WriteFile(Out + "second", "2");
    std::string path;
    {
        RunJournal journal(Out);
        journal.Note(Out + "first", false);
        journal.Note(Out + "second", true);
        path = journal.Path();
    }
    std::string whole = ReadFile(path);
    // A closed journal may keep its unused room: zeros only, after the last record.
    const std::size_t end = whole.find('\0');
    if (end != std::string::npos) {
        EXPECT_EQ(whole.find_first_not_of('\0', end), std::string::npos);
        whole.resize(end);
    }
    const std::size_t last = whole.rfind("copy ");
    ASSERT_NE(last, std::string::npos);
    ASSERT_EQ(whole.back(), '\n');

    auto read = [&](const std::string& text) {
        WriteFile(path, text);
        std::vector<RunRecord> runs = KnownRuns();
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? RunRecord{} : runs[0];
    };
    for (std::size_t cut = last; cut <= whole.size(); ++cut) {
        for (std::size_t zeros : {0, 1, 4096}) {
            const RunRecord run = read(whole.substr(0, cut) + std::string(zeros, '\0'));
            const std::size_t expected = cut == whole.size() ? 2 : 1;
            ASSERT_EQ(run.Entries.size(), expected) << "cut at " << cut - last << ", " << zeros << " zeros";
            EXPECT_EQ(run.Entries[0].Target, Out + "first");
            EXPECT_FALSE(run.Finished);
        }
    }

    std::string holed = whole;
    holed[whole.size() - 3] = '\0';  // in the name, with its length and its line end there
    EXPECT_EQ(read(holed).Entries.size(), 1u);

    const RunRecord ended = read(whole + "finished\n" + std::string(100, '\0'));
    EXPECT_TRUE(ended.Finished) << "killed after its end was written, before the room was given back";
    EXPECT_EQ(ended.Entries.size(), 2u);
    EXPECT_TRUE(ended.Entries[1].Replaced);
    EXPECT_FALSE(read(whole + "finish").Finished);
}

// A copy that told what it made is recorded as it told, with no look at the path (which may since
// show another file); one that could not tell is looked at.
TEST_F(Journals, RecordsTheCopyAsTheCopyToldIt)
{
    WriteFile(Out + "told", "12345");
    WriteFile(Out + "untold", "123");
    struct stat untold;
    ASSERT_EQ(lstat((Out + "untold").c_str(), &untold), 0);
    platform::MadeFile made;
    made.Id = {7, 11};
    made.Size = 13;
    made.MtimeNs = 1234567890123456789;
    made.Known = true;
    {
        RunJournal journal(Out);
        journal.Note(Out + "told", false, made);
        journal.Note(Out + "untold", false, platform::MadeFile{});
        journal.Finish();
    }
    const std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].Entries.size(), 2u);
    const JournalEntry& t = runs[0].Entries[0];
    EXPECT_EQ(t.Target, Out + "told");
    EXPECT_EQ((std::vector<std::uint64_t>{t.Made.Id.Dev, t.Made.Id.Ino, t.Made.Size}), (std::vector<std::uint64_t>{7, 11, 13}));
    EXPECT_EQ(t.Made.MtimeNs, made.MtimeNs);
    const JournalEntry& u = runs[0].Entries[1];
    EXPECT_EQ((std::vector<std::uint64_t>{u.Made.Id.Dev, u.Made.Id.Ino, u.Made.Size}),
              (std::vector<std::uint64_t>{static_cast<std::uint64_t>(untold.st_dev), static_cast<std::uint64_t>(untold.st_ino), 3}));
    EXPECT_EQ(u.Made.MtimeNs, static_cast<std::int64_t>(untold.st_mtim.tv_sec) * 1000000000 + untold.st_mtim.tv_nsec);
}

// A long run's journal outgrows the room mapped at the start (a megabyte) twice over, and reads whole.
TEST_F(Journals, AJournalGrowsBeyondItsFirstRoom)
{
    const std::string name = Out + std::string(200, 'n');
    const std::uint64_t notes = 12000;  // some 3 MB of records
    {
        RunJournal journal(Out);
        for (std::uint64_t i = 0; i < notes; ++i)
            journal.Note(name + std::to_string(i), false, platform::MadeFile{{1, i + 1}, 1, 1, 1, 1, platform::HashKind::Whole, true});
        journal.Finish();
    }
    const std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].Finished);
    ASSERT_EQ(runs[0].Entries.size(), notes);
    EXPECT_EQ(runs[0].Entries.back().Made.Id.Ino, notes);
    EXPECT_EQ(runs[0].Entries.back().Target, name + std::to_string(notes - 1));
}

// The last KeptRuns runs are always there; older ones go a few at a time, never more than the
// slack of them at once.
TEST_F(Journals, OnlyTheLastRunsAreKept)
{
    std::vector<std::string> made;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < KeptRuns + 2 * KeptRunsSlack; ++i) {
        {
            RunJournal journal(Out);
            journal.Finish();
            made.push_back(journal.Path());
        }
        std::vector<std::string> paths;
        for (const RunRecord& r : KnownRuns())
            paths.push_back(r.JournalPath);
        std::sort(paths.begin(), paths.end());
        kept = paths.size();
        ASSERT_GE(kept, std::min(made.size(), KeptRuns)) << i;
        ASSERT_LT(kept, KeptRuns + KeptRunsSlack) << i;
        // What is kept is the newest runs, in one piece.
        EXPECT_EQ(paths, std::vector<std::string>(made.end() - static_cast<std::ptrdiff_t>(kept), made.end())) << i;
    }
    EXPECT_LT(kept, made.size()) << "the oldest went";
}

// A folder filled long ago keeps its newest run while runs into another folder push the rest out:
// an update of it knows its copies by that journal.
TEST_F(Journals, TheNewestRunOfEachFolderStaysWhileOthersCanGo)
{
    const std::string stick = Tmp.MakeDir("stick");
    std::string older;
    std::string newest;
    for (std::string* path : {&older, &newest}) {
        RunJournal journal(stick);
        journal.Finish();
        *path = journal.Path();
    }
    for (std::size_t i = 0; i < KeptRuns + 2 * KeptRunsSlack; ++i) {
        RunJournal journal(Out);
        journal.Finish();
    }
    std::vector<std::string> paths;
    for (const RunRecord& r : KnownRuns())
        paths.push_back(r.JournalPath);
    EXPECT_LT(paths.size(), KeptRuns + KeptRunsSlack);
    EXPECT_NE(std::find(paths.begin(), paths.end(), newest), paths.end()) << "the stick's newest run stays";
    EXPECT_EQ(std::find(paths.begin(), paths.end(), older), paths.end()) << "its older run went";
}

}  // namespace
