// Runs whose copies get the list's order in their tags, and runs that read their copies back.
#include "CopyFixtures.h"
#include "ToolRun.h"
#include "core/CopyPlan.h"
#include "core/CopyTags.h"
#include "core/MediaTags.h"
#include "core/PlanText.h"
#include "platform/ReadBack.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using namespace sortena;
using namespace sortena::testing;
using platform::CopyStatus;

namespace {

// Sets up a source and a target folder and a request that points at the target; each test adds its
// files and the options it needs. Src and Out are joined to file names by plain concatenation, so
// both have to end in a slash.
class TaggedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Src = Tmp.MakeDir("src");
        Out = Tmp.MakeDir("out");
        Request.OutDirText = Tmp / "out";
    }
    // The hook is shared by the whole process and the one set below captures a test's locals by
    // reference, so it must be cleared before another test runs.
    void TearDown() override { platform::testing::SetBeforeReadBack({}); }

    TempDir Tmp;
    std::string Src;
    std::string Out;
    PlanRequest Request;
};

// Returns the tool's standard output, or nothing when it failed. The options put in front keep
// ffmpeg from reading the terminal, limit its messages to errors and let it overwrite an existing
// file.
std::optional<std::string> Ffmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), {"-nostdin", "-v", "error", "-y"});
    return RunTool("/usr/bin/ffmpeg", args);
}

// A stand-in for TagLib: appends a mark for a file named good, scribbles over one named bad and
// fails, as a write that broke off would.
CopyTagOutcome FakeWriter(int fd, std::string_view name, const CopyTagRequest& request, int* error)
{
    // The damage comes before the failure on purpose: the run must then publish the source's
    // bytes, not the scribbled copy. EIO is the error whose text the result has to show.
    if (name.find("bad") != std::string_view::npos) {
        *error = pwrite(fd, "xxxx", 4, 0) == 4 ? EIO : errno;
        return CopyTagOutcome::Failed;
    }
    // For the first entry below this gives "|track 1/4 title 001 good1".
    const std::string mark = "|track " + std::to_string(request.TrackNumber) + "/" + std::to_string(request.TrackTotal) +
                             " title " + request.TitleNumber + " " + request.FallbackTitle;
    if (pwrite(fd, mark.data(), mark.size(), lseek(fd, 0, SEEK_END)) != static_cast<ssize_t>(mark.size()))
        return CopyTagOutcome::Failed;
    return CopyTagOutcome::Written;
}

