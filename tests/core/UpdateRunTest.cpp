#include "CopyFixtures.h"
#include "core/CopyPlan.h"
#include "core/RunJournal.h"
#include "core/UpdateRun.h"
#include "platform/MadeFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace sortena;
using namespace sortena::testing;
using core::UpdateAction;

namespace {

class UpdateRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Src = Tmp.MakeDir("src");
        Out = Tmp.MakeDir("out");
        Request.OutDirText = Tmp / "out";
    }

    TData Song(const std::string& name) { return TData(Src, name, "AA"); }
    void MakeSongs(const std::vector<std::string>& names)
    {
        for (const std::string& n : names)
            WriteFile(Src + n, "the song " + n + "\n");
    }

    // Plans the update of the list's folder and runs it.
    RunResult Update(const EntryList& list, bool keepRemoved = false)
    {
        const CopyPlan plan = MakeCopyPlan(list, Request);
        const FolderUpdate update = PlanFolderUpdate(plan, keepRemoved, true);
        return ExecutePlan(plan, {}, &update);
    }

    std::vector<std::string> Actions(const EntryList& list, bool keepRemoved = false)
    {
        const FolderUpdate update = PlanFolderUpdate(MakeCopyPlan(list, Request), keepRemoved, false);
        std::vector<std::string> got;
        for (const core::UpdateStep& s : update.Plan.Steps)
            got.push_back(s.Action == UpdateAction::Keep ? "keep" : s.Action == UpdateAction::Rename ? "rename " + s.From : "copy");
        return got;
    }

    // Every file of the folder with what it holds.
    std::map<std::string, std::string> Folder()
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : Listing(Out))
            files[name] = ReadFile(Out + name);
        return files;
    }

    TempDir Tmp;
    OwnStateFolder State{Tmp / "state"};
    std::string Src;
    std::string Out;
    PlanRequest Request;
};

// The list edited every way at once: two added, one removed, one moved to the top, one changed in
// place; a user's own file in the folder, and one at a name a new copy wants.
TEST_F(UpdateRun, CopiesOnlyWhatIsNewRenamesTheRestAndRemovesWhatLeftTheList)
{
    MakeSongs({"a", "b", "c", "d", "e", "f", "g"});
    WriteFile(Out + "notes.txt", "mine");
    ASSERT_EQ(ExecutePlan(MakeCopyPlan(EntryList{Song("a"), Song("b"), Song("c"), Song("d")}, Request)).Copied, 4u);

    WriteFile(Src + "c", "the song c, mastered again\n");
    WriteFile(Out + "AA006_g", "the user's, at a name the list now wants");
    const EntryList edited{Song("d"), Song("a"), Song("c"), Song("e"), Song("f"), Song("g")};
    EXPECT_EQ(Actions(edited), (std::vector<std::string>{"rename AA004_d", "rename AA001_a", "copy", "copy", "copy", "copy"}));

    const RunResult run = Update(edited);
    EXPECT_EQ(run.Renamed, 2u);
    EXPECT_EQ(run.Copied, 3u) << "c made again, e and f";
    EXPECT_EQ(run.Failed, 1u) << "g: the user's file has its name and the guard is on";
    EXPECT_EQ(run.Removed, (std::vector<std::string>{"AA002_b", "AA003_c"}));
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"AA001_d", "the song d\n"},
                                                             {"AA002_a", "the song a\n"},
                                                             {"AA003_c", "the song c, mastered again\n"},
                                                             {"AA004_e", "the song e\n"},
                                                             {"AA005_f", "the song f\n"},
                                                             {"AA006_g", "the user's, at a name the list now wants"},
                                                             {"notes.txt", "mine"}}));

    // The next update finds every copy in place, renamed ones too.
    EXPECT_EQ(Actions(edited), (std::vector<std::string>{"keep", "keep", "keep", "keep", "keep", "copy"}));

    // Undo takes the update back as far as it can: renames back, its copies removed.
    const std::vector<RunRecord> runs = KnownRuns();
    ASSERT_FALSE(runs.empty());
    const UndoResult undone = UndoRun(runs.front(), false);
    EXPECT_EQ(undone.RenamedBack.size(), 2u);
    EXPECT_EQ(undone.Removed.size(), 3u);
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"AA001_a", "the song a\n"},
                                                             {"AA004_d", "the song d\n"},
                                                             {"AA006_g", "the user's, at a name the list now wants"},
                                                             {"notes.txt", "mine"}}));
}

