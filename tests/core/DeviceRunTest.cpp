// Runs laid out for a device: subfolders of at most N copies, numbers per folder, names of the
// number alone, in ASCII and cut to a length, and a profile applied under the options given by hand.
#include "CopyFixtures.h"
#include "PlanEntries.h"
#include "core/DeviceAscii.h"
#include "core/DeviceNames.h"
#include "core/DeviceRun.h"
#include "core/PlanText.h"
#include "core/Playlist.h"
#include "core/RunJournal.h"

#include <gtest/gtest.h>

using namespace sortena;
using namespace sortena::testing;

namespace {

class DeviceRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Tmp.Path().empty());
        Src = Tmp.MakeDir("src");
        Out = Tmp.MakeDir("out");
        Request.OutDirText = Tmp / "out";
    }

    // count sources "s01.mp3" ... in category AA.
    EntryList Songs(std::size_t count)
    {
        EntryList list;
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string name = std::string(i < 10 ? "s0" : "s") + std::to_string(i) + ".mp3";
            WriteFile(Src + name, name);
            list.push_back(TData(Src, name, "AA"));
        }
        return list;
    }

    // Each entry's target from the output folder on.
    std::vector<std::string> Targets(const CopyPlan& plan) const
    {
        std::vector<std::string> targets;
        for (const PlanEntry& e : EntriesOf(plan)) {
            EXPECT_EQ(e.Target.rfind(Out, 0), 0u) << e.Target;
            targets.push_back(e.Target.substr(Out.size()));
        }
        return targets;
    }

    TempDir Tmp;
    OwnStateFolder State{Tmp / "state"};
    std::string Src;
    std::string Out;
    PlanRequest Request;
};

DeviceLayout Layout(std::size_t folderSize, bool numberPerFolder, bool numberOnly)
{
    DeviceLayout layout;
    layout.FolderSize = folderSize;
    layout.NumberPerFolder = numberPerFolder;
    layout.NumberOnlyNames = numberOnly;
    return layout;
}

struct LayoutCase {
    const char* Name;
    std::size_t Count;
    DeviceLayout Layout;
    std::vector<std::string> Expected;  // the targets of the first, the fifth to seventh and the last entry
};

