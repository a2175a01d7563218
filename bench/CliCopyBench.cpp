// sortena-copy against cp, all as processes, on the same files in one run: 2,000 files of 4 KiB,
// 20,000 files of 1 KiB, 8 files of 64 MiB, one of 1 GiB and one of 4 KiB, each copied into an
// empty folder on the same file system as the sources. sortena-copy runs a list file of the files (made beforehand
// by its own --make-list); cp gets the same paths on its command line, once plain and once as
// cp --preserve=mode,timestamps, which keeps what sortena-copy keeps. Every iteration runs the three,
// the first of them a turn later each time, and syncs and empties the folders outside the timing so
// that none pays for another's write-back. The counters give each side's median time and the
// medians of the rounds' ratios: ratio = sortena-copy / cp, ratio_cp_preserve = sortena-copy /
// cp --preserve. The one-file run also races an empty C program and an empty C++ program, whose
// difference is what loading the shared C++ runtime costs: limit_ratio = sortena-copy / (cp + that
// difference), each round's own. $SORTENA_COPY_WORKERS, passed on, sets sortena-copy's threads for
// small copies.
//
// The folders go under $SORTENA_BENCH_DIR, else /tmp. $SORTENA_COPY names another sortena-copy to
// race (an older build, say) in place of this build's; $SORTENA_COPY_ALSO one to race beside it, in
// the same iterations (ratio_also = sortena-copy / that one). Run: ./CliCopyBench
#include "CopyBenchFixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace sortena::bench;

const std::string SortenaCopy = [] {
    const char* other = std::getenv("SORTENA_COPY");
    return std::string(other && *other ? other : SORTENA_COPY_EXE);
}();

const std::string SortenaCopyAlso = [] {
    const char* also = std::getenv("SORTENA_COPY_ALSO");
    return std::string(also ? also : "");
}();

const SourceLayout Layout{
    .RootPrefix = "sortena-cli-bench-", .NameFormat = "file%05d.dat", .Multiplier = 40503u, .Shift = 7};

struct Files : SourceFiles {
    std::string List;      // the list file sortena-copy runs
    std::string ListAlso;  // the same for $SORTENA_COPY_ALSO, into its own folder
    std::string OutAlso;
};

// The seconds the program took, or a negative number when it failed.
double Run(std::vector<std::string> args)
{
    const Process run = Spawn(std::move(args), true);
    return run.Succeeded ? run.Seconds : -1;
}

bool MakeList(const Files& files, const std::string& list, const std::string& out)
{
    std::vector<std::string> make{SortenaCopy, "--make-list", list, "--out", out, "--digits", "5"};
    make.insert(make.end(), files.Paths.begin(), files.Paths.end());
    return Run(make) >= 0;
}

Files MakeFiles(int count, std::size_t size)
{
    Files files{MakeSourceFiles(Layout, count, size), {}, {}, {}};
    if (files.Root.empty())
        return files;
    files.List = files.Root + "/bench.lst";
    files.ListAlso = files.Root + "/also.lst";
    files.OutAlso = files.Root + "/out-also";
    if (!MakeList(files, files.List, files.OutSortena) ||
        (!SortenaCopyAlso.empty() && !MakeList(files, files.ListAlso, files.OutAlso)))
        std::fprintf(stderr, "sortena-copy --make-list failed\n");
    sync();
    return files;
}

void AgainstCp(benchmark::State& state, int count, std::size_t size, bool withEmptyPrograms = false)
{
    const Files files = MakeFiles(count, size);
    auto cpTo = [&](const char* option, const std::string& out) {
        std::vector<std::string> cp{"cp"};
        if (option)
            cp.push_back(option);
        cp.push_back("--");
        cp.insert(cp.end(), files.Paths.begin(), files.Paths.end());
        cp.push_back(out + "/");
        return cp;
    };
    const std::string outPreserve = files.Root + "/out-cp-preserve";
    const std::vector<std::string> sortena{SortenaCopy, "--quiet", files.List};
    const std::vector<std::string> cp = cpTo(nullptr, files.OutCp);
    const std::vector<std::string> cpPreserve = cpTo("--preserve=mode,timestamps", outPreserve);
    const std::vector<std::string> also{SortenaCopyAlso, "--quiet", files.ListAlso};
    std::vector<Side> sides{{"sortena", files.OutSortena, [&] { return Run(sortena); }},
                            {"cp", files.OutCp, [&] { return Run(cp); }},
                            {"cp_preserve", outPreserve, [&] { return Run(cpPreserve); }}};
    if (!SortenaCopyAlso.empty())
        sides.push_back({"also", files.OutAlso, [&] { return Run(also); }});
    std::vector<RoundFigure> figures;
    if (withEmptyPrograms) {
        const std::size_t c = sides.size();
        sides.push_back({"empty_c", files.Root + "/out-empty-c", [] { return Run({EMPTY_C_EXE}); }});
        sides.push_back({"empty_cxx", files.Root + "/out-empty-cxx", [] { return Run({EMPTY_CXX_EXE}); }});
        figures.push_back({"limit_ratio", [c](const std::vector<double>& took) {
                               const double limit = took[1] + took[c + 1] - took[c];
                               return limit > 0 ? took[0] / limit : 0;
                           }});
    }
    Race(state, files, count, size, sides, figures);
}

void BM_SmallFiles(benchmark::State& state) { AgainstCp(state, 2000, 4 << 10); }
void BM_ManySmallFiles(benchmark::State& state) { AgainstCp(state, 20000, 1 << 10); }
void BM_LargeFiles(benchmark::State& state) { AgainstCp(state, 8, std::size_t(64) << 20); }
void BM_OneLargeFile(benchmark::State& state) { AgainstCp(state, 1, std::size_t(1) << 30); }
void BM_OneFile(benchmark::State& state) { AgainstCp(state, 1, 4 << 10, true); }

}  // namespace

BENCHMARK(BM_SmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ManySmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// Fewer rounds for the large files: each writes and removes 1.5 GiB or 3 GiB.
BENCHMARK(BM_LargeFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_OneLargeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_OneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

BENCHMARK_MAIN();
