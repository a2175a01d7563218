#include "CopyFixtures.h"
#include "platform/CopyJournal.h"
#include "platform/FileCopy.h"
#include "platform/Medium.h"
#include "platform/Temporaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace sortena;
using namespace sortena::testing;
using platform::CopyResult;
using platform::CopyStatus;

namespace {

std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

using platform::PublishWay;

// Every way a guarded copy can be published, each forced on the test's own file system, which has
// them all; copies without the guard take an unnamed file only with PublishWay::Unnamed.
constexpr PublishWay AllWays[] = {PublishWay::Unnamed, PublishWay::NoReplaceRename, PublishWay::LinkThenUnlink,
                                  PublishWay::ExclusiveCreate};

std::string WayText(PublishWay way)
{
    switch (way) {
    case PublishWay::Unnamed: return "Unnamed";
    case PublishWay::NoReplaceRename: return "NoReplaceRename";
    case PublishWay::LinkThenUnlink: return "LinkThenUnlink";
    case PublishWay::ExclusiveCreate: return "ExclusiveCreate";
    }
    return "?";
}

}  // namespace

namespace sortena::platform {
void PrintTo(PublishWay way, std::ostream* os) { *os << WayText(way); }
}  // namespace sortena::platform

namespace {

CopyResult Copy(PublishWay way, const std::string& from, const std::string& to, bool failIfExists,
                const platform::CopyHints& hints = {}, platform::MadeFile* made = nullptr)
{
    const std::size_t slash = to.rfind('/');
    platform::OutputFolder folder(to.substr(0, slash + 1));
    folder.ForceWay(way);
    return folder.Copy(from, to.substr(slash + 1), failIfExists, hints, made);
}

// Sets the process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(umask(mask)) {}
    ~Umask() { umask(old_); }

private:
    mode_t old_;
};

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::string WayName(const ::testing::TestParamInfo<PublishWay>& info)
{
    return WayText(info.param);
}

class FileCopy : public ::testing::TestWithParam<PublishWay> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Tmp.Path().empty());
        Src = Tmp.MakeDir("src");
        Out = Tmp.MakeDir("out");
    }

    TempDir Tmp;
    std::string Src;
    std::string Out;
};

TEST_P(FileCopy, CopiesContentPermissionBitsAndTimes)
{
    // Larger than the read/write buffer and than one page, with an odd tail.
    const std::string bytes = RandomBytes((3 << 20) + 17, 1);
    WriteFile(Src + "a.bin", bytes);
    chmod((Src + "a.bin").c_str(), 0640);
    const struct timespec times[2] = {{1000000000, 123456789}, {1234567890, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, (Src + "a.bin").c_str(), times, 0), 0);

    for (bool guard : {true, false}) {
        const std::string target = Out + (guard ? "guarded.bin" : "open.bin");
        CopyResult r = Copy(GetParam(), Src + "a.bin", target, guard);
        ASSERT_EQ(r.Status, CopyStatus::Copied) << r.Error;
        EXPECT_EQ(r.Bytes, bytes.size());
        EXPECT_EQ(ReadFile(target), bytes);
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    }
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"guarded.bin", "open.bin"}));  // no temporaries left
}

// A copy made with the source's bits keeps them only where the umask takes none; the copy has the
// source's bits whatever the umask, guarded or not.
TEST_P(FileCopy, PermissionBitsAreTheSourcesWhateverTheUmask)
{
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        for (const mode_t mode : {mode_t(0644), mode_t(0600), mode_t(0755), mode_t(0751), mode_t(0)}) {
            const std::string name = std::to_string(mask) + "-" + std::to_string(mode);
            WriteFile(Src + name, "bits");
            ASSERT_EQ(chmod((Src + name).c_str(), mode), 0);
            Umask scoped(mask);
            for (bool guard : {true, false}) {
                const std::string target = Out + name + (guard ? "-guarded" : "-open");
                ASSERT_EQ(Copy(GetParam(), Src + name, target, guard).Status, CopyStatus::Copied) << target;
                EXPECT_EQ(ModeOf(target), mode) << target;
            }
        }
    }
}

