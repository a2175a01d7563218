// The entries of a FAT or exFAT folder put in the list's order, read after the stick was taken out
// and put back (exFAT through FUSE lists the files of the current mount newest first).
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "RenameFixtures.h"
#include "platform/EntryReorder.h"
#include "platform/FileHandle.h"
#include "platform/Medium.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

namespace sortena::testing {
namespace {

using platform::EntryNames;
using platform::FileHandle;
using platform::InWantedOrder;

struct OrderFs {
    const char* Name;
    FsKind Kind;
    friend void PrintTo(const OrderFs& c, std::ostream* os) { *os << c.Name; }
};

// The .mp3 ending is what CopiesIn picks these by.
const std::vector<std::string> Copies = {"001.mp3", "002.mp3", "003.mp3", "004.mp3", "005.mp3"};

class EntryOrderOnMedia : public ::testing::TestWithParam<OrderFs> {
protected:
    // A skip or a failed ASSERT in here keeps gtest from running the test body, so the bodies use
    // Fs and Dir without checking them.
    void SetUp() override
    {
        if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
            GTEST_SKIP() << why;
        Tmp.MakeDir("fs");
        Fs = std::make_unique<MountedFs>(GetParam().Kind, Tmp / "fs");
        ASSERT_TRUE(Fs->Mount()) << Fs->Error();
        Dir = Fs->Dir() + "/out";
        mkdir(Dir.c_str(), 0755);
        // Made out of order, the user's file among them.
        MakeFiles(Dir, {"003.mp3", "notes.txt", "001.mp3", "005.mp3", "002.mp3", "004.mp3"});
        ASSERT_TRUE(Fs->Remount()) << Fs->Error();
    }

