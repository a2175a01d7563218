// What a benchmark that races cp needs: the source files, the folders the sides copy into, a
// program run as a process, and the loop that runs the sides in turn and reports their medians.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace sortena::bench {

using Clock = std::chrono::steady_clock;

// How a benchmark names and fills its files. Byte i of every file is (i * Multiplier) >> Shift,
// except the first, which is the file's index, so that no two files are alike.
struct SourceLayout {
    const char* RootPrefix;  // the name of the benchmark's folder, before mkdtemp's XXXXXX
    const char* NameFormat;  // printf format of a file's name from its index
    std::uint32_t Multiplier;
    unsigned Shift;
};

struct SourceFiles {
    std::string Root;  // empty when it could not be made
    std::string Src;   // Root + "/src/"
    std::string OutSortena;
    std::string OutCp;
    std::vector<std::string> Names;
    std::vector<std::string> Paths;
};

// The folder a benchmark makes its files in: $SORTENA_BENCH_DIR, else /tmp.
inline std::string BenchBase()
{
    const char* base = std::getenv("SORTENA_BENCH_DIR");
    return base && *base ? base : "/tmp";
}

// count files of size bytes in a new folder under base. The caller syncs once it has made what else
// it needs.
inline SourceFiles MakeSourceFiles(const SourceLayout& layout, int count, std::size_t size,
                                   const std::string& base = BenchBase())
{
    SourceFiles files;
    std::string tmpl = base + "/" + layout.RootPrefix + "XXXXXX";
    const bool made = mkdtemp(tmpl.data()) != nullptr;
    if (made)
        files.Root = tmpl;
    files.OutSortena = files.Root + "/out-sortena";
    files.OutCp = files.Root + "/out-cp";
    if (!made)
        return files;
    files.Src = files.Root + "/src/";
    std::filesystem::create_directories(files.Src);
    std::string block(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        block[i] = static_cast<char>((i * layout.Multiplier) >> layout.Shift);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, layout.NameFormat, i);
        const std::string path = files.Src + name;
        block[0] = static_cast<char>(i);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(block.data(), 1, block.size(), f);
            std::fclose(f);
        }
        files.Names.push_back(name);
        files.Paths.push_back(path);
    }
    return files;
}

struct Process {
    bool Started = false;
    bool Succeeded = false;  // exited with 0
    double Seconds = 0;      // from the spawn to the end of the wait
};

// Runs the program and waits for it; when quiet, its error output goes to /dev/null.
inline Process Spawn(std::vector<std::string> args, bool quiet)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Process run;
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], quiet ? &actions : nullptr, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    run.Started = true;
    int status = 0;
    waitpid(pid, &status, 0);
    run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

inline void SyncFolder(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

inline void EmptyFolder(const std::string& dir)
{
    SyncFolder(dir);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SyncFolder(dir);
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs job(0) .. job(count - 1) on threads threads, each taking the next index, in no order: the
// floor a pool of ours is measured against. True when every job returned true.
inline bool EveryIndexInParallel(std::size_t count, unsigned threads, const std::function<bool(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(1u, threads); ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                if (!job(i))
                    ok = false;
        });
    for (std::thread& t : pool)
        t.join();
    return ok;
}

// One program a race runs: its name in the counters, the folder it copies into, and the run, which
// returns its seconds or a negative number when it failed.
struct Side {
    std::string Name;
    std::string Out;
    std::function<double()> Run;
};

// A figure made of one round's times (in the sides' order), reported as its median over the rounds.
struct RoundFigure {
    std::string Name;
    std::function<double(const std::vector<double>& took)> Of;
};

// Every iteration runs every side, the first one starting a turn later each time, and syncs and
// empties the output folders outside the timing, so that none pays for another's write-back. A
// failed run ends the benchmark with "<name> failed". The iteration time is the first side's; the
// counters give each side's median ("<name>_ms") and, for each other side, the median over the
// rounds of the first side's time over its own in the same round ("ratio" for the second,
// "ratio_<name>" for the rest): a round slowed down by the machine's other work slows both sides of
// its ratio alike. figures are more counters of the same kind. Removes the files' folder at the end.
inline void Race(benchmark::State& state, const SourceFiles& files, int count, std::size_t size,
                 const std::vector<Side>& sides, const std::vector<RoundFigure>& figures = {})
{
    for (const Side& side : sides)
        EmptyFolder(side.Out);
    std::vector<std::vector<double>> times(sides.size());
    std::size_t first = 0;
    for (auto _ : state) {
        std::vector<double> took(sides.size());
        bool failed = false;
        for (std::size_t turn = 0; turn < sides.size() && !failed; ++turn) {
            const std::size_t k = (first + turn) % sides.size();
            took[k] = sides[k].Run();
            SyncFolder(sides[k].Out);
            if (took[k] < 0) {
                state.SkipWithError((sides[k].Name + " failed").c_str());
                failed = true;
            }
        }
        if (failed)
            break;
        first = (first + 1) % sides.size();
        state.SetIterationTime(took[0]);
        for (std::size_t k = 0; k < sides.size(); ++k)
            times[k].push_back(took[k]);
        for (const Side& side : sides)
            EmptyFolder(side.Out);
    }
    for (std::size_t k = 0; k < sides.size(); ++k)
        state.counters[sides[k].Name + "_ms"] = 1000.0 * Median(times[k]);
    const std::size_t rounds = times.empty() ? 0 : times[0].size();
    auto perRound = [&](const std::function<double(const std::vector<double>&)>& of) {
        std::vector<double> values;
        for (std::size_t r = 0; r < rounds; ++r) {
            std::vector<double> took;
            for (const std::vector<double>& t : times)
                took.push_back(t[r]);
            values.push_back(of(took));
        }
        return Median(values);
    };
    for (std::size_t k = 1; k < sides.size(); ++k)
        state.counters[k == 1 ? std::string("ratio") : "ratio_" + sides[k].Name] =
            perRound([k](const std::vector<double>& took) { return took[k] > 0 ? took[0] / took[k] : 0; });
    for (const RoundFigure& figure : figures)
        state.counters[figure.Name] = perRound(figure.Of);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
    std::filesystem::remove_all(files.Root);
}

}  // namespace sortena::bench
