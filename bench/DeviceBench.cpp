// What the device options cost, side by side in one run.
//
// TagRewrite: copies of a 4 MiB MP3 (made once by ffmpeg, with an ID3v2.4 title and track number
// and no padding, so that every new tag is larger than the old and TagLib must move the audio)
// made into an empty folder, with the copy's track number, its numbered title and ID3v2.3 plus
// ID3v1.1 written into each, against the same copies untagged. Both sides sync their folder inside
// the timing: on a stick the written bytes are the cost. ratio = tagged / plain.
//
// ReadBack: the read-back phase alone, as a run's --verify does it after its final flush
// (platform::ReadBackCopies: four readers; below a FUSE program each copy read from the volume's
// device itself where it is found there, through the device's page cache where none of its blocks
// is in it, else with O_DIRECT), against cat reading the same files, and
// against the read of each through the file system past the caches (the way taken where the device
// cannot be read: the device and each file dropped from the page cache, then read through FUSE).
// Every side starts after the caches were dropped (echo 3 > /proc/sys/vm/drop_caches, root only).
// ratio = read-back / cat, ratio_mount = read-back / through the file system.
//
// TaggedRun: sortena-copy itself running a list of the MP3s with --tags track,title --id3v23,
// against the same run without tags (each into its own empty folder). ratio = tagged / plain.
//
// VerifiedRun: what --verify adds to a run, against cat reading the copies after the caches were
// dropped. The verify side times a run with --verify and subtracts the same run without it, both
// started with the caches dropped and taking turns at going first (so the added time holds the
// hashing while copying as well as the read-back); the cat side makes the copies untimed, drops the
// caches and times cat. sources_on_medium:0 takes the sources from the computer's disk
// ($SORTENA_BENCH_SOURCES, else /tmp), as a user fills a stick from his library;
// sources_on_medium:1 copies from one folder of the medium to another. The two runs' own times vary
// by more than the difference between them (the final flush is a sync of the whole machine): read
// the ratio over many rounds, beside the runs' own medians (run_ms, verified_run_ms).
// ratio = (verified run - run) / cat, a round whose verified run was the faster counting 0.
// Both runs show their progress on a terminal of their own, and the verified run's read-back phase
// is timed from when it says "読み戻して確かめています…" to its exit (readback_phase_ms,
// ratio_phase = that / cat): what --verify adds after the flush, without the noise of the copying;
// the hashing while copying is in ratio only.
//
// ReadBack and VerifiedRun measure a stick when $SORTENA_BENCH_DIR is a folder on a FUSE medium.
// For an image to stand in for a stick, its reads must reach the disk as cat's do after the caches
// are dropped, not the host's page cache: put it on a loop device with direct I/O, e.g.
//   truncate -s 3500M /tmp/exfat.img && mkfs.exfat /tmp/exfat.img
//   losetup --direct-io=on -f --show /tmp/exfat.img        # /dev/loopN
//   mount.exfat-fuse /dev/loopN /mnt/x    (FAT32: mkfs.vfat -F 32 on the image, fusefat -o rw+ IMG /mnt/x)
//   SORTENA_BENCH_DIR=/mnt/x bench/DeviceBench --benchmark_filter='ReadBack|VerifiedRun'
// (VerifiedRun keeps three sets of copies there, and with sources_on_medium:1 the sources as well:
// 200 × 4 MiB need about 3.2 GB.)
//
// $SORTENA_BENCH_COUNT sets the number of files (200; 2,000 for the full measure), and
// $SORTENA_BENCH_ROUNDS the rounds of ReadBack and VerifiedRun (9).
#include "CopyBenchFixture.h"
#include "core/CopyTags.h"
#include "platform/ContentHash.h"
#include "platform/Medium.h"
#include "platform/ReadBack.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace sortena::bench;

int FileCount()
{
    const char* count = std::getenv("SORTENA_BENCH_COUNT");
    return count && std::atoi(count) > 0 ? std::atoi(count) : 200;
}

int Rounds()
{
    const char* rounds = std::getenv("SORTENA_BENCH_ROUNDS");
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 9;
}

const SourceLayout Layout{
    .RootPrefix = "sortena-device-bench-", .NameFormat = "t%05d.mp3", .Multiplier = 2654435761u, .Shift = 13};