// A folder's default ACL, not the umask, decides a new file's bits: the copy still gets the source's.
TEST_P(FileCopy, PermissionBitsAreTheSourcesUnderADefaultAcl)
{
    // user::r--, group::---, other::--- in the kernel's form of an ACL.
    const unsigned char acl[] = {2, 0, 0, 0,                                 // version
                                 1, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,         // ACL_USER_OBJ r
                                 4, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,         // ACL_GROUP_OBJ
                                 0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};     // ACL_OTHER
    if (setxattr(Out.c_str(), "system.posix_acl_default", acl, sizeof acl, 0) != 0)
        GTEST_SKIP() << "no default ACL on this file system (" << std::strerror(errno) << ")";
    WriteFile(Src + "a", "acl");
    chmod((Src + "a").c_str(), 0644);
    Umask scoped(0);
    for (bool guard : {true, false}) {
        const std::string target = Out + (guard ? "guarded" : "open");
        ASSERT_EQ(Copy(GetParam(), Src + "a", target, guard).Status, CopyStatus::Copied);
        EXPECT_EQ(ModeOf(target), 0644u) << target;
    }
}

// What a caller saw a moment ago spares the copy its own look; what has changed since is met all
// the same, with the status the look would have given.
TEST_P(FileCopy, HintsThatNoLongerHoldGiveTheStatusesALookWould)
{
    const platform::CopyHints seen{.SourceRegular = true, .TargetFree = true};
    WriteFile(Src + "a", "a");
    mkdir((Src + "folder").c_str(), 0755);
    ASSERT_EQ(mkfifo((Src + "pipe").c_str(), 0644), 0);  // no writer: a blocking open would hang here
    for (bool guard : {true, false}) {
        EXPECT_EQ(Copy(GetParam(), Src + "pipe", Out + "p", guard, seen).Status, CopyStatus::NotRegular);
        EXPECT_EQ(Copy(GetParam(), Src + "folder", Out + "f", guard, seen).Status, CopyStatus::NotRegular);
        EXPECT_EQ(Copy(GetParam(), Src + "gone", Out + "g", guard, seen).Status, CopyStatus::SourceMissing);
    }
    EXPECT_TRUE(Listing(Out).empty());

    WriteFile(Out + "taken", "kept");
    mkdir((Out + "dir").c_str(), 0755);
    ASSERT_EQ(symlink((Tmp / "elsewhere").c_str(), (Out + "dangling").c_str()), 0);
    EXPECT_EQ(Copy(GetParam(), Src + "a", Out + "taken", true, seen).Status, CopyStatus::TargetExists);
    EXPECT_EQ(Copy(GetParam(), Src + "a", Out + "dangling", true, seen).Status, CopyStatus::TargetExists);
    EXPECT_EQ(Copy(GetParam(), Src + "a", Out + "dir", true, seen).Status, CopyStatus::TargetIsFolder);
    EXPECT_EQ(Copy(GetParam(), Src + "a", Out + "free", true, seen).Status, CopyStatus::Copied);
    EXPECT_EQ(ReadFile(Out + "taken"), "kept");
    EXPECT_FALSE(Exists(Tmp / "elsewhere"));
    EXPECT_EQ(ReadFile(Out + "free"), "a");
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"dangling", "dir", "free", "taken"}));
}

