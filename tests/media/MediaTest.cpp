// sortena-copy run on real file systems made and mounted for each test: the kernel's (through loop
// devices) and the FUSE ones a USB stick or an SD card is read with here.
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <random>
#include <thread>

namespace sortena::testing {
namespace {

using nlohmann::json;

const std::string Exe = SORTENA_COPY_EXE;

struct FsCase {
    const char* Name;
    FsKind Kind;
    const char* Medium;  // the plan's "medium"
    bool AsciiOnly;      // fusefat refuses names outside ASCII

    friend void PrintTo(const FsCase& c, std::ostream* os) { *os << c.Name; }
};

const FsCase Ext4{"ext4", FsKind::Ext4, "ext4", false};
const FsCase Fat32{"fat32", FsKind::Fat32, "FAT (FUSE)", true};
const FsCase ExFat{"exfat", FsKind::ExFat, "exFAT (FUSE)", false};

const FsCase EveryFs[] = {
    Ext4,
    {"xfs", FsKind::Xfs, "xfs", false},
    {"btrfs", FsKind::Btrfs, "btrfs", false},
    {"tmpfs", FsKind::Tmpfs, "tmpfs", false},
    Fat32,
    ExFat,
    {"ntfs", FsKind::Ntfs, "NTFS (FUSE)", false},
};

// Bytes that no two offsets or seeds share by chance, made fast enough for hundreds of MiB.
std::string RandomBytes(std::size_t size, std::uint64_t seed)
{
    std::string bytes(size, '\0');
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < size; i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::memcpy(bytes.data() + i, &z, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

void WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    constexpr std::uint64_t Chunk = 4 << 20;
    for (std::uint64_t at = 0; at < size; at += Chunk) {
        const std::string part = RandomBytes(std::min(Chunk, size - at), seed + at / Chunk);
        out.write(part.data(), static_cast<std::streamsize>(part.size()));
    }
}

// Empty when equal; else where the bytes part, without printing megabytes of them.
std::string Difference(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return {};
    const auto at = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
           ", first difference at byte " + std::to_string(at.first - expected.begin());
}

std::string FileDifference(const std::string& expectedPath, const std::string& actualPath)
{
    std::ifstream expected(expectedPath, std::ios::binary);
    std::ifstream actual(actualPath, std::ios::binary);
    if (!actual)
        return actualPath + " cannot be read";
    std::string a(1 << 20, '\0');
    std::string b(1 << 20, '\0');
    for (std::uint64_t offset = 0;; offset += a.size()) {
        expected.read(a.data(), static_cast<std::streamsize>(a.size()));
        actual.read(b.data(), static_cast<std::streamsize>(b.size()));
        const std::string d = Difference(a.substr(0, static_cast<std::size_t>(expected.gcount())),
                                         b.substr(0, static_cast<std::size_t>(actual.gcount())));
        if (!d.empty())
            return "in the MiB at " + std::to_string(offset) + ": " + d;
        if (expected.gcount() == 0)
            return {};
    }
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return "[" + s + "]";
}

// The list file's lines, which must all end in CR LF.
std::vector<std::string> ListLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a list file line without CR LF: " << text.substr(at);
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class MediaTest : public ::testing::Test {
protected:
    TempDir Tmp;
    std::string Src = Tmp.MakeDir("src");
    std::unique_ptr<MountedFs> Fs;

    // Skips where the machine cannot make the file system; fails where it should and does not.
    void MountFs(FsKind kind, std::uint64_t sizeMiB)
    {
        if (const std::string why = WhyNotMountable(kind); !why.empty())
            GTEST_SKIP() << why;
        Tmp.MakeDir("fs");
        Fs = std::make_unique<MountedFs>(kind, Tmp / "fs");
        ASSERT_TRUE(Fs->Mount(sizeMiB)) << Fs->Error();
    }

    ProcessResult Run(const std::vector<std::string>& args)
    {
        ProcessOptions options;
        options.WorkDir = Tmp.Path();
        return RunProcess(Exe, args, options);
    }

    // A fresh folder on the mounted file system, without a trailing slash.
    std::string MakeOutDir(const std::string& name)
    {
        const std::string dir = Fs->Dir() + "/" + name;
        EXPECT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
        return dir;
    }

    // The list sortena-copy makes of the sources, with the overwrite guard as asked.
    std::string MakeList(const std::string& name, const std::string& outDir, const std::vector<std::string>& sources,
                         bool guard)
    {
        const std::string list = Tmp / name;
        std::vector<std::string> args{"--quiet", "--make-list", list, "--out", outDir};
        for (const std::string& s : sources)
            args.push_back(s.front() == '/' ? s : Src + s);
        const ProcessResult made = Run(args);
        EXPECT_EQ(made.ExitCode, 0) << made.Err;
        std::vector<std::string> lines = ListLines(ReadFile(list));
        if (lines.size() != 6 + sources.size()) {
            ADD_FAILURE() << "the list has " << lines.size() << " lines";
            return list;
        }
        EXPECT_EQ(lines[5], "1") << "the guard is on in a list sortena-copy makes";
        lines[5] = guard ? "1" : "0";
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        WriteFile(list, text);
        return list;
    }
};

struct Source {
    std::string Name;
    std::string Bytes;
};

// What a folder must hold: the targets in list order, and nothing else.
void ExpectHoldsExactly(const std::string& dir, const std::vector<Source>& targets)
{
    std::vector<std::string> names;
    for (const Source& t : targets)
        names.push_back(t.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Listing(dir), names);
    for (const Source& t : targets)
        EXPECT_EQ(Difference(t.Bytes, ReadFile(dir + "/" + t.Name)), "") << t.Name;
}

std::string GuardName(bool guard)
{
    return guard ? "GuardOn" : "GuardOff";
}

class EveryMedium : public MediaTest, public ::testing::WithParamInterface<std::tuple<FsCase, bool>> {
protected:
    const FsCase& Case = std::get<0>(GetParam());
    const bool Guard = std::get<1>(GetParam());

    void SetUp() override { MountFs(Case.Kind, MountedFs::DefaultSizeMiB(Case.Kind)); }

    // The FAT image read with mtools, past FUSE and the page cache: the names in the order of the
    // folder's entries on disk.
    std::vector<std::string> OnDiskOrder(const std::string& folder)
    {
        std::string out;
        std::string err;
        EXPECT_TRUE(RunTool("mdir", {"-i", Fs->Image(), "-b", "::/" + folder}, &out, &err)) << err;
        std::vector<std::string> names;
        const std::string lead = "::/" + folder + "/";
        std::stringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(lead, 0) == 0)
                names.push_back(line.substr(lead.size()));
        }
        return names;
    }

