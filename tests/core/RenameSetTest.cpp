/*
 * Runs sets of renames in real folders and checks where each file's content ended up, which works
 * because MakeFiles writes into a file the name it first had. RenameAll calls its callback before
 * each change, and the tests use that to look at the state in between, to make a file appear, or
 * to kill the process. What a killed run leaves is completed by FinishRenames from the journal,
 * which is also fed journals written by hand.
 */
#include "CopyFixtures.h"
#include "RenameFixtures.h"
#include "platform/FileHandle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace sortena;
using namespace sortena::platform;
using namespace sortena::testing;

namespace {

std::vector<RenameOutcome> Outcomes(const std::vector<RenameResult>& results)
{
    std::vector<RenameOutcome> o;
    for (const RenameResult& r : results)
        o.push_back(r.Outcome);
    return o;
}

// Dir ends in a slash, so tests append a name to it directly.
class Renames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = Tmp.MakeDir("out");
        DirFd = FileHandle(open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    TempDir Tmp;
    std::string Dir;
    FileHandle DirFd;
};

TEST_F(Renames, SwapsCyclesAndChainsEndUnderTheirNewNamesAndNothingOfOursIsLeft)
{
    MakeFiles(Dir, EveryShapeFiles);
    // Guards the check of allHeld, which would pass without proof if no temporary had ever been
    // seen.
    bool sawTemporary = false;
    bool allHeld = true;
    const auto results = RenameAll(DirFd.Get(), EveryShape, [&] {
        for (const std::string& t : NamesIn(DirFd.Get(), IsTemporaryName)) {
            sawTemporary = true;
            const int fd = OpenUnheld(DirFd.Get(), t);
            if (fd >= 0) {
                allHeld = false;
                close(fd);
            }
        }
    });
    EXPECT_EQ(Outcomes(results), std::vector<RenameOutcome>(EveryShape.size(), RenameOutcome::Done));
    EXPECT_EQ(AllRenamed(ReadFolder(Dir), EveryShapeFiles, EveryShape), "");
    EXPECT_TRUE(sawTemporary);
    EXPECT_TRUE(allHeld) << "a clean-up could have taken a file under our name for a leftover";
}

TEST_F(Renames, KilledAtAnyStepEveryFileIsThereOnceAndTheNextFinishCompletesTheSet)
{
    const int steps = [&] {
        const std::string scratch = Tmp.MakeDir("count");
        MakeFiles(scratch, EveryShapeFiles);
        return StepsOf(scratch, EveryShape);
    }();
    ASSERT_GT(steps, 20);
    // Step 0 dies before the first change; at step == steps the child would run to its end and
    // KilledAtStep would return false. Each step gets its own folder, so nothing left by one kill
    // can affect the next.
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        const std::string dir = Tmp.MakeDir("kill" + std::to_string(step));
        MakeFiles(dir, EveryShapeFiles);
        ASSERT_TRUE(KilledAtStep(dir, EveryShape, step));
        EXPECT_EQ(EachFileOnce(ReadFolder(dir), EveryShapeFiles, EveryShape), "");
        Finish(dir);
        // Before its plan is in the journal nothing is moved, and nothing is left to finish.
        if (step < 2)
            EXPECT_EQ(AllRenamed(ReadFolder(dir), EveryShapeFiles, {}), "");
        else
            EXPECT_EQ(AllRenamed(ReadFolder(dir), EveryShapeFiles, EveryShape), "");
        EXPECT_EQ(Finish(dir), 0u);
    }
}

TEST_F(Renames, ANewNameTakenByAFileOutsideTheSetFailsItAndTheChainBehindIt)
{
    MakeFiles(Dir, {"a", "b", "p"});
    WriteFile(Dir + "c", "the user's");
    // "c" is taken, so "b" cannot leave its name, and so "a" cannot have it; "p" to "q" depends on
    // neither and goes through.
    const std::vector<RenameRequest> requests = {{"a", "b"}, {"b", "c"}, {"p", "q"}};
    const auto results = RenameAll(DirFd.Get(), requests);
    EXPECT_EQ(Outcomes(results), (std::vector{RenameOutcome::Failed, RenameOutcome::Failed, RenameOutcome::Done}));
    EXPECT_EQ(results[1].Error, EEXIST);
    EXPECT_EQ(ReadFile(Dir + "c"), "the user's");
    EXPECT_EQ(ReadFile(Dir + "a"), ContentOf("a"));
    EXPECT_EQ(ReadFile(Dir + "b"), ContentOf("b"));
    EXPECT_EQ(ReadFile(Dir + "q"), ContentOf("p"));
    EXPECT_EQ(Listing(Dir), (std::vector<std::string>{"a", "b", "c", "q"}));
}