TEST_P(FileCopy, EmptyFileAndLinkToAFile)
{
    WriteFile(Src + "empty", "");
    WriteFile(Src + "real.txt", "pointed at");
    ASSERT_EQ(symlink((Src + "real.txt").c_str(), (Src + "link.txt").c_str()), 0);

    EXPECT_EQ(Copy(GetParam(), Src + "empty", Out + "empty", true).Status, CopyStatus::Copied);
    EXPECT_TRUE(Exists(Out + "empty"));
    EXPECT_EQ(ReadFile(Out + "empty"), "");

    EXPECT_EQ(Copy(GetParam(), Src + "link.txt", Out + "copy.txt", true).Status, CopyStatus::Copied);
    struct stat st;
    ASSERT_EQ(lstat((Out + "copy.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));  // the content, not a second link
    EXPECT_EQ(ReadFile(Out + "copy.txt"), "pointed at");
}

TEST_P(FileCopy, GuardKeepsWhatIsThereAndOffReplacesIt)
{
    WriteFile(Src + "new", "new content");
    WriteFile(Out + "taken", "old content");
    chmod((Out + "taken").c_str(), 0444);
    CopyResult r = Copy(GetParam(), Src + "new", Out + "taken", true);
    EXPECT_EQ(r.Status, CopyStatus::TargetExists);
    EXPECT_EQ(r.Error, EEXIST);
    EXPECT_EQ(ReadFile(Out + "taken"), "old content");

    // A dangling link is a taken name too: the copy neither replaces it nor writes through it.
    ASSERT_EQ(symlink((Tmp / "elsewhere").c_str(), (Out + "dangling").c_str()), 0);
    EXPECT_EQ(Copy(GetParam(), Src + "new", Out + "dangling", true).Status, CopyStatus::TargetExists);
    EXPECT_FALSE(Exists(Tmp / "elsewhere"));

    EXPECT_EQ(Copy(GetParam(), Src + "new", Out + "taken", false).Status, CopyStatus::Copied);
    EXPECT_EQ(ReadFile(Out + "taken"), "new content");
    // Without the guard a link in the way is replaced, not written through.
    EXPECT_EQ(Copy(GetParam(), Src + "new", Out + "dangling", false).Status, CopyStatus::Copied);
    EXPECT_FALSE(Exists(Tmp / "elsewhere"));
    // A folder in the way is never replaced.
    mkdir((Out + "folder").c_str(), 0755);
    EXPECT_EQ(Copy(GetParam(), Src + "new", Out + "folder", false).Status, CopyStatus::TargetIsFolder);
    EXPECT_EQ(Copy(GetParam(), Src + "new", Out + "folder", true).Status, CopyStatus::TargetIsFolder);
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"dangling", "folder", "taken"}));
}