    // The run ends with its data written out, so the image itself already holds the copy.
    void ExpectFatImageInListOrder(const std::vector<Source>& targets, const Source& checked)
    {
        std::vector<std::string> inListOrder;
        for (const Source& t : targets)
            inListOrder.push_back(t.Name);
        EXPECT_EQ(OnDiskOrder("out"), inListOrder) << "directory entries on disk";
        const std::string copied = Tmp / "from-image";
        std::string err;
        EXPECT_TRUE(RunTool("mcopy", {"-n", "-i", Fs->Image(), "::/out/" + checked.Name, copied}, nullptr, &err))
            << err;
        EXPECT_EQ(Difference(checked.Bytes, ReadFile(copied)), "") << checked.Name << " read from the image";
    }
};

TEST_P(EveryMedium, CopiesWholeFilesInListOrderAndKeepsOrReplacesThemOnARerun)
{
    // Not in name order, so that copying in any other order than the list's shows on disk.
    std::vector<Source> sources{
        {"note.txt", "a short note\n"},
        {"big.bin", RandomBytes((3 << 20) + 123, 1)},
        {"odd.dat", RandomBytes(65537, 2)},
        {"empty.txt", ""},
    };
    if (!Case.AsciiOnly)
        sources.insert(sources.begin() + 2, {"曲.mp3", RandomBytes(200000, 3)});
    std::vector<std::string> names;
    for (const Source& s : sources) {
        WriteFile(Src + s.Name, s.Bytes);
        names.push_back(s.Name);
    }
    auto targetsOf = [](const std::vector<Source>& from) {
        std::vector<Source> targets;
        for (std::size_t i = 0; i < from.size(); ++i)
            targets.push_back({"AA00" + std::to_string(i + 1) + "_" + from[i].Name, from[i].Bytes});
        return targets;
    };
    const std::vector<Source> firstTargets = targetsOf(sources);

    const std::string out = MakeOutDir("out");
    const std::string list = MakeList("run.lst", out, names, Guard);

    const ProcessResult plan = Run({"--dry-run", "--json", list});
    EXPECT_EQ(plan.ExitCode, 0) << plan.Err;
    EXPECT_EQ(json::parse(plan.Out, nullptr, false).value("medium", ""), Case.Medium) << plan.Out;

    const ProcessResult first = Run({"--quiet", list});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    ExpectHoldsExactly(out, firstTargets);
    if (Case.Kind == FsKind::Fat32)
        ExpectFatImageInListOrder(firstTargets, firstTargets[1]);

    // New content, the large one shorter than before: a replaced file must not keep a tail.
    sources[0].Bytes = "another note\n";
    sources[1].Bytes = RandomBytes((2 << 20) + 5, 4);
    for (const Source& s : sources)
        WriteFile(Src + s.Name, s.Bytes);

    const ProcessResult second = Run({"--quiet", list});
    if (Guard) {
        EXPECT_EQ(second.ExitCode, 1) << "every target exists and is kept\n" << second.Err;
        ExpectHoldsExactly(out, firstTargets);
    } else {
        const std::vector<Source> replaced = targetsOf(sources);
        EXPECT_EQ(second.ExitCode, 0) << second.Err;
        ExpectHoldsExactly(out, replaced);
        if (Case.Kind == FsKind::Fat32)
            ExpectFatImageInListOrder(replaced, replaced[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Media, EveryMedium, ::testing::Combine(::testing::ValuesIn(EveryFs), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) + "_" +
                                    GuardName(std::get<1>(info.param));
                         });

// Where a folder finds a name under other letter cases (FAT and exFAT do), a target the folder holds
// in other cases is taken: the plan says so, and the run keeps the file there.
class NameCase : public MediaTest, public ::testing::WithParamInterface<FsCase> {
protected:
    void SetUp() override { MountFs(GetParam().Kind, MountedFs::DefaultSizeMiB(GetParam().Kind)); }
};

TEST_P(NameCase, ATargetHeldInOtherLetterCasesIsTakenWhereTheFolderFindsIt)
{
    WriteFile(Src + "x.txt", "new");
    const std::string out = MakeOutDir("out");
    WriteFile(out + "/aa001_X.TXT", "the user's own");
    struct stat st;
    const bool foundInOtherCases = stat((out + "/AA001_x.txt").c_str(), &st) == 0;
    const std::string list = MakeList("run.lst", out, {"x.txt"}, true);

    const ProcessResult plan = Run({"--dry-run", "--json", list});
    const json entries = json::parse(plan.Out, nullptr, false).value("entries", json::array());
    ASSERT_EQ(entries.size(), 1u) << plan.Out << plan.Err;
    EXPECT_EQ(entries[0].at("status"), foundInOtherCases ? "exists" : "ready");

    const ProcessResult run = Run({"--quiet", list});
    EXPECT_EQ(run.ExitCode, foundInOtherCases ? 1 : 0) << run.Err;
    EXPECT_EQ(ReadFile(out + "/aa001_X.TXT"), "the user's own");
    EXPECT_EQ(Listing(out).size(), foundInOtherCases ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Media, NameCase, ::testing::ValuesIn(EveryFs),
                         [](const auto& info) { return std::string(info.param.Name); });

struct KillCase {
    FsCase Fs;
    std::uint64_t BigMiB;    // long enough a copy to be caught in the middle of
    std::uint64_t ImageMiB;  // room for a partial copy beside a whole one

    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.Fs.Name; }
};

const KillCase KillCases[] = {
    {Ext4, 300, 768},
    {Fat32, 48, 128},
    {ExFat, 48, 128},
};

class KilledRun : public MediaTest, public ::testing::WithParamInterface<std::tuple<KillCase, bool>> {
protected:
    const KillCase& Case = std::get<0>(GetParam());
    const bool Guard = std::get<1>(GetParam());
    const std::uint64_t FirstSize = 65537;
    const std::uint64_t BigSize = Case.BigMiB << 20;

    void SetUp() override { MountFs(Case.Fs.Kind, Case.ImageMiB); }

    // The size of a file the child has open in the output folder, or -1 when it has none.
    static std::int64_t SizeOfOpenOutput(pid_t pid, const std::string& outDir, std::string* link)
    {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        DIR* d = opendir(fds.c_str());
        if (!d)
            return -1;
        std::int64_t size = -1;
        while (dirent* e = readdir(d)) {
            const std::string fd = fds + "/" + e->d_name;
            char target[4096];
            const ssize_t n = readlink(fd.c_str(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            const std::string path(target, static_cast<std::size_t>(n));
            struct stat st;
            // A named temporary, the target itself, or "#inode (deleted)" for an unnamed file.
            if (path.rfind(outDir + "/", 0) == 0 && stat(fd.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                st.st_size > size) {
                size = st.st_size;
                *link = path;
            }
        }
        closedir(d);
        return size;
    }

    // Starts a run and kills it while the large file is partly written; false when it ended first.
    bool KillInTheMiddle(const std::string& list, const std::string& outDir, std::string* caught)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            execl(Exe.c_str(), Exe.c_str(), "--quiet", list.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return false;
            std::string link;
            const std::int64_t size = SizeOfOpenOutput(pid, outDir, &link);
            // Larger than the first file, so that it is the large one, and not yet whole.
            if (size > static_cast<std::int64_t>(FirstSize) && size < static_cast<std::int64_t>(BigSize)) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                *caught = link + " at " + std::to_string(size) + " bytes";
                // It may have ended on its own just before the signal came.
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "sortena-copy still ran after two minutes";
        return false;
    }
};

TEST_P(KilledRun, RerunLeavesExactlyTheWholeTargets)
{
    WriteFile(Src + "first.txt", RandomBytes(FirstSize, 5));
    WriteRandomFile(Src + "big.bin", BigSize, 6);
    WriteFile(Src + "last.txt", RandomBytes(1000, 7));
    const std::vector<std::string> names{"first.txt", "big.bin", "last.txt"};

    std::string out;
    std::string list;
    std::string caught;
    constexpr int Attempts = 5;
    for (int attempt = 0; attempt < Attempts && caught.empty(); ++attempt) {
        out = MakeOutDir("out" + std::to_string(attempt));
        list = MakeList("run" + std::to_string(attempt) + ".lst", out, names, Guard);
        if (!KillInTheMiddle(list, out, &caught))
            caught.clear();
    }
    ASSERT_FALSE(caught.empty()) << "in " << Attempts << " runs sortena-copy was never caught in the middle of "
                                 << BigSize << " bytes";
    const std::vector<std::string> afterKill = Listing(out);

    const ProcessResult rerun = Run({"--quiet", list});
    EXPECT_EQ(rerun.ExitCode, Guard ? 1 : 0)
        << (Guard ? "the first target exists and is kept\n" : "") << rerun.Err;
    const std::vector<std::string> targets{"AA001_first.txt", "AA002_big.bin", "AA003_last.txt"};
    const std::string killed = "killed with " + caught + ", leaving " + Joined(afterKill);
    EXPECT_EQ(Listing(out), targets) << killed;
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(FileDifference(Src + names[i], out + "/" + targets[i]), "") << targets[i] << "; " << killed;
}

INSTANTIATE_TEST_SUITE_P(Media, KilledRun, ::testing::Combine(::testing::ValuesIn(KillCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Fs.Name) + "_" +
                                    GuardName(std::get<1>(info.param));
                         });

// A killed run's undo takes back its whole copies and the partial one it left under its own name.
TEST_P(KilledRun, ItsUndoAlsoRemovesThePartialCopy)
{
    if (Case.Fs.Kind == FsKind::Ext4 || !Guard)
        GTEST_SKIP() << "only a guarded copy on FAT or exFAT is written under its own name";
    const OwnStateFolder state(Tmp / "state");
    WriteFile(Src + "first.txt", RandomBytes(FirstSize, 5));
    WriteRandomFile(Src + "big.bin", BigSize, 6);
    std::string out;
    std::string caught;
    for (int attempt = 0; attempt < 5 && caught.empty(); ++attempt) {
        out = MakeOutDir("out" + std::to_string(attempt));
        if (!KillInTheMiddle(MakeList("run" + std::to_string(attempt) + ".lst", out, {"first.txt", "big.bin"}, true),
                             out, &caught))
            caught.clear();
    }
    ASSERT_FALSE(caught.empty());
    ASSERT_EQ(Listing(out), (std::vector<std::string>{"AA001_first.txt", "AA002_big.bin"})) << caught;

    const ProcessResult undo = Run({"--undo"});
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err;
    EXPECT_NE(undo.Err.find("書きかけのファイル 1 件も削除しました"), std::string::npos) << undo.Err;
    EXPECT_TRUE(Listing(out).empty()) << caught;
}

// A killed run's journal is about its own medium: another stick at the same place, holding a file
// of that name which is even the source's first bytes, keeps it; the run's own stick, back in its
// place, has the partial copy removed and every target whole.
TEST_P(KilledRun, AStaleJournalRemovesNothingOnAnotherMediumAtItsPlace)
{
    if (Case.Fs.Kind != FsKind::ExFat || !Guard)
        GTEST_SKIP() << "needs a medium with a lasting identity (fusefat over an image has none) and a copy "
                        "written under its own name";
    const OwnStateFolder state(Tmp / "state");
    WriteFile(Src + "first.txt", RandomBytes(FirstSize, 5));
    WriteRandomFile(Src + "big.bin", BigSize, 6);
    std::string out;
    std::string list;
    std::string caught;
    for (int attempt = 0; attempt < 5 && caught.empty(); ++attempt) {
        out = MakeOutDir("out" + std::to_string(attempt));
        list = MakeList("run" + std::to_string(attempt) + ".lst", out, {"first.txt", "big.bin"}, true);
        if (!KillInTheMiddle(list, out, &caught))
            caught.clear();
    }
    ASSERT_FALSE(caught.empty());

    Tmp.MakeDir("other");
    MountedFs other(FsKind::ExFat, Tmp / "other");
    ASSERT_TRUE(other.Mount(64)) << other.Error();
    const std::string theirs = other.Dir() + out.substr(Fs->Dir().size());
    ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
    const std::string prefix = ReadFile(Src + "big.bin").substr(0, 1 << 20);
    WriteFile(theirs + "/AA002_big.bin", prefix);
    std::string journals;  // for a failure's message
    for (const std::string& name : Listing(Tmp / "state/sortena"))
        if (name != "runs")
            journals += name + ": " + ReadFile(Tmp / "state/sortena/" + name) + "\n";
    std::string err;
    ASSERT_TRUE(RunTool("mount", {"--bind", other.Dir(), Fs->Dir()}, nullptr, &err)) << err;
    const ProcessResult onOther = Run({"--quiet", list});
    ASSERT_TRUE(RunTool("umount", {Fs->Dir()}, nullptr, &err)) << err;
    EXPECT_EQ(onOther.ExitCode, 1) << "its AA002_big.bin exists and is kept\n" << onOther.Err;
    EXPECT_EQ(Difference(prefix, ReadFile(theirs + "/AA002_big.bin")), "") << journals;

    const ProcessResult onOwn = Run({"--quiet", list});
    EXPECT_EQ(onOwn.ExitCode, 1) << "the first target exists and is kept\n" << onOwn.Err;
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"AA001_first.txt", "AA002_big.bin"})) << caught;
    EXPECT_EQ(FileDifference(Src + "big.bin", out + "/AA002_big.bin"), "") << caught;
}

// Runs killed at random moments while they make 60 tiny files (on FAT and exFAT under their own
// names, one at a time or named ahead and filled by the pool; on ext4 several at once into unnamed
// files), each run again at once: after every rerun each target is there and whole, and nothing
// else is. Every other run has no state folder and keeps its journal in the output folder.
struct TinyKillCase {
    FsCase Fs;
    const char* Workers;  // $SORTENA_COPY_WORKERS, or null for the medium's own choice

    friend void PrintTo(const TinyKillCase& c, std::ostream* os) { *os << c.Fs.Name << (c.Workers ? "_pool" : ""); }
};

class KilledTinyRun : public MediaTest, public ::testing::WithParamInterface<TinyKillCase> {
protected:
    void SetUp() override
    {
        if (GetParam().Workers)
            workers_.emplace("SORTENA_COPY_WORKERS", GetParam().Workers);
        MountFs(GetParam().Fs.Kind, MountedFs::DefaultSizeMiB(GetParam().Fs.Kind));
    }

private:
    std::optional<ScopedVariable> workers_;
};

TEST_P(KilledTinyRun, EveryTargetIsWholeAfterEachRerun)
{
    constexpr int Files = 60;
    constexpr int Kills = 25;
    std::vector<std::string> names;
    std::vector<std::string> targets;
    for (int i = 1; i <= Files; ++i) {
        names.push_back("t" + std::to_string(i) + ".dat");
        WriteFile(Src + names.back(), "x" + std::to_string(i));
        char target[32];
        std::snprintf(target, sizeof target, "AA%03d_t%d.dat", i, i);
        targets.push_back(target);
    }
    std::vector<std::string> sorted = targets;
    std::sort(sorted.begin(), sorted.end());
    WriteFile(Tmp / "no-state", "");
    // Each run is killed once it has made a random number of the files (then it is making the next).
    std::mt19937 gen(static_cast<unsigned>(GetParam().Fs.Kind) + (GetParam().Workers ? 17 : 1));
    int caught = 0;
    for (int k = 0; caught < Kills && k < 2 * Kills; ++k) {
        const OwnStateFolder state(k % 2 ? Tmp / "no-state" : Tmp / "state");
        const std::string out = MakeOutDir("out" + std::to_string(k));
        const std::string list = MakeList("run" + std::to_string(k) + ".lst", out, names, true);
        const std::size_t made = std::uniform_int_distribution<std::size_t>(0, Files - 1)(gen);
        ProcessOptions options;
        options.WorkDir = Tmp.Path();
        options.WhileRunning = [&](int pid) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (Listing(out).size() < made && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            kill(pid, SIGKILL);
        };
        const ProcessResult killed = RunProcess(Exe, {"--quiet", list}, options);
        caught += killed.ExitCode < 0 ? 1 : 0;
        const std::string when = "killed after " + std::to_string(made) + " files, leaving " + Joined(Listing(out));
        const ProcessResult rerun = Run({"--quiet", list});
        EXPECT_TRUE(rerun.ExitCode == 0 || rerun.ExitCode == 1) << rerun.Err;
        EXPECT_EQ(Listing(out), sorted) << when;
        for (int i = 0; i < Files; ++i)
            EXPECT_EQ(ReadFile(out + "/" + targets[i]), "x" + std::to_string(i + 1)) << targets[i] << "; " << when;
    }
    EXPECT_EQ(caught, Kills) << "runs killed while they went, in " << 2 * Kills << " tries";
}

INSTANTIATE_TEST_SUITE_P(Media, KilledTinyRun,
                         ::testing::Values(TinyKillCase{Ext4, nullptr}, TinyKillCase{Fat32, nullptr},
                                           TinyKillCase{Fat32, "3"}, TinyKillCase{ExFat, nullptr},
                                           TinyKillCase{ExFat, "3"}),
                         [](const auto& info) {
                             return std::string(info.param.Fs.Name) + (info.param.Workers ? "_pool" : "");
                         });

// Hundreds of small files, made several at a time where the medium allows it (and where it is left
// to one worker, with the pool forced), still get their places in the folder in list order: read
// back as each medium shows the order it keeps. One in the middle opens and then cannot be read: it
// fails alone, and leaves no file and no gap that a later copy took.
struct OrderCase {
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    FsKind Kind;
    const char* Workers;  // $SORTENA_COPY_WORKERS, or null for the medium's own choice
};
const OrderCase OrderCases[] = {
    {"tmpfs", FsKind::Tmpfs, nullptr},          // readdir: in the order made, or newest first
    {"ext4_linear", FsKind::Ext4, nullptr},     // made without dir_index: readdir in the order made
    {"fat32", FsKind::Fat32, nullptr},          // the entries on disk, read with mtools
    {"fat32_pool", FsKind::Fat32, "3"},
    {"exfat", FsKind::ExFat, nullptr},          // readdir after the stick was out and back
    {"exfat_pool", FsKind::ExFat, "3"},
};

class ManySmallFiles : public MediaTest, public ::testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override
    {
        const OrderCase& c = GetParam();
        if (c.Workers)
            workers_.emplace("SORTENA_COPY_WORKERS", c.Workers);
        if (const std::string why = WhyNotMountable(c.Kind); !why.empty())
            GTEST_SKIP() << why;
        Tmp.MakeDir("fs");
        Fs = std::make_unique<MountedFs>(c.Kind, Tmp / "fs");
        if (c.Kind == FsKind::Ext4)
            Fs->SetMkfsOptions({"-O", "^dir_index"});
        ASSERT_TRUE(Fs->Mount()) << Fs->Error();
    }

    // Sources of sizes from nothing to a few KiB, shuffled, so that copies finish out of turn; the
    // names their copies get, in list order.
    void MakeSources(int files, std::vector<std::string>& names, std::vector<std::string>& targets)
    {
        std::mt19937 gen(7);
        for (int i = 0; i < files; ++i) {
            names.push_back("s" + std::to_string((i * 7919) % files + 1000) + ".dat");
            const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 6000)(gen);
            WriteFile(Src + names.back(), RandomBytes(size, static_cast<unsigned>(i)));
            char target[32];
            std::snprintf(target, sizeof target, "AA%03d_", i + 1);
            targets.push_back(target + names.back());
        }
    }

    // The folder's entries in the order the medium keeps them.
    std::vector<std::string> InMediumOrder(const std::string& out)
    {
        std::vector<std::string> order;
        if (GetParam().Kind == FsKind::Fat32) {
            std::string text;
            std::string err;
            EXPECT_TRUE(RunTool("mdir", {"-i", Fs->Image(), "-b", "::/out"}, &text, &err)) << err;
            std::stringstream in(text);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("::/out/", 0) == 0)
                    order.push_back(line.substr(7));
            }
            return order;
        }
        if (GetParam().Kind == FsKind::ExFat) {
            EXPECT_TRUE(Fs->Remount()) << Fs->Error();
        }
        DIR* d = opendir(out.c_str());
        EXPECT_NE(d, nullptr) << out;
        while (const dirent* e = d ? readdir(d) : nullptr) {
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
                order.push_back(e->d_name);
        }
        if (d)
            closedir(d);
        if (GetParam().Kind == FsKind::Tmpfs && order.size() > 1 && order.front() > order.back())
            std::reverse(order.begin(), order.end());
        return order;
    }

