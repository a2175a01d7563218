// Renames killed at each step and at random moments on the file systems a stick is read with, and
// the next FinishRenames, after the stick was taken out and put back too.
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "RenameFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace sortena::testing {
namespace {

// One file system to run the tests on; PrintTo makes gtest show its name in place of raw bytes.
struct RenameFs {
    const char* Name;
    FsKind Kind;
    friend void PrintTo(const RenameFs& c, std::ostream* os) { *os << c.Name; }
};

// Mounts a fresh file system of the parameter's kind for each test. Tests work in separate folders
// below its root, so what one killed run leaves behind can't mix with the next.
class RenamesOnMedia : public ::testing::TestWithParam<RenameFs> {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets an Fs that was
        // never created.
        if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
            GTEST_SKIP() << why;
        Tmp.MakeDir("fs");
        Fs = std::make_unique<MountedFs>(GetParam().Kind, Tmp / "fs");
        ASSERT_TRUE(Fs->Mount()) << Fs->Error();
        // The seed differs from run to run, so the tests that use it print it in their traces;
        // putting that number here repeats the same draws.
        std::random_device device;
        Seed = device();
    }

    // A tmpfs lives in memory and loses its files when unmounted, so it can't stand for a stick
    // put back.
    bool CanRemount() const { return GetParam().Kind != FsKind::Tmpfs; }

    std::string FreshDir(const std::string& name) const
    {
        const std::string dir = Fs->Dir() + "/" + name;
        mkdir(dir.c_str(), 0755);
        return dir;
    }

    // Declared before Fs because members are destroyed in reverse order: the mount object goes
    // first, then the folder its mount point lies in.
    TempDir Tmp;
    std::unique_ptr<MountedFs> Fs;
    unsigned Seed = 0;
};

TEST_P(RenamesOnMedia, KilledAtEachStepEveryFileStaysOnceAndIsFinishedAfterAStickPutBack)
{
    // A complete run in a folder of its own gives the number of steps, so the loop below can kill
    // before each one, from 0 to steps - 1.
    const int steps = [&] {
        const std::string dir = FreshDir("count");
        MakeFiles(dir, EveryShapeFiles);
        return StepsOf(dir, EveryShape);
    }();
    std::mt19937 random(Seed);
    // Marks up to three random steps for a remount, fewer if a draw repeats, and none on tmpfs.
    std::vector<bool> remountAfter(static_cast<std::size_t>(steps), false);
    for (int i = 0; i < 3 && CanRemount(); ++i)
        remountAfter[random() % remountAfter.size()] = true;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step) + " of " + std::to_string(steps) + ", seed " +
                     std::to_string(Seed));
        const std::string dir = FreshDir("kill" + std::to_string(step));
        MakeFiles(dir, EveryShapeFiles);
        ASSERT_TRUE(KilledAtStep(dir, EveryShape, step));
        if (remountAfter[static_cast<std::size_t>(step)]) {
            ASSERT_TRUE(Fs->Remount()) << Fs->Error();
        }
        // Checked before Finish as well as after it: even the state a kill leaves behind must hold
        // each file exactly once.
        EXPECT_EQ(EachFileOnce(ReadFolder(dir), EveryShapeFiles, EveryShape), "");
        Finish(dir);
        // A kill before step 0 or 1 may come before the plan is recorded. Finish then has nothing
        // to complete, and the old names are a valid result.
        if (step >= 2) {  // with the plan in the journal
            EXPECT_EQ(AllRenamed(ReadFolder(dir), EveryShapeFiles, EveryShape), "");
        }
        EXPECT_EQ(EachFileOnce(ReadFolder(dir), EveryShapeFiles, EveryShape), "");
    }
}