TEST_F(TaggedRun, EachCopyIsTaggedBeforeItIsPublishedAndAFailedOneIsTheSourcesBytes)
{
    WriteFile(Src + "good1.mp3", std::string(100000, 'a'));
    WriteFile(Src + "bad.mp3", std::string(70000, 'b'));
    WriteFile(Src + "good2.flac", "c");
    WriteFile(Src + "skipped.mp3", "d");
    // The fourth entry's target name is already taken, so that entry is skipped and the file there
    // must survive.
    WriteFile(Out + "AA004_skipped.mp3", "the user's");
    EntryList list{TData(Src, "good1.mp3", "AA"), TData(Src, "bad.mp3", "AA"), TData(Src, "good2.flac", "AA"),
                   TData(Src, "skipped.mp3", "AA")};
    Request.Tags = CopyTagOptions{true, true, false};
    const CopyPlan plan = MakeCopyPlan(list, Request);
    PlanEntry e;
    // Entries count from 0, so this is the third one, good2.flac.
    plan.Fill(2, e);
    // The track numbers count the copies the folder holds afterwards: the guarded name, which the
    // device plays in its place, is one of them.
    EXPECT_EQ(e.Tags.TrackNumber, 3u);
    EXPECT_EQ(e.Tags.TrackTotal, 4u);
    EXPECT_EQ(e.Tags.TitleNumber, "003");
    EXPECT_EQ(e.Tags.FallbackTitle, "good2");
    EXPECT_EQ(TagsText(e.Tags), "［タグ: トラック 3/4、タイトル「003 …」］");

    RunCallbacks callbacks;
    callbacks.WriteTags = &FakeWriter;
    const RunResult run = ExecutePlan(plan, callbacks);
    ASSERT_EQ(run.Results.size(), 4u);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::Copied);
    EXPECT_EQ(run.Results[1].Status, CopyStatus::CopiedUntagged);
    EXPECT_EQ(ResultText(run.Results[1]), "タグを書かずに、そのままコピーしました: タグを書けませんでした (入出力エラーが起きました)");
    EXPECT_EQ(run.Results[3].Status, CopyStatus::TargetExists);
    // An untagged copy still counts as copied: good1, bad and good2 make 3, and the entry whose
    // target existed is left out.
    EXPECT_EQ(run.Copied, 3u);
    EXPECT_EQ(ReadFile(Out + "AA001_good1.mp3"), std::string(100000, 'a') + "|track 1/4 title 001 good1");
    // No trace of the "xxxx" that the writer put at the start.
    EXPECT_EQ(ReadFile(Out + "AA002_bad.mp3"), std::string(70000, 'b'));
    EXPECT_EQ(ReadFile(Out + "AA003_good2.flac"), "c|track 3/4 title 003 good2");
    EXPECT_EQ(ReadFile(Src + "good1.mp3"), std::string(100000, 'a'));
    EXPECT_EQ(ReadFile(Out + "AA004_skipped.mp3"), "the user's");
    EXPECT_NE(RunSummaryText(plan, run).find("1 件はタグを書けず"), std::string::npos) << RunSummaryText(plan, run);

    // Without the part that writes tags every copy is the source's, and says why.
    std::filesystem::remove(Out + "AA001_good1.mp3");
    // No callbacks are passed, so no tag writer is there. The earlier copy had to go first, or the
    // entry would end as TargetExists.
    const RunResult without = ExecutePlan(MakeCopyPlan(EntryList{TData(Src, "good1.mp3", "AA")}, Request));
    ASSERT_EQ(without.Results.size(), 1u);
    EXPECT_EQ(without.Results[0].Status, CopyStatus::CopiedUntagged);
    EXPECT_EQ(ReadFile(Out + "AA001_good1.mp3"), std::string(100000, 'a'));
}

TEST_F(TaggedRun, TagLibNumbersAnMp3AndLeavesItsAudioAndTheSourceAsTheyWere)
{
    if (access("/usr/bin/ffmpeg", X_OK) != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/deps.sh installs it)";
    // The source carries an ID3v2.4 tag with its own title and track number, so the test can see
    // the version change, the title kept behind the number and the 7 replaced.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=d=1", "-metadata", "title=Song", "-metadata", "track=7",
                        "-id3v2_version", "4", Src + "song.mp3"}));
    WriteFile(Src + "notes.txt", "not a song");
    const std::string source = ReadFile(Src + "song.mp3");
    EntryList list{TData(Src, "song.mp3", "AA"), TData(Src, "notes.txt", "AA")};
    Request.Tags = CopyTagOptions{true, true, true};
    RunCallbacks callbacks;
    callbacks.WriteTags = [](int fd, std::string_view name, const CopyTagRequest& request, int* error) {
        return WriteCopyTags(fd, name, request, error);
    };
    const RunResult run = ExecutePlan(MakeCopyPlan(list, Request), callbacks);
    ASSERT_EQ(run.Results.size(), 2u);
    EXPECT_EQ(run.Results[0].Status, CopyStatus::Copied);
    EXPECT_EQ(run.Results[1].Status, CopyStatus::CopiedUntagged) << "another format: copied as it is";
    EXPECT_EQ(ReadFile(Out + "AA002_notes.txt"), "not a song");
    const SongTags tags = ReadSongTags(Out + "AA001_song.mp3");
    // The song's own title follows the number; the file name would be used just for a song without
    // one.
    EXPECT_EQ(tags.Title, "001 Song");
    // The total is 2 although notes.txt gets no tag: it counts the entries' copies, not the tagged
    // ones.
    EXPECT_EQ(tags.Track, "1/2");
    const std::string copy = ReadFile(Out + "AA001_song.mp3");
    // The byte after "ID3" is the tag's major version. The length is given so that exactly four
    // bytes are compared.
    EXPECT_EQ(copy.substr(0, 4), std::string("ID3\x03", 4));
    // Hashes the encoded audio packets without decoding them and without the tags, so equal sums
    // mean that tagging left the audio alone.
    auto md5 = [](const std::string& path) {
        return Ffmpeg({"-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"}).value_or("(ffmpeg failed)");
    };
    EXPECT_EQ(md5(Out + "AA001_song.mp3"), md5(Src + "song.mp3"));
    EXPECT_EQ(ReadFile(Src + "song.mp3"), source);
}