private:
    std::optional<ScopedVariable> workers_;
};

TEST_P(ManySmallFiles, TakeTheirPlacesInListOrder)
{
    constexpr int Files = 300;
    std::vector<std::string> names;
    std::vector<std::string> inListOrder;
    MakeSources(Files, names, inListOrder);
    // Opened as a file, it fails its first read (at address 0): the test's own memory, which the run
    // may read as root.
    const std::string unreadable = "/proc/" + std::to_string(getpid()) + "/mem";
    names.insert(names.begin() + Files / 2, unreadable);
    const std::string out = MakeOutDir("out");
    const ProcessResult run = Run({"--quiet", MakeList("many.lst", out, names, true)});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find("mem"), std::string::npos) << run.Err;
    // The others keep the numbers the list gave them.
    for (int i = Files / 2; i < Files; ++i) {
        char target[32];
        std::snprintf(target, sizeof target, "AA%03d_", i + 2);
        inListOrder[static_cast<std::size_t>(i)] = target + names[static_cast<std::size_t>(i) + 1];
    }
    names.erase(names.begin() + Files / 2);

    EXPECT_EQ(InMediumOrder(out), inListOrder);
    for (int i = 0; i < Files; i += 37)
        EXPECT_EQ(ReadFile(out + "/" + inListOrder[static_cast<std::size_t>(i)]), ReadFile(Src + names[static_cast<std::size_t>(i)]))
            << inListOrder[static_cast<std::size_t>(i)];
}