// What a copy tells of the file it made is what the folder shows under the name afterwards (the run
// journal records it for undo); a copy that made nothing tells nothing.
TEST_P(FileCopy, TellsTheFileItMadeAsTheFolderShowsIt)
{
    WriteFile(Src + "a", "some content");
    const struct timespec times[2] = {{1000000000, 5}, {1234567890, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, (Src + "a").c_str(), times, 0), 0);
    WriteFile(Out + "replaced", "the file that was there");
    auto expectMatches = [](const platform::MadeFile& made, const std::string& path) {
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(made.Known);
        EXPECT_EQ(made.Id, (platform::FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}));
        EXPECT_EQ(made.Size, static_cast<std::uint64_t>(st.st_size));
        EXPECT_EQ(made.MtimeNs, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    };
    const struct {
        const char* Name;
        bool Guard;
    } cases[] = {{"guarded", true}, {"open", false}, {"replaced", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::MadeFile made;
        ASSERT_EQ(Copy(GetParam(), Src + "a", Out + c.Name, c.Guard, {}, &made).Status, CopyStatus::Copied);
        expectMatches(made, Out + c.Name);
        EXPECT_EQ(made.MtimeNs, 1234567890987654321);  // the source's time, kept
        EXPECT_EQ(made.Size, 12u);
    }

    platform::OutputFolder folder(Out);
    folder.ForceWay(GetParam());
    platform::MadeFile made;
    ASSERT_TRUE(folder.WriteFile("list.m3u8", "#EXTM3U\n", true, &made).Ok());
    expectMatches(made, Out + "list.m3u8");

    EXPECT_EQ(folder.Copy(Src + "a", "guarded", true, {}, &made).Status, CopyStatus::TargetExists);
    EXPECT_FALSE(made.Known);
    made.Known = true;
    EXPECT_EQ(folder.Copy(Src + "missing", "new", false, {}, &made).Status, CopyStatus::SourceMissing);
    EXPECT_FALSE(made.Known);
}

TEST_P(FileCopy, SourcesThatAreNotRegularFilesAreRefusedAtOnce)
{
    mkdir((Src + "folder").c_str(), 0755);
    ASSERT_EQ(mkfifo((Src + "pipe").c_str(), 0644), 0);  // no writer: a blocking open would hang here
    ASSERT_EQ(symlink((Src + "pipe").c_str(), (Src + "link-to-pipe").c_str()), 0);
    for (const std::string& source : {Src + "folder", Src + "pipe", Src + "link-to-pipe", std::string("/dev/null")}) {
        EXPECT_EQ(Copy(GetParam(), source, Out + "x", true).Status, CopyStatus::NotRegular) << source;
        EXPECT_EQ(Copy(GetParam(), source, Out + "x", false).Status, CopyStatus::NotRegular) << source;
    }
    EXPECT_TRUE(Listing(Out).empty());
}

TEST_P(FileCopy, MissingSourceAndMissingFolderAndBadNames)
{
    WriteFile(Src + "a", "a");
    EXPECT_EQ(Copy(GetParam(), Src + "gone", Out + "x", true).Status, CopyStatus::SourceMissing);
    EXPECT_EQ(Copy(GetParam(), Src + "a/below", Out + "x", true).Status, CopyStatus::SourceMissing);
    EXPECT_EQ(Copy(GetParam(), Src + "a", Tmp / "nowhere/x", true).Status, CopyStatus::TargetDirMissing);
    EXPECT_EQ(Copy(GetParam(), Src + "a", Out + std::string(300, 'n'), true).Status, CopyStatus::NameNotAllowed);
    EXPECT_EQ(Copy(GetParam(), Src + "a", Out + std::string("a\0b", 3), true).Status, CopyStatus::NameNotAllowed);
    EXPECT_TRUE(Listing(Out).empty());
}

// Files in /proc report size 0 but have content; files in /sys report a page and hold less.
TEST_P(FileCopy, FileThatReportsNoSizeIsReadToItsEnd)
{
    CopyResult r = Copy(GetParam(), "/proc/self/status", Out + "status", true);
    ASSERT_EQ(r.Status, CopyStatus::Copied) << r.Error;
    EXPECT_GT(r.Bytes, 0u);
    EXPECT_NE(ReadFile(Out + "status").find("Name:"), std::string::npos);

    const std::string sysFile = "/sys/kernel/uevent_seqnum";
    struct stat st {};
    if (stat(sysFile.c_str(), &st) != 0 || st.st_size == 0)
        return;
    r = Copy(GetParam(), sysFile, Out + "seqnum", true);
    ASSERT_EQ(r.Status, CopyStatus::Copied) << r.Error;
    const std::string copied = ReadFile(Out + "seqnum");
    EXPECT_EQ(r.Bytes, copied.size());
    EXPECT_LT(copied.size(), static_cast<std::size_t>(st.st_size));
    EXPECT_FALSE(copied.empty());
    EXPECT_EQ(copied.back(), '\n');
}

TEST_P(FileCopy, ReadErrorLeavesNoFile)
{
    // /proc/self/mem is a regular file whose first page cannot be read.
    for (bool guard : {true, false}) {
        CopyResult r = Copy(GetParam(), "/proc/self/mem", Out + "mem", guard);
        EXPECT_EQ(r.Status, CopyStatus::Other);
        EXPECT_EQ(r.Error, EIO);
    }
    EXPECT_TRUE(Listing(Out).empty());
}

// A file size limit makes the write fail part-way, as a full disk would.
TEST_P(FileCopy, FailurePartWayLeavesNoFileUnderAnyName)
{
    const std::string bytes = RandomBytes(1 << 20, 2);
    WriteFile(Src + "big", bytes);
    WriteFile(Out + "taken", "keep me");
    const PublishWay way = GetParam();
    int code = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{64 << 10, 64 << 10};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
            return 10;
        if (Copy(way, Src + "big", Out + "new", true).Status == CopyStatus::Copied)
            return 11;
        if (Copy(way, Src + "big", Out + "taken", false).Status == CopyStatus::Copied)
            return 12;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"taken"});
    EXPECT_EQ(ReadFile(Out + "taken"), "keep me");
}

// Whoever takes the name first keeps it: either the copy is there whole, or the rival's file is
// there untouched and the copy says so.
TEST_P(FileCopy, GuardHoldsAgainstAFileAppearingDuringTheCopy)
{
    const std::string bytes = RandomBytes(4 << 20, 3);
    WriteFile(Src + "big", bytes);
    int copyWon = 0;
    int rivalWon = 0;
    for (int round = 0; round < 12; ++round) {
        const std::string target = Out + "t" + std::to_string(round);
        std::atomic<bool> done{false};
        CopyResult r;
        std::thread copier([&] {
            r = Copy(GetParam(), Src + "big", target, true);
            done = true;
        });
        bool rival = false;
        // Later rounds start the rival later, so that both orders happen.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 400));
        while (!done && !rival) {
            int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                rival = true;
                (void)!write(fd, "rival", 5);
                close(fd);
            }
        }
        copier.join();
        if (rival) {
            ++rivalWon;
            EXPECT_EQ(r.Status, CopyStatus::TargetExists);
            EXPECT_EQ(ReadFile(target), "rival");
        } else {
            ++copyWon;
            EXPECT_EQ(r.Status, CopyStatus::Copied);
            EXPECT_EQ(ReadFile(target), bytes);
        }
    }
    EXPECT_EQ(copyWon + rivalWon, 12);
    EXPECT_EQ(Listing(Out).size(), 12u);  // no temporaries left
}

