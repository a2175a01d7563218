// What an update in place saves: a folder that holds the copies of a list of 1,000 files of 4 MiB
// (4 GiB), brought up to date after three changes (a file added at the end, one removed, the last
// moved to the top, which renumbers every copy before it), beside a full copy of the same edited
// list into an empty folder. Each iteration's folder is made again with the time stopped; the
// update's time includes its plan (the folder and the journals looked at, every source stat'ed) and
// the final flush. On the disk that holds $SORTENA_BENCH_DIR, else /tmp.
//
// Run: ./UpdateBench (needs about 13 GiB free; SORTENA_UPDATE_MIB sets the files' size in MiB)
#include "CopyFixtures.h"
#include "core/CopyPlan.h"
#include "core/UpdateRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sortena;
using namespace sortena::testing;

constexpr int FileCount = 1000;

std::size_t FileBytes()
{
    const char* mib = std::getenv("SORTENA_UPDATE_MIB");
    return (mib && *mib ? std::strtoull(mib, nullptr, 10) : 4) << 20;
}

struct Lists {
    std::string Root;
    std::string Src;
    std::string Out;
    EntryList Before;
    EntryList After;
    std::unique_ptr<OwnStateFolder> State;
};

Lists& Made()
{
    static Lists lists = [] {
        Lists l;
        const char* base = std::getenv("SORTENA_BENCH_DIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sortena-update-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            return l;
        l.Root = tmpl;
        l.Src = l.Root + "/src/";
        l.Out = l.Root + "/out";
        std::filesystem::create_directory(l.Src);
        l.State = std::make_unique<OwnStateFolder>(l.Root + "/state");
        std::string bytes(FileBytes(), '\0');
        std::vector<TData> before;
        for (int i = 0; i <= FileCount; ++i) {
            const std::string name = "track" + std::to_string(i) + ".flac";
            for (std::size_t b = 0; b < bytes.size(); b += 4096)
                bytes[b] = static_cast<char>(i + b / 4096);
            WriteFile(l.Src + name, bytes);
            if (i < FileCount)
                before.emplace_back(l.Src, name, "AA");
        }
        std::vector<TData> after = before;
        after.erase(after.begin() + FileCount / 2);                            // removed
        const TData last = after.back();                                       // the last to the top
        after.pop_back();
        after.insert(after.begin(), last);
        after.emplace_back(l.Src, "track" + std::to_string(FileCount) + ".flac", "AA");  // added
        l.Before = EntryList(before);
        l.After = EntryList(after);
        sync();
        return l;
    }();
    return lists;
}

PlanRequest RequestFor(const Lists& l)
{
    PlanRequest request;
    request.OutDirText = l.Out;
    request.Format.KetaNum = 4;
    return request;
}

// An empty output folder, and with filled the copies of the list before the changes.
void FreshFolder(const Lists& l, bool filled)
{
    std::filesystem::remove_all(l.Out);
    std::filesystem::remove_all(l.Root + "/state");
    std::filesystem::create_directory(l.Out);
    if (filled)
        ExecutePlan(MakeCopyPlan(l.Before, RequestFor(l)));
    sync();
}

void FullCopy(benchmark::State& state)
{
    Lists& l = Made();
    if (l.Root.empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        FreshFolder(l, false);
        state.ResumeTiming();
        const RunResult run = ExecutePlan(MakeCopyPlan(l.After, RequestFor(l)));
        sync();  // the data on the disk, as an update's is
        if (run.Copied != l.After.size())
            state.SkipWithError("not every file was copied");
    }
    state.counters["copied"] = static_cast<double>(l.After.size());
}

void Update(benchmark::State& state)
{
    Lists& l = Made();
    if (l.Root.empty()) {
        state.SkipWithError("no folder for the files");
        return;
    }
    std::size_t copied = 0, renamed = 0, kept = 0, removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshFolder(l, true);
        state.ResumeTiming();
        const CopyPlan plan = MakeCopyPlan(l.After, RequestFor(l));
        const FolderUpdate update = PlanFolderUpdate(plan, false, true);
        const RunResult run = ExecutePlan(plan, {}, &update);
        sync();
        copied = run.Copied;
        renamed = run.Renamed;
        kept = run.Kept;
        removed = run.Removed.size();
        if (run.Failed != 0 || copied + renamed + kept != l.After.size())
            state.SkipWithError("the update left entries out");
    }
    state.counters["copied"] = static_cast<double>(copied);
    state.counters["renamed"] = static_cast<double>(renamed);
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["removed"] = static_cast<double>(removed);
}

BENCHMARK(FullCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Update)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!Made().Root.empty())
        std::filesystem::remove_all(Made().Root);
    return 0;
}