// Interrupted while copies are in flight, a run leaves a whole prefix of the list, in list order,
// and nothing else: the copies it had begun are finished.
TEST_P(ManySmallFiles, AnInterruptedRunLeavesAWholePrefix)
{
    if (GetParam().Kind == FsKind::Ext4 || GetParam().Kind == FsKind::Tmpfs)
        GTEST_SKIP() << "a run there is over before it can be caught";
    constexpr int Files = 300;
    std::vector<std::string> names;
    std::vector<std::string> inListOrder;
    MakeSources(Files, names, inListOrder);
    const std::string out = MakeOutDir("out");
    const std::string list = MakeList("many.lst", out, names, true);
    std::mt19937 gen(11);
    const std::size_t made = std::uniform_int_distribution<std::size_t>(20, Files / 2)(gen);
    ProcessOptions options;
    options.WorkDir = Tmp.Path();
    options.WhileRunning = [&](int pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Listing(out).size() < made && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(pid, SIGINT);
    };
    const ProcessResult run = RunProcess(Exe, {"--quiet", list}, options);
    EXPECT_EQ(run.Signal, SIGINT) << "exit " << run.ExitCode << ": " << run.Err;
    const std::vector<std::string> there = InMediumOrder(out);
    ASSERT_GE(there.size(), made);
    ASSERT_LT(there.size(), static_cast<std::size_t>(Files)) << "the run ended before it was interrupted";
    EXPECT_EQ(there, std::vector<std::string>(inListOrder.begin(), inListOrder.begin() + static_cast<std::ptrdiff_t>(there.size())));
    for (std::size_t i = 0; i < there.size(); ++i)
        EXPECT_EQ(Difference(ReadFile(Src + names[i]), ReadFile(out + "/" + inListOrder[i])), "") << inListOrder[i];
}