INSTANTIATE_TEST_SUITE_P(Ways, FileCopy, ::testing::ValuesIn(AllWays), WayName);

// Permission faults need an unprivileged process: as root the test drops to nobody in a child.
class FileCopyPermissions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Tmp.Path().empty());
        Src = Tmp.MakeDir("src");
        Out = Tmp.MakeDir("out");
        ReadOnly = Tmp.MakeDir("readonly");
        WriteFile(Src + "secret", "secret");
        WriteFile(Src + "open", "open");
        chmod((Src + "secret").c_str(), 0000);
        chmod((Src + "open").c_str(), 0644);
        // Nobody may enter the folders and write into out, but not into readonly.
        chmod(Tmp.Path().c_str(), 0755);
        chmod(Src.c_str(), 0755);
        chmod(Out.c_str(), 0777);
        chmod(ReadOnly.c_str(), 0555);
    }

    TempDir Tmp;
    std::string Src;
    std::string Out;
    std::string ReadOnly;
};

TEST_F(FileCopyPermissions, UnreadableSourceAndReadOnlyFolderAreReported)
{
    int code = Unprivileged([&] {
        if (access((Src + "secret").c_str(), R_OK) == 0)
            return 98;  // permissions are not enforced here
        for (PublishWay way : AllWays) {
            if (Copy(way, Src + "secret", Out + "s", true).Status != CopyStatus::SourceUnreadable)
                return 1;
            if (Copy(way, Src + "open", ReadOnly + "o", true).Status != CopyStatus::NoPermission)
                return 2;
            if (Copy(way, Src + "open", ReadOnly + "o", false).Status != CopyStatus::NoPermission)
                return 3;
            const std::string name = WayText(way);
            if (Copy(way, Src + "open", Out + name + "-replacing", false).Status != CopyStatus::Copied)
                return 4;
            // Without the capability to link an open file directly, the unnamed file goes through /proc.
            if (Copy(way, Src + "open", Out + name + "-guarded", true).Status != CopyStatus::Copied)
                return 5;
        }
        return 0;
    });
    if (code == NoUnprivilegedUser)
        GTEST_SKIP() << "cannot switch to an unprivileged user (setuid 65534 refused) to meet a permission fault";
    if (code == 98)
        GTEST_SKIP() << "this file system does not enforce permission bits";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"ExclusiveCreate-guarded", "ExclusiveCreate-replacing",
                                                       "LinkThenUnlink-guarded", "LinkThenUnlink-replacing",
                                                       "NoReplaceRename-guarded", "NoReplaceRename-replacing",
                                                       "Unnamed-guarded", "Unnamed-replacing"}));
    EXPECT_TRUE(Listing(ReadOnly).empty());
}

}  // namespace