TEST_F(TaggedRun, AVerifiedRunReadsEachCopyBackAndReportsOneThatChanged)
{
    // Large enough for the kernel to copy them, were it not asked to hash every byte.
    const std::vector<std::string> names{"a.bin", "b.bin", "c.bin"};
    EntryList list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each file has its own letter and length (1048576, 1048577 and 1048578 bytes), so a
        // mix-up between copies would show.
        WriteFile(Src + names[i], std::string((1 << 20) + i, static_cast<char>('a' + i)));
        list.Append(Src, names[i], "AA");
    }
    Request.Verify = true;
    const CopyPlan plan = MakeCopyPlan(list, Request);
    const RunResult clean = ExecutePlan(plan);
    EXPECT_EQ(clean.Verified, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(clean.Copied, 3u);
    // A folder of ext4 or tmpfs keeps no order of its entries.
    EXPECT_EQ(clean.EntryOrder, EntryOrderVerdict::Unknown);
    EXPECT_EQ(RunSummaryText(plan, clean), "読み戻して確かめました。媒体上のファイルの並びは調べられませんでした。\n");

    for (const std::string& name : Listing(Out))
        std::filesystem::remove(Out + name);
    // Changes a single byte in the middle of the second copy just before it is read back. The
    // length stays the same, so comparing sizes would not find it; the contents must be compared.
    platform::testing::SetBeforeReadBack([&](const std::string& path) {
        if (path == Out + "AA002_b.bin") {
            const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_EQ(pwrite(fd, "!", 1, 4096), 1);
            close(fd);
        }
    });
    std::vector<std::string> told;
    RunCallbacks callbacks;
    // Notes each report in the order it arrives, as the target name and the status key.
    callbacks.OnResult = [&](const PlanEntry& e, const EntryResult& r) { told.push_back(e.TargetName + " " + std::string(ResultKey(r.Status))); };
    const RunResult run = ExecutePlan(plan, callbacks);
    EXPECT_EQ(run.Verified, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(run.Results.size(), 3u);
    EXPECT_EQ(run.Results[1].Status, CopyStatus::ReadBackDiffers);
    // The changed copy moves from the copied count to the failed one: 2 and 1 make the three
    // entries.
    EXPECT_EQ(run.Copied, 2u);
    EXPECT_EQ(run.Failed, 1u);
    EXPECT_EQ(run.ReadBackFailed, 1u);
    // The last report is about the second of three files, so a failed read-back is told after the
    // copying has moved past that file.
    EXPECT_EQ(told.back(), "AA002_b.bin read-back-differs");
    EXPECT_NE(VerifyText(plan, run).find("1 件のコピーは、読み戻した内容が書き込んだ内容と違いました。最初のファイル: AA002_b.bin"),
              std::string::npos)
        << VerifyText(plan, run);
    EXPECT_NE(RunSummaryText(plan, run).find("読み戻したコピーが書き込んだ内容と違います"), std::string::npos);
}

TEST(CopyTagOptions, ParsesTheWordsOfTheCommandLine)
{
    struct Case {
        const char* Text;
        // Nothing means the whole text is refused, even when part of it is a known word, as in
        // "track,".
        std::optional<CopyTagOptions> Want;
    };
    // The order of the words does not matter and a space after the comma is allowed: "title,
    // track" sets both. An empty text, an unknown word and a capital letter are refused.
    for (const Case& c : {Case{"track", CopyTagOptions{true, false, false}}, Case{"title", CopyTagOptions{false, true, false}},
                          Case{"title, track", CopyTagOptions{true, true, false}}, Case{"", std::nullopt},
                          Case{"track,", std::nullopt}, Case{"album", std::nullopt}, Case{"Track", std::nullopt}})
        EXPECT_EQ(ParseCopyTags(c.Text), c.Want) << c.Text;
}

}  // namespace