// The sources: count copies of one MP3 that ffmpeg makes, in a new folder under base; empty Root
// when ffmpeg cannot.
SourceFiles MakeMp3s(int count, const std::string& base = BenchBase())
{
    SourceFiles files = MakeSourceFiles(Layout, 0, 0, base);
    if (files.Root.empty())
        return files;
    const std::string first = files.Src + "tone.mp3";
    const Process made = Spawn({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=262",
                                "-b:a", "128k", "-metadata", "title=Song", "-metadata", "track=3/12",
                                "-id3v2_version", "4", first},
                               true);
    if (!made.Succeeded) {
        files.Root.clear();
        return files;
    }
    std::string bytes;
    {
        std::ifstream tone(first, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(tone), std::istreambuf_iterator<char>());
    }
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, Layout.NameFormat, i);
        // Written, not copied: fusefat takes no copy that sets the file's mode.
        std::ofstream(files.Src + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        files.Names.push_back(name);
        files.Paths.push_back(files.Src + name);
    }
    std::filesystem::remove(first);
    sync();
    return files;
}

bool DropCaches()
{
    sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    return static_cast<bool>(drop.flush());
}

// The seconds sortena-copy took, or a negative number when it failed.
double RunCopy(std::vector<std::string> args)
{
    args.insert(args.begin(), {SORTENA_COPY_EXE, "--quiet"});
    const Process run = Spawn(std::move(args), true);
    return run.Succeeded ? run.Seconds : -1;
}

struct TerminalRun {
    double Seconds = -1;      // the whole run; negative when it failed
    double AfterMarker = -1;  // from the marker's first appearance on the terminal to the exit; negative without it
};

// sortena-copy run on a terminal of its own, as a user runs it, so that it shows its progress: the
// time from when it first shows marker to its exit, beside the whole run's. Its texts are the
// tool's own (LC_ALL=C), so that marker is known whatever the caller's language.
TerminalRun RunCopyOnTerminal(std::vector<std::string> args, const std::string& marker)
{
    args.insert(args.begin(), SORTENA_COPY_EXE);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Made before the fork: the child only execs.
    std::string language = "LC_ALL=C";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            env.push_back(*e);
    env.push_back(language.data());
    env.push_back(nullptr);
    struct winsize size{};
    size.ws_row = 24;
    size.ws_col = 120;
    int terminal = -1;
    const auto start = Clock::now();
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0)
        return {};
    if (pid == 0) {
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    TerminalRun run;
    std::string seen;
    Clock::time_point marked{};
    bool found = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)  // EIO once the program and its terminal are gone
            break;
        if (!found) {
            seen.append(buffer, static_cast<std::size_t>(n));
            if (seen.find(marker) != std::string::npos) {
                marked = Clock::now();
                found = true;
            }
            // Keep enough of the end for a marker split between two reads.
            if (seen.size() > 4 * marker.size())
                seen.erase(0, seen.size() - marker.size());
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = Clock::now();
    close(terminal);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.Seconds = std::chrono::duration<double>(end - start).count();
    if (found)
        run.AfterMarker = std::chrono::duration<double>(end - marked).count();
    return run;
}

// A list of the sources into out, made by sortena-copy itself; empty when it could not be made.
std::string MakeList(const SourceFiles& files, const std::string& name, const std::string& out)
{
    const std::string list = files.Root + "/" + name;
    std::vector<std::string> make{"--make-list", list, "--out", out, "--digits", "5"};
    make.insert(make.end(), files.Paths.begin(), files.Paths.end());
    std::filesystem::create_directories(out);
    return RunCopy(make) >= 0 ? list : std::string();
}

