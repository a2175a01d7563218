// A stick brought up to date in place with sortena-copy --update, on FAT32 through fusefat and exFAT
// through exfat-fuse: only the new songs are copied, the rest renamed or kept, the removed song's copy
// goes, the user's own file stays, and after the stick is put back its entries are in list order.
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "Process.h"
#include "core/CopyPlan.h"
#include "core/ListDocument.h"
#include "core/RunJournal.h"
#include "core/UpdateRun.h"
#include "platform/EntryReorder.h"
#include "platform/FileHandle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::testing {
namespace {

using nlohmann::json;

struct UpdateFs {
    const char* Name;
    FsKind Kind;
    friend void PrintTo(const UpdateFs& c, std::ostream* os) { *os << c.Name; }
};

struct Song {
    std::string Folder;  // under the sources
    std::string Name;
};

class UpdateOnMedia : public ::testing::TestWithParam<UpdateFs> {
protected:
    void SetUp() override
    {
        if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
            GTEST_SKIP() << why;
        Tmp.MakeDir("fs");
        Fs = std::make_unique<MountedFs>(GetParam().Kind, Tmp / "fs");
        ASSERT_TRUE(Fs->Mount()) << Fs->Error();
        Out = Fs->Dir() + "/out";
        ASSERT_EQ(mkdir(Out.c_str(), 0755), 0);
        WriteFile(Out + "/notes.txt", "the user's own notes\n");
    }

    std::string SourceOf(const Song& s) const { return Src + s.Folder + "/" + s.Name; }

    void MakeSongs(const std::vector<Song>& songs, std::uint32_t seed)
    {
        for (const Song& s : songs) {
            Tmp.MakeDir("src/" + s.Folder);
            std::mt19937 random(seed++);
            std::string bytes(20000 + random() % 5000, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random());
            WriteFile(SourceOf(s), bytes);
        }
    }

    // The list file of the songs in this order, into the stick's folder.
    void WriteList(const std::vector<Song>& songs)
    {
        std::string text = Out + "\r\n\r\n_\r\n3\r\n1\r\n1\r\n";
        for (const Song& s : songs)
            text += "AA," + s.Name + "," + Src + s.Folder + "/\r\n";
        WriteFile(List, text);
    }