INSTANTIATE_TEST_SUITE_P(Media, ManySmallFiles, ::testing::ValuesIn(OrderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class SmallTmpfs : public MediaTest {
protected:
    void SetUp() override { MountFs(FsKind::Tmpfs, 2); }
};

std::vector<std::string> SpaceLines(const std::string& err)
{
    std::vector<std::string> lines;
    std::stringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.find("容量") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

TEST_F(SmallTmpfs, RefusesToStartWhenTheFilesDoNotFit)
{
    const std::size_t size = 3 << 19;  // 1.5 MiB, two of them on 2 MiB
    WriteFile(Src + "a.bin", RandomBytes(size, 8));
    WriteFile(Src + "b.bin", RandomBytes(size, 9));
    const std::string out = MakeOutDir("out");
    const std::string list = MakeList("run.lst", out, {"a.bin", "b.bin"}, true);

    const ProcessResult run = Run({list});
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find("空き容量"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("3.0 MiB"), std::string::npos) << "the size needed\n" << run.Err;
    EXPECT_NE(run.Err.find("2.0 MiB"), std::string::npos) << "the size free\n" << run.Err;
    EXPECT_EQ(Listing(out), std::vector<std::string>{});

    const ProcessResult dry = Run({"--dry-run", list});
    EXPECT_EQ(dry.ExitCode, 2) << dry.Err;
    EXPECT_FALSE(SpaceLines(run.Err).empty());
    EXPECT_EQ(SpaceLines(dry.Err), SpaceLines(run.Err)) << dry.Err;
}

class FatOnly : public MediaTest {
protected:
    void SetUp() override { MountFs(FsKind::Fat32, MountedFs::DefaultSizeMiB(FsKind::Fat32)); }
};

// What FAT cannot hold is found before anything is copied, with its own status, by the dry run
// and the run alike; the rest is copied.
TEST_F(FatOnly, NamesAndSizesTheMediumCannotHoldAreRefusedBeforeCopying)
{
    WriteFile(Src + "ok.txt", "fits");
    for (const char* name : {"a:b.txt", "why?.txt", "ends in a dot."})
        WriteFile(Src + name, "a name FAT refuses");
    WriteFile(Src + "huge.bin", "");
    std::filesystem::resize_file(Src + "huge.bin", std::uint64_t(4) << 30);  // sparse: no disk spent
    const std::string out = MakeOutDir("out");
    const std::string list = MakeList("run.lst", out, {"ok.txt", "a:b.txt", "why?.txt", "ends in a dot.", "huge.bin"}, true);

    const ProcessResult plan = Run({"--dry-run", "--json", list});
    EXPECT_EQ(plan.ExitCode, 1) << plan.Err;
    const json entries = json::parse(plan.Out).at("entries");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].at("status"), "ready");
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(entries[i].at("status"), "name-not-allowed-on-medium") << i;
        EXPECT_EQ(entries[i].at("message"), "この出力先 (FAT) では使えないファイル名です") << i;
    }
    EXPECT_EQ(entries[4].at("status"), "too-large-for-medium");
    // fusefat tells no free space: the plan says so, and the run goes on.
    EXPECT_TRUE(json::parse(plan.Out).at("bytes_free").is_null());
    EXPECT_NE(plan.Err.find("空き容量がわかりません (FAT (FUSE))"), std::string::npos) << plan.Err;

    const ProcessResult run = Run({"--json", list});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const json results = json::parse(run.Out).at("entries");
    EXPECT_EQ(results[0].at("status"), "copied");
    for (int i : {1, 2, 3})
        EXPECT_EQ(results[i].at("reason"), "name-not-allowed-on-medium") << i;
    EXPECT_EQ(results[4].at("reason"), "too-large");
    EXPECT_EQ(Listing(out), std::vector<std::string>{"AA001_ok.txt"});
}