// Two songs of one name from two folders trade places: each copy's new name is the other's.
TEST_F(UpdateRun, TwoEntriesThatSwapNamesTradeTheirCopies)
{
    const std::string one = Tmp.MakeDir("src/one");
    const std::string two = Tmp.MakeDir("src/two");
    WriteFile(one + "song", "the first\n");
    WriteFile(two + "song", "the second\n");
    ASSERT_EQ(ExecutePlan(MakeCopyPlan(EntryList{TData(one, "song", "AA"), TData(two, "song", "AA")}, Request)).Copied, 2u);

    const EntryList swapped{TData(two, "song", "AA"), TData(one, "song", "AA")};
    EXPECT_EQ(Actions(swapped), (std::vector<std::string>{"rename AA002_song", "rename AA001_song"}));
    const RunResult run = Update(swapped);
    EXPECT_EQ(run.Renamed, 2u);
    EXPECT_EQ(run.Copied, 0u);
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"AA001_song", "the second\n"}, {"AA002_song", "the first\n"}}));
}

// An update killed at each step of its renames, then a plain run, then the next update: every copy
// is there once, and the second update ends with the list's copies under their names, copying nothing again.
TEST_F(UpdateRun, AKilledUpdateIsFinishedByTheNext)
{
    MakeSongs({"a", "b", "c"});
    const EntryList first{Song("a"), Song("b"), Song("c")};
    const EntryList moved{Song("c"), Song("a"), Song("b")};
    const std::map<std::string, std::string> wanted{
        {"AA001_c", "the song c\n"}, {"AA002_a", "the song a\n"}, {"AA003_b", "the song b\n"}};
    bool ranThrough = false;
    int kills = 0;
    for (int killAt = 1; killAt < 40 && !ranThrough; ++killAt) {
        for (const std::string& name : Listing(Out))
            unlink((Out + name).c_str());
        ASSERT_EQ(ExecutePlan(MakeCopyPlan(first, Request)).Copied, 3u);
        const int code = InChild([&] {
            const CopyPlan plan = MakeCopyPlan(moved, Request);
            const FolderUpdate update = PlanFolderUpdate(plan, false, true);
            RunJournal journal(plan.Info.OutputDir);
            const int dir = open(Out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int step = 0;
            ApplyUpdate(dir, plan, update, journal, [&] {
                if (++step == killAt)
                    _exit(9);
            });
            return 0;
        });
        ranThrough = code == 0;
        kills += code == 9 ? 1 : 0;
        ASSERT_TRUE(code == 0 || code == 9) << code;

        // Any run into the folder first puts the files under our temporary names where they were
        // going: its clean-up would take them for its leftovers.
        ExecutePlan(MakeCopyPlan(EntryList{}, Request));
        const RunResult next = Update(moved);
        EXPECT_EQ(next.Copied, 0u) << "killed at step " << killAt;
        EXPECT_EQ(next.Failed, 0u) << "killed at step " << killAt;
        EXPECT_EQ(Folder(), wanted) << "killed at step " << killAt;
    }
    EXPECT_TRUE(ranThrough) << "the renames have more steps than the test tries";
    EXPECT_GE(kills, 4) << "a cycle of three goes through a temporary in several steps";
}

// The journal keeps each copy's source and recipe; a copy made by another recipe is made again.
TEST_F(UpdateRun, TheJournalKnowsEachCopysSourceAndRecipe)
{
    MakeSongs({"a"});
    ASSERT_EQ(ExecutePlan(MakeCopyPlan(EntryList{Song("a")}, Request)).Copied, 1u);
    const std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].Entries.size(), 1u);
    const JournalEntry& e = runs[0].Entries[0];
    ASSERT_TRUE(e.Source.has_value());
    struct stat st;
    ASSERT_EQ(stat((Src + "a").c_str(), &st), 0);
    EXPECT_EQ(e.Source->Path, Src + "a");
    EXPECT_EQ(e.Source->Size, 11u);
    EXPECT_EQ(e.Source->MtimeNs, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    EXPECT_EQ(e.Source->Recipe, "copy");

    PlanEntry converted;
    converted.Convert = AudioFormat::Mp3;
    converted.Quality = 2;
    PlanEntry other = converted;
    other.Quality = 4;
    PlanEntry fitted;
    fitted.Fit = PictureBox{1920, 1080};
    EXPECT_EQ(CopyRecipe(converted), "convert mp3 2");
    EXPECT_NE(CopyRecipe(other), CopyRecipe(converted)) << "another quality converts again";
    EXPECT_EQ(CopyRecipe(fitted), "fit 1920x1080");
    // A tagged copy carries its place in the run: moved, it is made again with its new number.
    PlanEntry tagged;
    tagged.Tags.TrackNumber = 3;
    tagged.Tags.TrackTotal = 12;
    tagged.Tags.TitleNumber = "003";
    tagged.Tags.Id3v23 = true;
    PlanEntry moved = tagged;
    moved.Tags.TrackNumber = 4;
    EXPECT_EQ(CopyRecipe(tagged), "copy track 3/12 title 003 id3v23");
    EXPECT_NE(CopyRecipe(moved), CopyRecipe(tagged));
}