namespace {

// A source written to while it is copied (here shrunk and grown back again and again, so that every
// moment of the copy meets a change) has a copy that matches neither version: the entry fails and
// nothing of the copy stays, under its name or any other; the copy records the hash of what it wrote.
TEST_P(FileCopy, ASourceChangedWhileItIsCopiedFailsAndLeavesNothing)
{
    const std::string content = RandomBytes(8 << 20, 5);
    WriteFile(Src + "growing", content);
    for (const bool guard : {true, false}) {
        SCOPED_TRACE(guard ? "guarded" : "replacing");
        // The writer may not get the processor while a copy of a few milliseconds runs (a loaded
        // machine): a copy it left alone must be whole, and one of a few tries must meet it.
        bool met = false;
        for (int attempt = 0; attempt < 8 && !met; ++attempt) {
            const int fd = open((Src + "growing").c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            std::atomic<bool> stop = false;
            std::thread writer([&] {
                while (!stop) {
                    (void)!ftruncate(fd, static_cast<off_t>(content.size() / 2));
                    (void)!ftruncate(fd, static_cast<off_t>(content.size()));
                }
            });
            platform::MadeFile made;
            const CopyResult r = Copy(GetParam(), Src + "growing", Out + "AA001_growing", guard, {}, &made);
            stop = true;
            writer.join();
            close(fd);
            if (r.Status == CopyStatus::SourceChanged) {
                met = true;
                EXPECT_FALSE(made.Known);
                EXPECT_TRUE(Listing(Out).empty());
            } else {
                ASSERT_EQ(r.Status, CopyStatus::Copied);
                const std::string copied = ReadFile(Out + "AA001_growing");
                const std::string half = content.substr(0, content.size() / 2);
                EXPECT_TRUE(copied == content || copied == half || copied == half + std::string(half.size(), '\0'))
                    << "a copy the change did not meet is one whole version";
                std::remove((Out + "AA001_growing").c_str());
            }
        }
        EXPECT_TRUE(met) << "no copy met the change";
    }
    WriteFile(Src + "still", "still");
    platform::MadeFile made;
    ASSERT_EQ(Copy(GetParam(), Src + "still", Out + "AA002_still", true, {}, &made).Status, CopyStatus::Copied);
    const int copy = open((Out + "AA002_still").c_str(), O_RDONLY);
    std::uint64_t hash = 0;
    EXPECT_TRUE(platform::HashOfFile(copy, 5, made.Kind, hash));
    close(copy);
    EXPECT_NE(made.Kind, platform::HashKind::None);
    EXPECT_EQ(hash, made.Hash);
}

// A copy killed part-way through (here by SIGXFSZ, whose default action ends the process at the
// write that passes the file size limit, as a crash would) leaves at most files that the next
// run's clean-up recognises as ours; after it, the folder holds only whole copies.
class KilledCopy : public ::testing::TestWithParam<std::tuple<PublishWay, bool>> {};

TEST_P(KilledCopy, LeavesNothingAfterTheNextRunsCleanUp)
{
    const auto [way, guard] = GetParam();
    TempDir tmp;
    const std::string src = tmp.MakeDir("src");
    const std::string out = tmp.MakeDir("out");
    const std::string big = RandomBytes(2 << 20, 4);
    WriteFile(src + "big", big);
    WriteFile(src + "small", "small");
    WriteFile(out + "AA000_user.txt", "the user's own");

    const int code = InChild([&] {
        struct rlimit noCore{0, 0};
        struct rlimit lim{512 << 10, 512 << 10};
        setrlimit(RLIMIT_CORE, &noCore);
        platform::OutputFolder folder(out);
        folder.ForceWay(way);
        if (folder.Copy(src + "small", "AA001_small", guard).Status != CopyStatus::Copied)
            return 1;
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
            return 2;
        folder.Copy(src + "big", "AA002_big", guard);
        return 3;  // not reached: the limit ends the process in the middle of the copy
    });
    ASSERT_EQ(code, 128 + SIGXFSZ);

    platform::OutputFolder rerun(out);
    rerun.RemoveLeftovers();
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"AA000_user.txt", "AA001_small"}));
    EXPECT_EQ(rerun.Copy(src + "big", "AA002_big", guard).Status, CopyStatus::Copied);
    EXPECT_EQ(ReadFile(out + "AA002_big"), big);
    EXPECT_EQ(ReadFile(out + "AA000_user.txt"), "the user's own");
}