    FileHandle OpenDir() const { return FileHandle(open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

    // Keeps the order of the entries and drops notes.txt, so a comparison with the wanted list
    // does not depend on where the user's file lies.
    static std::vector<std::string> CopiesIn(const std::vector<std::string>& entries)
    {
        std::vector<std::string> copies;
        for (const std::string& e : entries) {
            if (e.ends_with(".mp3"))
                copies.push_back(e);
        }
        return copies;
    }

    // Each file once, as it was made, and nothing of ours left.
    std::string AllThere() const
    {
        // Compares whole maps of name to content: a missing, extra or changed file fails alike,
        // while the order plays no part. The message has names only, so the expected names in it
        // mean that some content differs.
        const FolderState state = ReadFolder(Dir);
        std::map<std::string, std::string> expected;
        for (const std::string& n : Copies)
            expected[n] = ContentOf(n);
        expected["notes.txt"] = ContentOf("notes.txt");
        if (state.Files == expected)
            return {};
        std::string got;
        for (const auto& [name, content] : state.Files)
            got += " " + name;
        return "the folder holds" + got;
    }

    TempDir Tmp;
    // Declared after Tmp and so destroyed before it, which takes the mount down while the work
    // folder is still there.
    std::unique_ptr<MountedFs> Fs;
    std::string Dir;
};

TEST_P(EntryOrderOnMedia, FilesOutOfOrderAreInTheListsOrderOnTheMediumAndTheUsersFileStays)
{
    // An update knows a copy by its time: a move that stamped its own on one would leave it unknown.
    constexpr std::time_t Long = 1600000000;
    // Access time, then modification time. The number of seconds is even, and FAT keeps
    // modification times in steps of two seconds, so it reads back exactly.
    const struct timespec longAgo[2] = {{Long, 0}, {Long, 0}};
    for (const std::string& name : Copies)
        ASSERT_EQ(utimensat(AT_FDCWD, (Dir + "/" + name).c_str(), longAgo, 0), 0) << name;
    bool shown = false;
    {
        // The block ends the handle before Remount: a folder still open on the mount would keep it
        // busy for umount.
        const FileHandle dirFd = OpenDir();
        shown = platform::ShowsEntryOrderNow(platform::DescribeMedium(dirFd.Get()));
        EXPECT_EQ(shown, GetParam().Kind == FsKind::Fat32);
        ASSERT_FALSE(InWantedOrder(EntryNames(dirFd.Get()), Copies)) << "made out of order, read in order";
        const platform::OrderResult r = platform::PutInOrder(dirFd.Get(), Copies, shown);
        EXPECT_TRUE(r.Reordered);
        EXPECT_EQ(r.Moved, Copies.size());
        EXPECT_EQ(r.Error, 0);
        if (shown) {
            EXPECT_EQ(CopiesIn(EntryNames(dirFd.Get())), Copies) << "as the medium will have them";
        }
    }
    ASSERT_TRUE(Fs->Remount()) << Fs->Error();
    EXPECT_EQ(CopiesIn(EntryNames(OpenDir().Get())), Copies);
    EXPECT_EQ(AllThere(), "");
    for (const std::string& name : Copies) {
        struct stat st;
        ASSERT_EQ(stat((Dir + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mtim.tv_sec, Long) << name;
    }

    // One removed, one added in its entry: where readdir shows the order, only the files from the
    // first out of place on are moved.
    std::remove((Dir + "/002.mp3").c_str());
    MakeFiles(Dir, {"007.mp3"});
    const std::vector<std::string> wanted = {"001.mp3", "003.mp3", "004.mp3", "005.mp3", "007.mp3"};
    {
        const FileHandle dirFd = OpenDir();
        // With 007.mp3 in the entry 002.mp3 left, FAT lists 001, 007, 003, 004, 005. Only 001 is
        // in its place, so the other four move; where the order cannot be seen, all five do.
        EXPECT_EQ(platform::PutInOrder(dirFd.Get(), wanted, shown).Moved, shown ? 4u : 5u);
    }
    ASSERT_TRUE(Fs->Remount()) << Fs->Error();
    const FileHandle dirFd = OpenDir();
    EXPECT_EQ(CopiesIn(EntryNames(dirFd.Get())), wanted);
    EXPECT_EQ(ReadFile(Dir + "/notes.txt"), ContentOf("notes.txt"));
    // On exFAT, where shown is false, the call does not go by the order it finds and reports a
    // reorder again.
    EXPECT_EQ(platform::PutInOrder(dirFd.Get(), wanted, shown).Reordered, !shown) << "in order already";
}

TEST_P(EntryOrderOnMedia, KilledAtAnyStepEveryFileIsBackInTheFolderAfterFinishOrder)
{
    int steps = 0;
    {
        // Counted on a whole run, which leaves every file there.
        const FileHandle dirFd = OpenDir();
        // Passing false has each run move every file, although this one already leaves them in
        // order; otherwise the later runs on FAT would have no steps to be killed at.
        platform::PutInOrder(dirFd.Get(), Copies, false, [&] { ++steps; });
        ASSERT_EQ(AllThere(), "");
    }
    std::mt19937 random(std::random_device{}());
    // Lies between 0 and steps - 1, so exactly one pass of the loop recovers after a new mount,
    // the others on the mount where the kill happened.
    const int remountAt = static_cast<int>(random() % static_cast<unsigned>(steps));
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step) + " of " + std::to_string(steps));
        const pid_t pid = fork();
        if (pid == 0) {
            const int dirFd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int count = 0;
            // count is compared and then raised, so step 0 dies at the first call. SIGKILL cannot
            // be caught, so no cleanup runs in the child.
            platform::PutInOrder(dirFd, Copies, false, [&] {
                if (count++ == step)
                    raise(SIGKILL);
            });
            // Reached only when the step never came; the parent then fails on WIFSIGNALED. _exit
            // leaves out the fixture's destructors, which would unmount the parent's file system.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (step == remountAt) {
            ASSERT_TRUE(Fs->Remount()) << Fs->Error();
        }
        const FileHandle dirFd = OpenDir();
        platform::FinishOrder(dirFd.Get());
        EXPECT_EQ(AllThere(), "");
        EXPECT_TRUE(platform::NamesIn(dirFd.Get(), platform::IsOrderFolderName).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Media, EntryOrderOnMedia,
                         ::testing::Values(OrderFs{"fat32", FsKind::Fat32}, OrderFs{"exfat", FsKind::ExFat}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sortena::testing