// A stick taken out and put back: the mount has another device number and FAT no lasting inode
// numbers, yet the copies the run made are known by what they hold; a copy changed since is left,
// even one rewritten with the same size and its time put back.
TEST_F(FatOnly, UndoTakesBackTheCopiesAfterTheStickWasPutBack)
{
    const OwnStateFolder state(Tmp / "state");
    WriteFile(Src + "a.mp3", "first song");
    WriteFile(Src + "b.mp3", "second song");
    WriteFile(Src + "c.mp3", "third song");
    WriteFile(Src + "d.mp3", "fourth song");
    const std::string out = MakeOutDir("out");
    const std::string list = MakeList("run.lst", out, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}, true);
    const ProcessResult run = Run({"--quiet", list});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    struct stat before;
    ASSERT_EQ(stat(out.c_str(), &before), 0);

    // While the stick is out, mounts of its own hold the device number it had, so that it comes back
    // under another one for certain: the kernel hands out the lowest free number, and another
    // test's unmount may free a lower one at any time.
    std::vector<std::unique_ptr<MountedFs>> holders;
    bool held = false;
    ASSERT_TRUE(Fs->Remount([&] {
        for (int i = 0; i < 64 && !held; ++i) {
            const std::string dir = Tmp.MakeDir("holder" + std::to_string(i));
            holders.push_back(std::make_unique<MountedFs>(FsKind::Tmpfs, dir));
            ASSERT_TRUE(holders.back()->Mount(1)) << holders.back()->Error();
            struct stat st;
            ASSERT_EQ(stat(holders.back()->Dir().c_str(), &st), 0);
            held = st.st_dev == before.st_dev;
        }
    })) << Fs->Error();
    ASSERT_TRUE(held) << "no mount could take the stick's device number";
    holders.clear();
    struct stat after;
    ASSERT_EQ(stat(out.c_str(), &after), 0);
    ASSERT_NE(after.st_dev, before.st_dev);
    WriteFile(out + "/AA002_b.mp3", "changed on the stick");
    struct stat copied;
    ASSERT_EQ(stat((out + "/AA004_d.mp3").c_str(), &copied), 0);
    WriteFile(out + "/AA004_d.mp3", "FOURTH SONG");
    const struct timespec times[2] = {copied.st_atim, copied.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, (out + "/AA004_d.mp3").c_str(), times, 0), 0);

    const ProcessResult undo = Run({"--undo"});
    EXPECT_EQ(undo.ExitCode, 1) << "a copy was left: " << undo.Err;
    EXPECT_EQ(undo.Out, out + "/AA001_a.mp3\n" + out + "/AA003_c.mp3\n");
    EXPECT_NE(undo.Err.find(out + "/AA002_b.mp3 (コピーの後で変更された"), std::string::npos) << undo.Err;
    EXPECT_NE(undo.Err.find(out + "/AA004_d.mp3 (コピーの後で変更された"), std::string::npos) << undo.Err;
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"AA002_b.mp3", "AA004_d.mp3"}));
}