TEST_F(DeviceRun, SubfoldersNumbersAndNamesFollowTheLayout)
{
    const std::vector<LayoutCase> cases{
        {"numbers run on across folders", 12, Layout(5, false, false),
         {"01/AA001_s01.mp3", "01/AA005_s05.mp3", "02/AA006_s06.mp3", "02/AA007_s07.mp3", "03/AA012_s12.mp3"}},
        {"numbered per folder by the number alone", 12,
         Layout(5, true, true),
         {"01/001.mp3", "01/005.mp3", "02/001.mp3", "02/002.mp3", "03/002.mp3"}},
        {"a hundred folders take three digits", 100, Layout(1, false, true),
         {"001/001.mp3", "005/005.mp3", "006/006.mp3", "007/007.mp3", "100/100.mp3"}},
        {"no folder size, no subfolder", 12, Layout(0, false, true),
         {"001.mp3", "005.mp3", "006.mp3", "007.mp3", "012.mp3"}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const EntryList list = Songs(c.Count);
        Request.Layout = c.Layout;
        const CopyPlan plan = MakeCopyPlan(list, Request);
        const std::vector<std::string> targets = Targets(plan);
        ASSERT_EQ(targets.size(), c.Count);
        EXPECT_EQ((std::vector<std::string>{targets[0], targets[4], targets[5], targets[6], targets.back()}), c.Expected);
        // The same name in two folders is two files: none is a duplicate, none breaks the order.
        EXPECT_EQ(plan.Count(PlanStatus::Ready), c.Count);
        EXPECT_EQ(plan.Info.FolderCount, FolderCount(c.Count, c.Layout.FolderSize) * (c.Layout.FolderSize > 0));
    }
}

TEST_F(DeviceRun, NamesInAsciiAndCutKeepTheNumberAndTheExtension)
{
    WriteFile(Src + "曲 café.flac", "x");
    WriteFile(Src + "🎵.mp3", "y");
    const EntryList list{TData(Src, "曲 café.flac", "AA"), TData(Src, "🎵.mp3", "AA")};
    Request.Layout.Ascii = &AsciiName;
    std::vector<PlanEntry> entries = EntriesOf(MakeCopyPlan(list, Request));
    EXPECT_EQ(entries[0].TargetName, "AA001_" + AsciiName("曲 café") + ".flac");
    EXPECT_EQ(entries[1].TargetName, "AA002_.mp3") << "a name with no Latin form keeps its number";

    Request.Layout.MaxNameLength = 10;
    entries = EntriesOf(MakeCopyPlan(list, Request));
    EXPECT_EQ(entries[0].TargetName, "AA001.flac");
    Request.Layout.MaxNameLength = 12;
    entries = EntriesOf(MakeCopyPlan(list, Request));
    EXPECT_EQ(entries[0].TargetName, "AA001_q.flac");
    for (const PlanEntry& e : entries) {
        EXPECT_LE(NameChars(e.TargetName), 12u) << e.TargetName;
        EXPECT_TRUE(std::all_of(e.TargetName.begin(), e.TargetName.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
            << e.TargetName;
    }
}

// A run fills the folders one after another; a subfolder there is used as it is, its files under
// the guard; one whose name a file has fails its entries with the reason, and the run goes on.
// The playlist lists the copies by their paths, and undo takes back the copies and the folders it
// made that it leaves empty.
TEST_F(DeviceRun, ARunFillsItsSubfoldersAndUndoTakesThemBack)
{
    const EntryList list = Songs(12);
    std::filesystem::create_directory(Out + "02");
    WriteFile(Out + "02/AA006_s06.mp3", "the user's own");
    Request.Layout.FolderSize = 4;
    Request.PlaylistName = "list.m3u8";
    WriteFile(Out + "03", "a file, not a folder");
    const CopyPlan plan = MakeCopyPlan(list, Request);
    EXPECT_EQ(plan.Count(PlanStatus::TargetExists), 1u);
    EXPECT_EQ(plan.Count(PlanStatus::OutputNotWritable), 4u) << "the third folder cannot be made";
    PlanEntry blocked;
    plan.Fill(8, blocked);
    EXPECT_EQ(PlanStatusText(plan, blocked), "フォルダ「03」と同じ名前のファイルがあるため、コピーしません");

    const RunResult run = ExecutePlan(plan);
    EXPECT_EQ(run.Copied, 7u);
    EXPECT_EQ(run.Failed, 5u);
    EXPECT_FALSE(run.FolderGone);
    ASSERT_EQ(run.Results.size(), 12u);
    EXPECT_EQ(run.Results[8].Error, ENOTDIR);
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"01", "02", "03", "list.m3u8"}));
    EXPECT_EQ(Listing(Out + "01"), (std::vector<std::string>{"AA001_s01.mp3", "AA002_s02.mp3", "AA003_s03.mp3", "AA004_s04.mp3"}));
    EXPECT_EQ(ReadFile(Out + "02/AA006_s06.mp3"), "the user's own");
    EXPECT_EQ(ReadFile(Out + "02/AA007_s07.mp3"), "s07.mp3");
    const PlaylistEntries listed = ParsePlaylist(ReadFile(Out + "list.m3u8"), PlaylistKind::M3u, Out, true);
    ASSERT_EQ(listed.Paths.size(), 7u);
    EXPECT_EQ(listed.Paths[0], Out + "01/AA001_s01.mp3");
    EXPECT_EQ(listed.Paths[4], Out + "02/AA005_s05.mp3");
    EXPECT_TRUE(listed.Missing.empty());

    RunRecord record;
    for (RunRecord& known : KnownRuns()) {
        if (known.JournalPath == run.JournalPath)
            record = known;
    }
    ASSERT_EQ(record.Entries.size(), 8u) << "seven copies and the playlist";
    EXPECT_EQ(record.Entries[0].Target, Out + "01/AA001_s01.mp3");
    EXPECT_EQ(record.Folders, std::vector<std::string>{Out + "01"}) << "02 was there before";
    const UndoResult undone = UndoRun(record, false);
    EXPECT_EQ(undone.Removed.size(), 8u);
    EXPECT_TRUE(undone.Outside.empty());
    EXPECT_EQ(undone.FoldersRemoved, std::vector<std::string>{Out + "01"});
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"02", "03"}));
    EXPECT_EQ(Listing(Out + "02"), std::vector<std::string>{"AA006_s06.mp3"});
}

// A folder whose entries are all kept out (their names taken, their sources gone) is not left
// behind empty; one that was there stays.
TEST_F(DeviceRun, AFolderTheRunPutNothingIntoIsNotLeftBehind)
{
    const EntryList list = Songs(4);
    std::filesystem::create_directory(Out + "01");
    WriteFile(Out + "01/AA001_s01.mp3", "taken");
    WriteFile(Out + "01/AA002_s02.mp3", "taken");
    std::remove((Src + "s03.mp3").c_str());
    std::remove((Src + "s04.mp3").c_str());
    Request.Layout.FolderSize = 2;
    const RunResult run = ExecutePlan(MakeCopyPlan(list, Request));
    EXPECT_EQ(run.Copied, 0u);
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"01"});
    EXPECT_EQ(ReadFile(Out + "01/AA001_s01.mp3"), "taken");
}