    // The update of the list file, in a child process that beforeStep may end (_exit) before any
    // step of the renames: the child's exit code, 0 where it ran through.
    int UpdateInChild(const std::function<void()>& beforeStep)
    {
        return InChild([&] {
            ListDocument doc;
            if (doc.Open(List))
                return 3;
            const CopyPlan plan = MakeCopyPlan(doc.DataList, doc.Request(false, true));
            const FolderUpdate update = PlanFolderUpdate(plan, false, true);
            RunJournal journal(plan.Info.OutputDir);
            const platform::FileHandle dir(open(Out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ApplyUpdate(dir.Get(), plan, update, journal, beforeStep);
            return 0;
        });
    }

    ProcessResult Run(const std::vector<std::string>& args)
    {
        ProcessOptions options;
        options.WorkDir = Tmp.Path();
        return RunProcess(SORTENA_COPY_EXE, args, options);
    }

    static std::string Target(std::size_t i, const Song& s)
    {
        const std::string number = std::to_string(i + 1);
        return "AA" + std::string(3 - std::min<std::size_t>(3, number.size()), '0') + number + "_" + s.Name;
    }

    // Each song's copy under its number, byte for byte, the user's file, and nothing else.
    void ExpectCopiesOf(const std::vector<Song>& songs)
    {
        std::vector<std::string> names{"notes.txt"};
        for (std::size_t i = 0; i < songs.size(); ++i) {
            names.push_back(Target(i, songs[i]));
            EXPECT_EQ(ReadFile(Out + "/" + names.back()), ReadFile(SourceOf(songs[i]))) << names.back();
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Listing(Out), names);
        EXPECT_EQ(ReadFile(Out + "/notes.txt"), "the user's own notes\n");
    }

    // After the stick is put back: the copies in list order, the user's file before or after them.
    void ExpectEntriesInListOrder(const std::vector<Song>& songs)
    {
        ASSERT_TRUE(Fs->Remount()) << Fs->Error();
        const platform::FileHandle dir(open(Out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::vector<std::string> entries = platform::EntryNames(dir.Get());
        std::vector<std::string> wanted;
        for (std::size_t i = 0; i < songs.size(); ++i)
            wanted.push_back(Target(i, songs[i]));
        const bool userFirst = !entries.empty() && entries.front() == "notes.txt";
        const bool userLast = !entries.empty() && entries.back() == "notes.txt";
        EXPECT_TRUE(userFirst || userLast) << ::testing::PrintToString(entries);
        std::erase(entries, std::string("notes.txt"));
        EXPECT_EQ(entries, wanted);
    }

    TempDir Tmp;
    OwnStateFolder State{Tmp / "state"};
    std::string Src = Tmp.MakeDir("src");
    std::string List = Tmp / "party.lst";
    std::unique_ptr<MountedFs> Fs;
    std::string Out;
};

// Two songs added, one removed and one moved to the top.
TEST_P(UpdateOnMedia, CopiesExactlyTheNewSongsAndLeavesTheEntriesInListOrder)
{
    const Song a{"m", "a.mp3"}, b{"m", "b.mp3"}, c{"m", "c.mp3"}, d{"m", "d.mp3"}, e{"m", "e.mp3"}, f{"m", "f.mp3"};
    MakeSongs({a, b, c, d, e, f}, 1);
    WriteList({a, b, c, d});
    const ProcessResult first = Run({"--quiet", List});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;

    const std::vector<Song> edited{d, a, c, e, f};
    WriteList(edited);
    const ProcessResult plan = Run({"--update", "--dry-run", List});
    ASSERT_EQ(plan.ExitCode, 0) << plan.Err;
    EXPECT_NE(plan.Out.find("名前を変更 (AA004_d.mp3 → AA001_d.mp3)"), std::string::npos) << plan.Out;
    EXPECT_NE(plan.Err.find("そのまま 1 件、名前を変更 2 件、コピー 2 件、削除 1 件"), std::string::npos) << plan.Err;

    const ProcessResult r = Run({"--update", "--json", List});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const json doc = json::parse(r.Out);
    std::vector<std::string> statuses;
    for (const json& entry : doc.at("entries"))
        statuses.push_back(entry.at("status"));
    EXPECT_EQ(statuses, (std::vector<std::string>{"renamed", "renamed", "kept", "copied", "copied"}));
    ASSERT_EQ(doc.at("removed").size(), 1u);
    EXPECT_EQ(doc.at("removed")[0].at("path"), Out + "/AA002_b.mp3");
    ExpectCopiesOf(edited);
    ExpectEntriesInListOrder(edited);
}

// Two songs of one name swap places, one song is rewritten in place and one removed; the update is
// killed at each step of its renames in turn (the stick taken out and put back before the next
// every other time), and the next update finishes it.
TEST_P(UpdateOnMedia, AKilledUpdateOfSwappedNamesIsFinishedByTheNextUpdate)
{
    const Song one{"one", "song.mp3"}, two{"two", "song.mp3"}, x{"m", "x.mp3"}, y{"m", "y.mp3"}, z{"m", "z.mp3"};
    MakeSongs({one, two, x, y, z}, 7);
    const std::string firstX = ReadFile(SourceOf(x));
    const std::vector<Song> before{one, two, x, y, z};
    const std::vector<Song> after{two, one, z, x};  // y removed, z moved up

    bool ranThrough = false;
    int kills = 0;
    for (int killAt = 1; killAt < 40 && !ranThrough; ++killAt) {
        SCOPED_TRACE("killed before step " + std::to_string(killAt) + " of the renames");
        for (const std::string& name : Listing(Out)) {
            if (name != "notes.txt") {
                ASSERT_EQ(unlink((Out + "/" + name).c_str()), 0) << name;
            }
        }
        WriteFile(SourceOf(x), firstX);
        WriteList(before);
        ASSERT_EQ(Run({"--quiet", List}).ExitCode, 0);
        WriteFile(SourceOf(x), "x, mastered again: a new file at the same path\n");
        WriteList(after);

        int step = 0;
        const int code = UpdateInChild([&] {
            if (++step == killAt)
                _exit(9);
        });
        ASSERT_TRUE(code == 9 || code == 0) << code;
        ranThrough = code == 0;
        kills += code == 9 ? 1 : 0;
        if (killAt % 2 == 1) {
            ASSERT_TRUE(Fs->Remount()) << Fs->Error();
        }

        const ProcessResult r = Run({"--update", "--json", List});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const json doc = json::parse(r.Out);
        std::map<std::string, std::string> statusOf;
        for (const json& entry : doc.at("entries"))
            statusOf[entry.at("target")] = entry.at("status");
        EXPECT_EQ(statusOf.at(Out + "/AA004_x.mp3"), "copied") << "its source changed";
        for (const char* name : {"AA001_song.mp3", "AA002_song.mp3", "AA003_z.mp3"})
            EXPECT_NE(statusOf.at(Out + "/" + name), "copied") << name << ": renamed before the kill, or now";
        ExpectCopiesOf(after);
        ExpectEntriesInListOrder(after);
    }
    EXPECT_TRUE(ranThrough) << "the renames have more steps than the test tries";
    EXPECT_GE(kills, 4);

    // The next update finds everything in place.
    const json again = json::parse(Run({"--update", "--json", List}).Out);
    const json& entries = again.at("entries");
    EXPECT_EQ(entries.size(), after.size());
    for (const json& entry : entries)
        EXPECT_EQ(entry.at("status"), "kept") << entry.at("target");
}

// An update killed once its renames were made, before it could note them done: the next update,
// after the stick was put back, still knows the renamed copies as ours and keeps them. The songs are
// old, so a rename that stamped its own time on a copy would leave it unknown.
TEST_P(UpdateOnMedia, CopiesRenamedBeforeAKillAreKeptByTheNextUpdate)
{
    const Song x{"m", "x.mp3"}, y{"m", "y.mp3"}, z{"m", "z.mp3"};
    MakeSongs({x, y, z}, 3);
    const struct timespec longAgo[2] = {{1600000000, 0}, {1600000000, 0}};
    for (const Song& s : {x, y, z})
        ASSERT_EQ(utimensat(AT_FDCWD, SourceOf(s).c_str(), longAgo, 0), 0);
    WriteList({x, y, z});
    ASSERT_EQ(Run({"--quiet", List}).ExitCode, 0);
    const std::vector<Song> after{z, x};  // y removed: x and z each take the name before theirs
    WriteList(after);

    const int code = UpdateInChild([&] {
        if (Exists(Out + "/" + Target(0, z)))
            _exit(9);
    });
    ASSERT_EQ(code, 9) << "killed once the last rename was made";
    ASSERT_TRUE(Fs->Remount()) << Fs->Error();

    const ProcessResult r = Run({"--update", "--json", List});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    for (const json& entry : json::parse(r.Out).at("entries"))
        EXPECT_EQ(entry.at("status"), "kept") << entry.at("target");
    ExpectCopiesOf(after);
}

INSTANTIATE_TEST_SUITE_P(Media, UpdateOnMedia,
                         ::testing::Values(UpdateFs{"fat32", FsKind::Fat32}, UpdateFs{"exfat", FsKind::ExFat}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sortena::testing