// Copies every source into out, each through a descriptor as a producer does; tags when asked.
double CopyAll(const SourceFiles& files, const std::string& out, bool tagged)
{
    const auto start = Clock::now();
    const std::size_t total = files.Paths.size();
    for (std::size_t i = 0; i < total; ++i) {
        const int in = open(files.Paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        const int fd = open((out + "/" + files.Names[i]).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (in < 0 || fd < 0)
            return -1;
        struct stat st;
        fstat(in, &st);
        for (off_t left = st.st_size; left > 0;) {
            const ssize_t n = copy_file_range(in, nullptr, fd, nullptr, static_cast<std::size_t>(left), 0);
            if (n <= 0)
                return -1;
            left -= n;
        }
        close(in);
        if (tagged) {
            sortena::CopyTagRequest request;
            request.TrackNumber = i + 1;
            request.TrackTotal = total;
            request.TitleNumber = std::to_string(i + 1);
            request.Id3v23 = true;
            if (sortena::WriteCopyTags(fd, files.Names[i], request) != sortena::CopyTagOutcome::Written)
                return -1;
        }
        close(fd);
    }
    SyncFolder(out);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void TagRewrite(benchmark::State& state)
{
    const SourceFiles files = MakeMp3s(FileCount());
    if (files.Root.empty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    Race(state, files, FileCount(), std::filesystem::file_size(files.Paths.front()),
         {{"tagged", files.OutSortena, [&] { return CopyAll(files, files.OutSortena, true); }},
          {"plain", files.OutCp, [&] { return CopyAll(files, files.OutCp, false); }}});
}


void ReadBack(benchmark::State& state)
{
    if (geteuid() != 0) {
        state.SkipWithError("dropping the caches for cat needs root");
        return;
    }
    // The copies the sides read stay in Src; the sides' own folders are left empty.
    const SourceFiles files = MakeMp3s(FileCount());
    if (files.Root.empty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    // Written out as a run's final flush does it: the file system, its FUSE program through the
    // folder, and the device below.
    const int dir = open(files.Src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const sortena::platform::VolumeLocation volume = sortena::platform::LocateOnVolume(dir);
    syncfs(dir);
    fsync(dir);
    close(dir);
    sync();
    // The copies as a run hands them to its read-back: where they are on the volume, and the hash
    // of what was written (made here untimed).
    const bool fuse = sortena::platform::DescribeFolder(files.Src).Medium.Fuse;
    std::vector<sortena::platform::WrittenCopy> written;
    for (std::size_t i = 0; i < files.Paths.size(); ++i) {
        std::ifstream in(files.Paths[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            state.SkipWithError("the copies could not be read");
            return;
        }
        written.push_back({files.Paths[i], fuse && !volume.Source.empty() ? volume.Path : std::string(), files.Names[i],
                           true, bytes.size(), sortena::platform::HashOf(bytes)});
    }
    const std::string source = fuse ? volume.Source : std::string();
    int fromDevice = 0;
    std::vector<std::string> cat{"cat"};
    cat.insert(cat.end(), files.Paths.begin(), files.Paths.end());
    Race(state, files, FileCount(), std::filesystem::file_size(files.Paths.front()),
         {{"readback", files.OutSortena,
           [&] {
               // From the state cat starts in.
               if (!DropCaches())
                   return -1.0;
               const auto start = Clock::now();
               sortena::platform::ReadBack readBack(source, true);
               const std::vector<sortena::platform::ReadBackResult> reads =
                   sortena::platform::ReadBackCopies(readBack, written);
               const double took = std::chrono::duration<double>(Clock::now() - start).count();
               fromDevice = 0;
               for (std::size_t k = 0; k < reads.size(); ++k) {
                   if (!reads[k].Read || reads[k].Hash != written[k].Hash)
                       return -1.0;
                   fromDevice += reads[k].FromDevice;
               }
               return took;
           }},
          {"cat", files.OutCp,
           [&] {
               if (!DropCaches())
                   return -1.0;
               std::vector<std::string> args = cat;
               args.insert(args.begin(), {"sh", "-c", "exec \"$@\" >/dev/null", "sh"});
               const Process run = Spawn(args, true);
               return run.Succeeded ? run.Seconds : -1.0;
           }},
          {"mount", files.Root + "/out-mount", [&] {
               if (!DropCaches())
                   return -1.0;
               const auto start = Clock::now();
               sortena::platform::ReadBack readBack(source, true);
               for (const std::string& path : files.Paths) {
                   if (!readBack.File(path).Read)
                       return -1.0;
               }
               return std::chrono::duration<double>(Clock::now() - start).count();
           }}});
    state.counters["from_device"] = fromDevice;
}

void TaggedRun(benchmark::State& state)
{
    const SourceFiles files = MakeMp3s(FileCount());
    const std::string tagged = files.Root.empty() ? std::string() : MakeList(files, "tagged.lst", files.OutSortena);
    const std::string plain = files.Root.empty() ? std::string() : MakeList(files, "plain.lst", files.OutCp);
    if (tagged.empty() || plain.empty()) {
        state.SkipWithError("ffmpeg could not make the MP3, or sortena-copy the lists");
        return;
    }
    sync();
    Race(state, files, FileCount(), std::filesystem::file_size(files.Paths.front()),
         {{"tagged", files.OutSortena, [&] { return RunCopy({"--tags", "track,title", "--id3v23", tagged}); }},
          {"plain", files.OutCp, [&] { return RunCopy({plain}); }}});
}

// Argument 0: the sources on the computer ($SORTENA_BENCH_SOURCES, else /tmp), as a user copies
// his library onto a stick; 1: the sources on the medium itself, copied from one folder of it to
// another.
void VerifiedRun(benchmark::State& state)
{
    if (geteuid() != 0) {
        state.SkipWithError("dropping the caches needs root");
        return;
    }
    const bool onMedium = state.range(0) == 1;
    const char* sourceBase = std::getenv("SORTENA_BENCH_SOURCES");
    // The copies' folders are always on the medium: a SourceFiles without sources holds them.
    const SourceFiles files = onMedium ? MakeMp3s(FileCount()) : MakeSourceFiles(Layout, 0, 0);
    const SourceFiles sources =
        onMedium ? files : MakeMp3s(FileCount(), sourceBase && *sourceBase ? sourceBase : "/tmp");
    const bool made = !files.Root.empty() && !sources.Root.empty();
    const std::string base = files.Root + "/out-base";
    const std::string verified = made ? MakeList(sources, "verified.lst", files.OutSortena) : std::string();
    const std::string unverified = made ? MakeList(sources, "base.lst", base) : std::string();
    const std::string forCat = made ? MakeList(sources, "cat.lst", files.OutCp) : std::string();
    if (verified.empty() || unverified.empty() || forCat.empty()) {
        state.SkipWithError("ffmpeg could not make the MP3, or sortena-copy the lists");
        if (!onMedium && !sources.Root.empty())
            std::filesystem::remove_all(sources.Root);
        return;
    }
    sync();
    // The copies' names as --make-list numbers them.
    std::vector<std::string> cat{"sh", "-c", "exec cat \"$@\" >/dev/null", "sh"};
    for (std::size_t i = 0; i < sources.Names.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "AA%05zu_", i + 1);
        cat.push_back(files.OutCp + "/" + number + sources.Names[i]);
    }
    std::vector<double> runs;
    std::vector<double> verifiedRuns;
    std::vector<double> readBacks;  // a verified run's time from "読み戻して確かめています" to its exit
    std::vector<double> cats;
    const std::string marker = "読み戻して確かめています";
    std::size_t round = 0;
    Race(state, files, FileCount(), std::filesystem::file_size(sources.Paths.front()),
         {{"verify", files.OutSortena,
           [&] {
               // The two runs take turns at going first, so that neither pays more often for what
               // the one before left behind. Both show their progress on a terminal.
               TerminalRun without;
               TerminalRun with;
               for (int turn = 0; turn < 2; ++turn) {
                   if (!DropCaches())
                       return -1.0;
                   if ((turn == 0) == (round % 2 == 0)) {
                       without = RunCopyOnTerminal({unverified}, marker);
                       EmptyFolder(base);
                   } else {
                       with = RunCopyOnTerminal({"--verify", verified}, marker);
                   }
               }
               ++round;
               if (without.Seconds < 0 || with.Seconds < 0 || with.AfterMarker < 0)
                   return -1.0;
               runs.push_back(without.Seconds);
               verifiedRuns.push_back(with.Seconds);
               readBacks.push_back(with.AfterMarker);
               return std::max(0.0, with.Seconds - without.Seconds);
           }},
          {"cat", files.OutCp, [&] {
               if (RunCopy({forCat}) < 0 || !DropCaches())
                   return -1.0;
               const Process run = Spawn(cat, true);
               if (run.Succeeded)
                   cats.push_back(run.Seconds);
               return run.Succeeded ? run.Seconds : -1.0;
           }}});
    // The two runs' own medians, which show how much they vary against what one adds to the other,
    // and the read-back phase of the verified run, which varies far less.
    state.counters["run_ms"] = 1000.0 * Median(runs);
    state.counters["verified_run_ms"] = 1000.0 * Median(verifiedRuns);
    state.counters["readback_phase_ms"] = 1000.0 * Median(readBacks);
    std::vector<double> phaseRatios;
    for (std::size_t r = 0; r < std::min(readBacks.size(), cats.size()); ++r)
        phaseRatios.push_back(readBacks[r] / cats[r]);
    state.counters["ratio_phase"] = Median(phaseRatios);
    if (!onMedium)
        std::filesystem::remove_all(sources.Root);
}

BENCHMARK(TagRewrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReadBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Rounds());
BENCHMARK(TaggedRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VerifiedRun)
    ->ArgName("sources_on_medium")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds());

}  // namespace

BENCHMARK_MAIN();
