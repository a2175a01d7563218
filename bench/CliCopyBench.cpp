// sortena-copy against cp, both as processes, on the same files in one run: 2,000 files of 4 KiB and
// 8 files of 64 MiB, each copied into an empty folder on the same file system as the sources.
// sortena-copy runs a list file of the files (made beforehand by its own --make-list); cp gets the
// same paths on its command line. Every iteration runs both, alternating which goes first, and
// syncs and empties the folders outside the timing so that neither pays for the other's
// write-back. The counters give each side's median time and the ratio of the medians,
// sortena-copy / cp.
//
// The folders go under $SORTENA_BENCH_DIR, else /tmp. Run: ./CliCopyBench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string SortenaCopy = SORTENA_COPY_EXE;

struct Files {
    std::string Root;
    std::string List;  // the list file sortena-copy runs
    std::vector<std::string> Paths;
};

// Runs the program and waits; the seconds it took, or a negative number when it failed.
double Spawn(std::vector<std::string> args, bool quiet = true)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void SyncFolder(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

void EmptyFolder(const std::string& dir)
{
    SyncFolder(dir);
    fs::remove_all(dir);
    fs::create_directories(dir);
    SyncFolder(dir);
}

Files MakeFiles(int count, std::size_t size)
{
    Files files;
    const char* base = std::getenv("SORTENA_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sortena-cli-bench-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return files;
    files.Root = tmpl;
    const std::string src = files.Root + "/src/";
    fs::create_directories(src);
    std::string block(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        block[i] = static_cast<char>((i * 40503u) >> 7);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%05d.dat", i);
        const std::string path = src + name;
        block[0] = static_cast<char>(i);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(block.data(), 1, block.size(), f);
            std::fclose(f);
        }
        files.Paths.push_back(path);
    }
    files.List = files.Root + "/bench.lst";
    std::vector<std::string> make{SortenaCopy, "--make-list", files.List, "--out", files.Root + "/out-sortena",
                                  "--digits", "5"};
    make.insert(make.end(), files.Paths.begin(), files.Paths.end());
    if (Spawn(make) < 0)
        std::fprintf(stderr, "sortena-copy --make-list failed\n");
    sync();
    return files;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void AgainstCp(benchmark::State& state, int count, std::size_t size)
{
    const Files files = MakeFiles(count, size);
    const std::string outSortena = files.Root + "/out-sortena";
    const std::string outCp = files.Root + "/out-cp";
    EmptyFolder(outSortena);
    EmptyFolder(outCp);
    std::vector<std::string> cp{"cp", "--"};
    cp.insert(cp.end(), files.Paths.begin(), files.Paths.end());
    cp.push_back(outCp + "/");
    const std::vector<std::string> sortena{SortenaCopy, "--quiet", files.List};

    std::vector<double> sortenaTimes;
    std::vector<double> cpTimes;
    bool sortenaFirst = true;
    for (auto _ : state) {
        double s = 0;
        double c = 0;
        if (sortenaFirst) {
            s = Spawn(sortena);
            SyncFolder(outSortena);
            c = Spawn(cp);
        } else {
            c = Spawn(cp);
            SyncFolder(outCp);
            s = Spawn(sortena);
        }
        sortenaFirst = !sortenaFirst;
        if (s < 0 || c < 0) {
            state.SkipWithError(s < 0 ? "sortena-copy failed" : "cp failed");
            break;
        }
        state.SetIterationTime(s);
        sortenaTimes.push_back(s);
        cpTimes.push_back(c);
        EmptyFolder(outSortena);
        EmptyFolder(outCp);
    }
    const double sortenaMedian = Median(sortenaTimes);
    const double cpMedian = Median(cpTimes);
    state.counters["sortena_ms"] = 1000.0 * sortenaMedian;
    state.counters["cp_ms"] = 1000.0 * cpMedian;
    state.counters["ratio"] = cpMedian > 0 ? sortenaMedian / cpMedian : 0;
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(size));
    fs::remove_all(files.Root);
}

void BM_SmallFiles(benchmark::State& state) { AgainstCp(state, 2000, 4 << 10); }
void BM_LargeFiles(benchmark::State& state) { AgainstCp(state, 8, std::size_t(64) << 20); }

}  // namespace

BENCHMARK(BM_SmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_LargeFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