// A user's file at the name a copy of ours would be renamed to stays, and so does the copy.
TEST_F(UpdateRun, ARenameNeverGoesOverAUsersFile)
{
    MakeSongs({"a", "b"});
    ASSERT_EQ(ExecutePlan(MakeCopyPlan(EntryList{Song("a"), Song("b")}, Request)).Copied, 2u);
    WriteFile(Out + "AA001_b", "the user's");
    const RunResult run = Update(EntryList{Song("b")});
    ASSERT_EQ(run.Results.size(), 1u);
    EXPECT_EQ(run.Results[0].Status, platform::CopyStatus::TargetExists);
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"AA001_b", "the user's"}, {"AA002_b", "the song b\n"}}));
}

// A source that cannot be looked at now (its disk not mounted) keeps its copy: the entry fails as
// in any run, and the stick does not lose the song.
TEST_F(UpdateRun, ACopyWhoseSourceIsMissingNowStays)
{
    MakeSongs({"a", "b"});
    ASSERT_EQ(ExecutePlan(MakeCopyPlan(EntryList{Song("a"), Song("b")}, Request)).Copied, 2u);
    ASSERT_EQ(rename((Src + "b").c_str(), (Tmp / "b").c_str()), 0);
    const RunResult run = Update(EntryList{Song("a"), Song("b")});
    EXPECT_EQ(run.Kept, 1u);
    EXPECT_EQ(run.Failed, 1u);
    EXPECT_TRUE(run.Removed.empty());
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"AA001_a", "the song a\n"}, {"AA002_b", "the song b\n"}}));
}

// A copy an older journal recorded without its source is ours, but not known to be any entry's:
// it is never renamed, and goes when no entry has its name.
TEST_F(UpdateRun, ACopyAnOlderJournalRecordedIsNeverRenamed)
{
    MakeSongs({"a", "x"});
    WriteFile(Out + "AA001_a", "the song a\n");
    const std::string target = Out + "AA001_a";
    const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    std::uint64_t hash = 0;
    ASSERT_EQ(fstat(fd, &st), 0);
    ASSERT_TRUE(platform::HashOfFile(fd, 11, platform::HashKind::Whole, hash));
    close(fd);
    auto ns = [](const timespec& t) { return std::to_string(std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec); };
    ASSERT_TRUE(std::filesystem::create_directories(Tmp / "state/sortena/runs"));
    WriteFile(Tmp / "state/sortena/runs/run-00000000001600000000-1.journal",
              "sortena run 2\noutput " + std::to_string(Out.size()) + "\n" + Out + "\nmedium 0\n\nstarted 1600000000000000000\n" +
                  "copy " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 11 " + ns(st.st_mtim) + " " +
                  ns(st.st_ctim) + " 1 " + std::to_string(hash) + " 0 " + std::to_string(target.size()) + "\n" + target +
                  "\nfinished\n");

    const EntryList list{Song("x"), Song("a")};
    EXPECT_EQ(Actions(list), (std::vector<std::string>{"copy", "copy"}));
    const RunResult run = Update(list);
    EXPECT_EQ(run.Removed, std::vector<std::string>{"AA001_a"});
    EXPECT_EQ(run.Copied, 2u);
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"AA001_x", "the song x\n"}, {"AA002_a", "the song a\n"}}));
}

// The question names what the update will do, and the names it will find taken by files it cannot
// prove its own (a stick filled on another machine), which it leaves.
TEST(UpdateQuestion, NamesTheRemovalsAndTheTakenNames)
{
    core::UpdatePlan plan;
    plan.Steps.resize(3);
    plan.Steps[0].Action = UpdateAction::Keep;
    plan.Steps[1].Action = UpdateAction::Copy;
    plan.Steps[1].Conflict = true;
    plan.Steps[2].Action = UpdateAction::Copy;
    plan.Removed = {"AA004_old.mp3"};
    const std::string text = UpdateConfirmText("/media/stick/", plan);
    EXPECT_NE(text.find("そのまま 1 件、名前を変更 0 件、コピー 2 件、削除 1 件"), std::string::npos) << text;
    EXPECT_NE(text.find("リストから外れたコピー 1 件を削除します。"), std::string::npos) << text;
    EXPECT_NE(text.find("1 件は、同じ名前のファイルがすでに出力先にあります"), std::string::npos) << text;
    plan.Steps[1].Conflict = false;
    EXPECT_EQ(UpdateConfirmText("/media/stick/", plan).find("同じ名前のファイル"), std::string::npos);
}

}  // namespace