// An undo leaves a folder the run made when something else is in it now.
TEST_F(DeviceRun, UndoKeepsAMadeFolderThatHoldsAFileOfTheUsers)
{
    Request.Layout.FolderSize = 2;
    const RunResult run = ExecutePlan(MakeCopyPlan(Songs(3), Request));
    ASSERT_EQ(run.Copied, 3u);
    WriteFile(Out + "02/mine.txt", "mine");
    const std::vector<RunRecord> runs = KnownRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Folders, (std::vector<std::string>{Out + "01", Out + "02"}));
    const UndoResult undone = UndoRun(runs[0], false);
    EXPECT_EQ(undone.Removed.size(), 3u);
    EXPECT_EQ(undone.FoldersRemoved, std::vector<std::string>{Out + "01"});
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"02"});
    EXPECT_EQ(Listing(Out + "02"), std::vector<std::string>{"mine.txt"});
}

TEST_F(DeviceRun, AProfileAppliesUnderTheOptionsGivenByHand)
{
    DeviceProfile profile;
    profile.Name = "module";
    profile.Options.FolderSize = 5;
    profile.Options.MaxFolders = 2;
    profile.Options.NumberPerFolder = true;
    profile.Options.NumberOnlyNames = true;
    profile.Options.Digits = 3;
    profile.Options.FileSystem = DeviceFileSystem::Fat32;
    profile.Options.AsciiNames = true;
    profile.Formats = {"mp3", "wav"};
    DeviceChoice choice{profile, {}};
    Request.Format.KetaNum = 5;
    EXPECT_TRUE(ApplyDevice(choice, &AsciiName, Request));
    EXPECT_EQ(Request.Layout.FolderSize, 5u);
    EXPECT_TRUE(Request.Layout.NumberPerFolder);
    EXPECT_TRUE(Request.Layout.NumberOnlyNames);
    EXPECT_EQ(Request.Layout.Ascii, &AsciiName);
    EXPECT_EQ(Request.Format.KetaNum, 3);
    EXPECT_EQ(Request.Device.Plays.Extensions, (std::vector<std::string>{"mp3", "wav"}));

    // Twelve copies take three folders of a device that reads two, on a medium that is no FAT.
    const EntryList list = Songs(12);
    const CopyPlan plan = MakeCopyPlan(list, Request);
    ASSERT_EQ(plan.Info.DeviceWarnings.size(), 2u);
    EXPECT_NE(plan.Info.DeviceWarnings[0].find("FAT32"), std::string::npos) << plan.Info.DeviceWarnings[0];
    EXPECT_NE(plan.Info.DeviceWarnings[1].find("11 件目から後"), std::string::npos) << plan.Info.DeviceWarnings[1];

    // By hand: no folders, and formats of the user's. The device still sees only five a folder.
    PlanRequest byHand;
    byHand.OutDirText = Request.OutDirText;
    byHand.Device.Plays.Extensions = {"ogg"};
    choice.ByHand.FolderSize = 0;
    EXPECT_FALSE(ApplyDevice(choice, nullptr, byHand)) << "ASCII names asked for, and nothing to make them";
    EXPECT_EQ(byHand.Layout.FolderSize, 0u);
    EXPECT_FALSE(byHand.Layout.NumberPerFolder) << "numbers per folder need folders";
    EXPECT_EQ(byHand.Layout.Ascii, nullptr);
    EXPECT_EQ(byHand.Device.Plays.Extensions, std::vector<std::string>{"ogg"});
    const CopyPlan flat = MakeCopyPlan(list, byHand);
    ASSERT_EQ(flat.Info.DeviceWarnings.size(), 2u);
    EXPECT_NE(flat.Info.DeviceWarnings[1].find("12 件"), std::string::npos) << flat.Info.DeviceWarnings[1];
}

TEST_F(DeviceRun, AProfilesTagsAndReadBackAddToThoseAskedForByHand)
{
    DeviceProfile profile;
    profile.Name = "stereo";
    profile.Options.TagTrack = true;
    profile.Options.TagTitle = true;
    profile.Options.Id3v23 = true;
    profile.Options.Verify = true;
    struct Case {
        CopyTagOptions ByHand;
        CopyTagOptions Expected;
    };
    for (const Case& c : {Case{{}, {true, true, true}}, Case{{true, false, false}, {true, false, true}},
                          Case{{false, true, true}, {false, true, true}}}) {
        PlanRequest request;
        request.Tags = c.ByHand;
        ApplyDevice(DeviceChoice{profile, {}}, nullptr, request);
        EXPECT_EQ(request.Tags, c.Expected) << c.ByHand.Track << c.ByHand.Title << c.ByHand.Id3v23;
        EXPECT_TRUE(request.Verify);
    }
    PlanRequest none;
    ApplyDevice(DeviceChoice{}, nullptr, none);
    EXPECT_FALSE(none.Tags.Any());
    EXPECT_FALSE(none.Verify);
}

}  // namespace
