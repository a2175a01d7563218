#include "CopyFixtures.h"
#include "core/RunJournal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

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

// A run killed part-way leaves a journal without its end; its copies come back all the same.
TEST_F(Journals, AKilledRunCanBeUndoneAndTheNewestComesFirst)
{
    WriteFile(Out + "first", "1");
    WriteFile(Out + "second", "2");
    const int code = InChild([&] {
        RunJournal journal(Out);
        journal.Note(Out + "first", false);
        _exit(9);  // no Finish: as a run killed by a signal
        return 0;
    });
    ASSERT_EQ(code, 9);
    {
        RunJournal later(Out);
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

TEST_F(Journals, OnlyTheLastRunsAreKept)
{
    for (std::size_t i = 0; i < KeptRuns + 5; ++i) {
        RunJournal journal(Out);
        journal.Finish();
    }
    EXPECT_EQ(KnownRuns().size(), KeptRuns);
}

}  // namespace