TEST_P(RenamesOnMedia, KilledAtRandomMomentsAWholeFolderShiftedByOneIsFinished)
{
    // Each file takes its neighbour's name: one cycle through the whole folder, and a swap.
    constexpr int Count = 60;
    std::vector<std::string> files;
    for (int i = 0; i < Count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.mp3", i);
        files.push_back(name);
    }
    // The first 58 files form the cycle, 000 to 001 and so on until 057 to 000, and 058 and 059
    // swap. Every target is taken at the start, so no file can simply move to a free name.
    std::vector<platform::RenameRequest> requests;
    for (int i = 0; i < Count - 2; ++i)
        requests.push_back({files[static_cast<std::size_t>(i)], files[static_cast<std::size_t>((i + 1) % (Count - 2))]});
    requests.push_back({files[Count - 2], files[Count - 1]});
    requests.push_back({files[Count - 1], files[Count - 2]});

    // How long a whole set takes here, to kill within it.
    const std::string timed = FreshDir("timed");
    MakeFiles(timed, files);
    const auto start = std::chrono::steady_clock::now();
    StepsOf(timed, requests);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // The timed run was not interrupted, so it also shows that the requests work before any kill
    // is judged.
    ASSERT_EQ(AllRenamed(ReadFolder(timed), files, requests), "");

    std::mt19937 random(Seed);
    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        // The delay lies between 0 and the measured time; adding 1 includes that upper end and
        // keeps the divisor from being zero.
        const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(took.count() + 1));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay.count()) +
                     " µs of " + std::to_string(took.count()) + ", seed " + std::to_string(Seed));
        const std::string dir = FreshDir("round" + std::to_string(round));
        MakeFiles(dir, files);
        const pid_t pid = fork();
        if (pid == 0) {
            const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            platform::RenameAll(dirFd, requests);
            // Ends the child without running the destructors and exit handlers it inherited, which
            // belong to the parent's test and mount.
            _exit(0);
        }
        std::this_thread::sleep_for(delay);
        // If the child has already finished, it stays a zombie until waitpid, so its pid can't
        // have passed to another process.
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting comes before any look at the folder, so no rename is still running. A child that
        // exited by itself before the signal adds 0 to killed.
        waitpid(pid, &status, 0);
        killed += WIFSIGNALED(status);
        // Of the eight rounds, 2 and 5 remount.
        if (round % 3 == 2 && CanRemount()) {
            ASSERT_TRUE(Fs->Remount()) << Fs->Error();
        }
        EXPECT_EQ(EachFileOnce(ReadFolder(dir), files, requests), "");
        Finish(dir);
        const FolderState after = ReadFolder(dir);
        EXPECT_EQ(EachFileOnce(after, files, requests), "");
        // Killed before its plan was written, it left the folder as it was: both are whole.
        const auto first = after.Files.find(files[0]);
        // After a completed set 000.mp3 holds what was in 057.mp3. Finding its own content there
        // means the cycle was not carried out, and only then is the check for new names left out.
        if (first == after.Files.end() || first->second != ContentOf(files[0])) {
            EXPECT_EQ(AllRenamed(after, files, requests), "");
        }
    }
    // If every child finished before its signal, the rounds would have tested no interruption at
    // all.
    EXPECT_GT(killed, 0);
}

// fusefat stamps a renamed file with the time of the rename; an update knows its copies by their
// times, so every rename keeps them, when run through and when finished after a kill.
TEST_P(RenamesOnMedia, RenamedFilesKeepTheirTimes)
{
    const std::string counted = FreshDir("count");
    MakeFiles(counted, EveryShapeFiles);
    const int steps = StepsOf(counted, EveryShape);
    constexpr std::time_t Long = 1600000000;  // even: FAT keeps two seconds
    // Step numbers end at steps - 1, so a kill at steps never happens and the renames run through;
    // steps / 2 stops them midway and leaves the rest to Finish.
    for (const int killAt : {steps, steps / 2}) {
        SCOPED_TRACE("killed before step " + std::to_string(killAt) + " of " + std::to_string(steps));
        const std::string dir = FreshDir("times" + std::to_string(killAt));
        MakeFiles(dir, EveryShapeFiles);
        const struct timespec times[2] = {{Long, 0}, {Long, 0}};
        for (const std::string& name : EveryShapeFiles)
            ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/" + name).c_str(), times, 0), 0) << name;
        EXPECT_EQ(KilledAtStep(dir, EveryShape, killAt), killAt < steps);
        // The remount makes the times below come from the medium and not from what the earlier
        // mount still had in memory.
        if (CanRemount()) {
            ASSERT_TRUE(Fs->Remount()) << Fs->Error();
        }
        Finish(dir);
        const FolderState after = ReadFolder(dir);
        // Asserted before the loop, so the times are read from a folder where every file already
        // has its new name.
        ASSERT_EQ(AllRenamed(after, EveryShapeFiles, EveryShape), "");
        for (const auto& [name, content] : after.Files) {
            struct stat st;
            ASSERT_EQ(stat((dir + "/" + name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mtim.tv_sec, Long) << name;
        }
    }
}

// The last argument names each instance after its file system, giving test names that end in
// /fat32, for example. gtest requires these names to be unique and free of special characters.
INSTANTIATE_TEST_SUITE_P(Media, RenamesOnMedia,
                         ::testing::Values(RenameFs{"tmpfs", FsKind::Tmpfs}, RenameFs{"fat32", FsKind::Fat32},
                                           RenameFs{"exfat", FsKind::ExFat}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sortena::testing