TEST_F(Renames, AFileThatAppearsUnderANewNameMeanwhileIsNeverReplaced)
{
    MakeFiles(Dir, EveryShapeFiles);
    bool made = false;
    // "13" is free when the call begins and appears at the first step, so a look taken before that
    // is not enough. It is written only once, since writing it again at later steps would hide
    // that a rename had replaced it.
    const auto results = RenameAll(DirFd.Get(), EveryShape, [&] {
        if (!made)
            WriteFile(Dir + "13", "appeared");
        made = true;
    });
    EXPECT_EQ(results.back().Outcome, RenameOutcome::Failed);
    EXPECT_EQ(results.back().Error, EEXIST);
    EXPECT_EQ(ReadFile(Dir + "13"), "appeared");
    EXPECT_EQ(ReadFile(Dir + "12"), ContentOf("12"));
    EXPECT_TRUE(NamesIn(DirFd.Get(), IsTemporaryName).empty());
    EXPECT_EQ(ReadFile(Dir + "11"), ContentOf("09"));
}

// Journals that FinishRenames must not act on as written: "mine" is the user's file.
TEST_F(Renames, AJournalThatIsNotAsTheFilesAreMovesNoneOfThem)
{
    struct stat st;
    const std::string header = "sortena-renames 1\n";
    // An M line gives size, modification time in nanoseconds, the name moved from and the name
    // moved to. A move out of a temporary has "-" for the first two and ends with the file's
    // earlier name. In the first case the recorded size is 999 while "mine" has 15 bytes, so the
    // journal goes but the file stays.
    const struct Case {
        const char* What;
        std::string Text;
        bool Held;
        bool Removed;
    } cases[] = {
        {"the file is not the one recorded",
         header + "M\t999\t0\tmine\t.sortena-abcdef\t\nM\t-\t-\t.sortena-abcdef\tother\tmine\nE\n", false, true},
        {"a move between two names of the user's", header + "M\t5\t0\tmine\tother\t\nE\n", false, false},
        {"a temporary that no move made", header + "M\t-\t-\t.sortena-abcdef\tother\tmine\nE\n", false, false},
        {"held by an update still running",
         header + "M\t%SIZE%\t%MTIME%\tmine\t.sortena-abcdef\t\nM\t-\t-\t.sortena-abcdef\tother\tmine\nE\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile(Dir + "mine", "the user's file");
        ASSERT_EQ(stat((Dir + "mine").c_str(), &st), 0);
        std::string text = c.Text;
        // The held journal gets the file's real size and time, so that the lock is the only reason
        // left for not acting on it.
        if (const auto at = text.find("%SIZE%"); at != std::string::npos)
            text.replace(at, 6, std::to_string(st.st_size));
        if (const auto at = text.find("%MTIME%"); at != std::string::npos)
            text.replace(at, 7, std::to_string(st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec));
        const std::string journal = Dir + ".sortena-J0urnl.renames";
        WriteFile(journal, text);
        // A flock belongs to the open file description, so this lock also stands against another
        // open of the journal in the same process.
        FileHandle holder(c.Held ? open(journal.c_str(), O_RDONLY | O_CLOEXEC) : -1);
        if (c.Held) {
            ASSERT_EQ(flock(holder.Get(), LOCK_EX), 0);
        }
        // The count is 1 for a journal that was removed, although no file was moved.
        EXPECT_EQ(FinishRenames(DirFd.Get()), c.Removed ? 1u : 0u);
        EXPECT_EQ(ReadFile(Dir + "mine"), "the user's file");
        EXPECT_FALSE(Exists(Dir + "other"));
        EXPECT_EQ(Exists(journal), !c.Removed);
        // A journal left in place would be found again by the next case.
        std::remove(journal.c_str());
    }
}

TEST_F(Renames, RequestsThatNameAFileTwiceOrNoFileFailAlone)
{
    MakeFiles(Dir, {"a", "b"});
    // The first request wins: "a" is already spoken for in the second and "x" in the third. "gone"
    // does not exist, and "../b" is a path out of the folder, not a name in it.
    const auto results = RenameAll(DirFd.Get(), {{"a", "x"}, {"a", "y"}, {"b", "x"}, {"gone", "z"}, {"b", "../b"}});
    EXPECT_EQ(Outcomes(results), (std::vector{RenameOutcome::Done, RenameOutcome::Failed, RenameOutcome::Failed,
                                              RenameOutcome::Failed, RenameOutcome::Failed}));
    EXPECT_EQ(Listing(Dir), (std::vector<std::string>{"b", "x"}));
}

}  // namespace