// A medium that fills up during the run says so, in the copy's own words, though fusefat refuses
// the write with EPERM; the copy cut short is removed.
TEST_F(FatOnly, AFullMediumIsSaidToBeFull)
{
    WriteRandomFile(Src + "big.bin", std::uint64_t(80) << 20, 11);
    const std::string out = MakeOutDir("out");
    const ProcessResult run = Run({"--json", MakeList("run.lst", out, {"big.bin"}, true)});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const json results = json::parse(run.Out).at("entries");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].at("reason"), "disk-full") << run.Out;
    EXPECT_TRUE(Listing(out).empty());
}

// On FAT, names that differ in letter case only are one file: the plan says the second is a
// duplicate, so that neither the guard nor its absence loses one silently.
TEST_F(FatOnly, TargetsThatDifferInCaseOnlyAreDuplicates)
{
    Tmp.MakeDir("src/one");
    Tmp.MakeDir("src/two");
    WriteFile(Src + "one/x.mp3", "first");
    WriteFile(Src + "two/x.mp3", "second");
    const std::string out = MakeOutDir("out");
    for (const bool guard : {true, false}) {
        SCOPED_TRACE(guard ? "guarded" : "replacing");
        const std::string path = MakeList(guard ? "guarded.lst" : "replacing.lst", out, {"one/x.mp3", "two/x.mp3"}, guard);
        std::string list = ReadFile(path);
        const std::size_t second = list.rfind("AA,");
        ASSERT_NE(second, std::string::npos);
        list.replace(second, 3, "aa,");
        WriteFile(path, list);
        const ProcessResult plan = Run({"--dry-run", "--json", "--per-category", path});
        const json entries = json::parse(plan.Out).at("entries");
        ASSERT_EQ(entries.size(), 2u) << plan.Out;
        EXPECT_EQ(entries[1].at("target"), out + "/aa001_x.mp3");
        EXPECT_EQ(entries[1].at("status"), "duplicate-target") << plan.Out;
        const ProcessResult run = Run({"--json", "--per-category", path});
        const json results = json::parse(run.Out).at("entries");
        ASSERT_EQ(results.size(), 2u) << run.Out;
        // As with a name given twice: the guard keeps the first, its absence lets the second replace it.
        EXPECT_EQ(results[1].at("status"), guard ? "failed" : "copied") << run.Out;
        ASSERT_EQ(Listing(out).size(), 1u);
        EXPECT_EQ(ReadFile(out + "/" + Listing(out)[0]), guard ? "first" : "second");
        ASSERT_EQ(unlink((out + "/AA001_x.mp3").c_str()), 0);
    }
}