std::string KilledName(const ::testing::TestParamInfo<std::tuple<PublishWay, bool>>& info)
{
    return WayText(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Guarded" : "Replacing");
}

INSTANTIATE_TEST_SUITE_P(Ways, KilledCopy, ::testing::Combine(::testing::ValuesIn(AllWays), ::testing::Bool()),
                         KilledName);

// A killed run's journal in the output folder (there was no state folder) is trusted only for its
// own medium and the names its run makes, and a file it names is removed only as the provable
// partial copy of its source: anything else is the user's, left and named.
TEST(Leftovers, OnlyOurUnlockedTemporariesAndProvablyPartialCopiesAreRemoved)
{
    TempDir tmp;
    OwnStateFolder noState(tmp / "state-is-a-file");
    WriteFile(tmp / "state-is-a-file", "");
    const std::string src = tmp.MakeDir("src");
    const std::string out = tmp.MakeDir("out");
    const int outFd = open(out.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(outFd, 0);
    const std::string medium = platform::MediumIdentity(outFd);
    close(outFd);
    auto text = [](const std::string& t) { return std::to_string(t.size()) + "\n" + t + "\n"; };
    auto intent = [&](const std::string& name, const std::string& source, std::uint64_t size) {
        return "+" + std::to_string(size) + "\n" + text(name) + text(source);
    };
    auto journal = [&](const std::string& onMedium, const std::string& records) {
        return "sortena journal 3\n" + text(out) + text(onMedium) + records;
    };
    const std::string song = RandomBytes(300 << 10, 9);  // beyond two samples: the prefix test reads both ends
    WriteFile(src + "song.mp3", song);
    WriteFile(src + "other.mp3", song);
    WriteFile(src + "done.mp3", "whole");

    WriteFile(out + ".sortena-Dead01", "left by a killed run");
    WriteFile(out + ".sortena-Held02", "a running copy's");
    WriteFile(out + "AA001_done.mp3", "whole");                           // done: never looked at
    WriteFile(out + "AA002_song.mp3", song.substr(0, 200 << 10));         // the partial copy
    WriteFile(out + "AA003_other.mp3", song.substr(0, 100 << 10) + "x");  // the user's: not a prefix
    WriteFile(out + "important.doc", "the user's");                      // not a name a run makes
    WriteFile(out + ".sortena-Jrnl03.journal",
              journal(medium, intent("AA001_done.mp3", src + "done.mp3", 5) + "-" + text("AA001_done.mp3") +
                                  intent("AA002_song.mp3", src + "song.mp3", song.size()) +
                                  intent("AA003_other.mp3", src + "other.mp3", song.size()) +
                                  intent("important.doc", src + "important.doc", 1000) +
                                  intent("../outside", src + "song.mp3", 1000)));
    // Planted or stale: another medium's, an older version's, and one about nothing at all.
    WriteFile(out + "AA004_song.mp3", "");
    WriteFile(out + ".sortena-Jrnl04.journal", journal("uuid:1234-ABCD", intent("AA004_song.mp3", src + "song.mp3", 9)));
    WriteFile(out + ".sortena-Jrnl05.journal", "sortena journal 2\n" + text(out) + "9\n14\nAA004_song.mp3\n");
    WriteFile(out + ".sortena-Jrnl06.journal", "garbage");
    WriteFile(tmp / "outside", "x");
    // Not ours: other lengths, other names, not a regular file.
    for (const char* name : {".sortena-Long007", ".sortena-ab", "sortena-abcdef", ".sortena-abcdef.txt", "user.txt"})
        WriteFile(out + name, "user");
    mkdir((out + ".sortena-Dir006").c_str(), 0755);
    ASSERT_EQ(symlink((tmp / "outside").c_str(), (out + ".sortena-Link08").c_str()), 0);

    // Another run holds this one: a lock on its own open file, as the copy's is.
    const int held = open((out + ".sortena-Held02").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    platform::OutputFolder folder(out);
    const platform::Leftovers done = folder.RemoveLeftovers();
    close(held);
    EXPECT_EQ(done.Removed, 3u);  // the dead temporary, the trusted journal and the partial copy
    EXPECT_EQ(done.Partial, std::vector<std::string>{"AA002_song.mp3"});
    EXPECT_EQ(done.Kept, (std::vector<std::string>{"AA003_other.mp3", "important.doc"}));
    EXPECT_EQ(Listing(out),
              (std::vector<std::string>{".sortena-Dir006", ".sortena-Held02", ".sortena-Jrnl04.journal",
                                        ".sortena-Jrnl05.journal", ".sortena-Jrnl06.journal", ".sortena-Link08",
                                        ".sortena-Long007", ".sortena-ab", ".sortena-abcdef.txt", "AA001_done.mp3",
                                        "AA003_other.mp3", "AA004_song.mp3", "important.doc", "sortena-abcdef",
                                        "user.txt"}));
    EXPECT_TRUE(Exists(tmp / "outside"));
    EXPECT_TRUE(platform::IsTemporaryName(".sortena-Held02"));
    EXPECT_FALSE(platform::IsTemporaryName(".sortena-Held0"));
}

// In the state folder, a killed run's journal about another medium at this folder's place stays for
// its own medium; one of an older version goes, and neither removes the file it names.
TEST(Leftovers, AStaleJournalInTheStateFolderRemovesNothing)
{
    TempDir tmp;
    OwnStateFolder state(tmp / "state");
    const std::string out = tmp.MakeDir("out");
    const std::string src = tmp.MakeDir("src");
    WriteFile(src + "a.mp3", "first song");
    WriteFile(out + "AA001_a.mp3", "");  // a prefix of its source, which is all the record could check
    auto text = [](const std::string& t) { return std::to_string(t.size()) + "\n" + t + "\n"; };
    const std::string journals = tmp.MakeDir("state/sortena");
    WriteFile(journals + "journal-Other1", "sortena journal 3\n" + text(out.substr(0, out.size() - 1)) +
                                               text("uuid:0000-0000") + "+10\n" + text("AA001_a.mp3") +
                                               text(src + "a.mp3"));
    WriteFile(journals + "journal-Older2", "sortena journal 2\n" + text(out.substr(0, out.size() - 1)) + "10\n" +
                                               text("AA001_a.mp3"));
    platform::OutputFolder folder(out);
    const platform::Leftovers done = folder.RemoveLeftovers();
    EXPECT_EQ(done.Removed, 0u);
    EXPECT_TRUE(Exists(out + "AA001_a.mp3"));
    EXPECT_EQ(Listing(journals), std::vector<std::string>{"journal-Other1"});
}

// A long run starts fresh journals as it goes, with copies still being written (several are, when
// the pool fills copies named ahead): each fresh journal names them again, so that a run killed
// long after still has every partial copy removed, the first in flight and the last.
TEST(Leftovers, CopiesInFlightWhileTheJournalStartsAfreshAreRemovedAfterAKill)
{
    TempDir tmp;
    OwnStateFolder state(tmp / "state");
    const std::string src = tmp.MakeDir("src");
    const std::string out = tmp.MakeDir("out");
    const std::string song = RandomBytes(100 << 10, 3);
    WriteFile(src + "song.mp3", song);
    const int code = InChild([&] {
        const int fd = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        platform::CopyJournal journal(fd, out);
        journal.Intend("AA001_song.mp3", src + "song.mp3", song.size());
        WriteFile(out + "AA001_song.mp3", song.substr(0, 10 << 10));
        // Far past the size at which a journal starts afresh.
        for (int i = 2; i < 30000; ++i) {
            const std::string name = "AA" + std::to_string(i) + "_done.mp3";
            journal.Intend(name, src + "done.mp3", 1);
            journal.Done(name);
        }
        journal.Intend("AA30000_song.mp3", src + "song.mp3", song.size());
        WriteFile(out + "AA30000_song.mp3", song.substr(0, 20 << 10));
        kill(getpid(), SIGKILL);
        return 0;
    });
    ASSERT_EQ(code, 128 + SIGKILL);
    const std::vector<std::string> journals = Listing(tmp / "state/sortena");
    EXPECT_EQ(std::count_if(journals.begin(), journals.end(), [](const std::string& n) { return n.starts_with("journal-"); }), 1)
        << "each journal goes once a fresh one names what it named";
    platform::OutputFolder folder(out);
    const platform::Leftovers done = folder.RemoveLeftovers();
    EXPECT_EQ(done.Partial, (std::vector<std::string>{"AA001_song.mp3", "AA30000_song.mp3"}));
    EXPECT_TRUE(Listing(out).empty());
}

TEST(OutputFolderWay, IsDecidedOnceAndEveryCopyOfTheRunTakesIt)
{
    TempDir tmp;
    const std::string out = tmp.MakeDir("out");
    WriteFile(tmp / "a", "a");
    platform::OutputFolder folder(out);
    EXPECT_FALSE(folder.GuardedWay().has_value());
    ASSERT_EQ(folder.Copy(tmp / "a", "one", true).Status, CopyStatus::Copied);
    ASSERT_TRUE(folder.GuardedWay().has_value());
    const PublishWay way = *folder.GuardedWay();
    ASSERT_EQ(folder.Copy(tmp / "a", "two", true).Status, CopyStatus::Copied);
    EXPECT_EQ(folder.GuardedWay(), way);
    // Deciding it left no file of its own behind.
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