// Where there is no state folder, a killed run's journal is kept in the output folder; one found
// there that is not this medium's, not of this version, or names what no run makes, removes nothing.
TEST_F(FatOnly, APlantedJournalRemovesNothing)
{
    WriteFile(Tmp / "no-state", "");
    const OwnStateFolder state(Tmp / "no-state");
    const std::string out = MakeOutDir("out");
    WriteFile(out + "/important.doc", "the user's");
    WriteFile(out + "/AA001_a.mp3", "");
    auto text = [](const std::string& t) { return std::to_string(t.size()) + "\n" + t + "\n"; };
    WriteFile(out + "/.sortena-ZZZZZZ.journal", "sortena journal 2\n" + text(out) + "1000\n" + text("important.doc"));
    WriteFile(out + "/.sortena-YYYYYY.journal", "sortena journal 3\n" + text(out) + text("uuid:0000-0000") + "+1000\n" +
                                                    text("AA001_a.mp3") + text(Src + "a.mp3"));
    WriteFile(Src + "a.mp3", "first song");
    WriteFile(Src + "b.mp3", "second song");
    const std::string list = MakeList("run.lst", out, {"a.mp3", "b.mp3"}, true);
    const ProcessResult run = Run({"--quiet", list});
    EXPECT_EQ(run.ExitCode, 1) << "AA001_a.mp3 is there and kept\n" << run.Err;
    EXPECT_EQ(ReadFile(out + "/important.doc"), "the user's");
    EXPECT_EQ(ReadFile(out + "/AA001_a.mp3"), "");
    EXPECT_EQ(ReadFile(out + "/AA002_b.mp3"), "second song");
}


// Songs the device does not play are converted on every core, yet reach the stick in list order:
// read after the stick was put back, exFAT's folder lists them as the list has them, the slow
// conversion before the quick ones after it.
class ExFatOnly : public MediaTest {
protected:
    void SetUp() override { MountFs(FsKind::ExFat, MountedFs::DefaultSizeMiB(FsKind::ExFat)); }

    void Tone(const std::string& name, int seconds)
    {
        std::string error;
        ASSERT_TRUE(RunTool("ffmpeg",
                            {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=" + std::to_string(seconds), "-metadata", "title=曲 " + name,
                             Src + name},
                            nullptr, &error))
            << error;
    }
};

TEST_F(ExFatOnly, ConvertedCopiesAreWrittenInListOrder)
{
    if (FindTool("ffmpeg").empty())
        GTEST_FAIL() << "scripts/deps.sh installs ffmpeg";
    const std::vector<std::pair<std::string, int>> songs = {
        {"a.mp3", 2}, {"b.flac", 60}, {"c.opus", 2}, {"d.m4a", 2}, {"e.flac", 2}, {"f.ogg", 2}};
    std::vector<std::string> names;
    for (const auto& [name, seconds] : songs) {
        Tone(name, seconds);
        names.push_back(name);
    }
    const std::string out = MakeOutDir("out");
    const std::string list = MakeList("run.lst", out, names, true);

    const ProcessResult run = Run({"--quiet", "--plays", "mp3,m4a", "--convert-to", "mp3", list});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> expected = {"AA001_a.mp3", "AA002_b.mp3", "AA003_c.mp3",
                                               "AA004_d.m4a", "AA005_e.mp3", "AA006_f.mp3"};
    ASSERT_TRUE(Fs->Remount()) << Fs->Error();
    std::vector<std::string> order;
    DIR* dir = opendir(out.c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.')
            order.push_back(e->d_name);
    }
    closedir(dir);
    EXPECT_EQ(order, expected) << "the medium's own order, after a new mount";
    EXPECT_EQ(ReadFile(out + "/AA001_a.mp3"), ReadFile(Src + "a.mp3"));
    EXPECT_EQ(ReadFile(out + "/AA004_d.m4a"), ReadFile(Src + "d.m4a"));
    for (const char* copy : {"AA002_b.mp3", "AA003_c.mp3", "AA005_e.mp3", "AA006_f.mp3"}) {
        std::string probed, error;
        ASSERT_TRUE(RunTool("ffprobe",
                            {"-v", "error", "-show_entries", "format=format_name:format_tags=title", "-of",
                             "default=noprint_wrappers=1", out + "/" + copy},
                            &probed, &error))
            << error;
        EXPECT_NE(probed.find("format_name=mp3"), std::string::npos) << copy << ": " << probed;
        EXPECT_NE(probed.find("TAG:title=曲 "), std::string::npos) << copy << ": " << probed;
    }
}

}  // namespace
}  // namespace sortena::testing
