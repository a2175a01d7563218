// What putting a stick's folder in the list's order costs, and renaming all of its copies at once:
// 1,000 files of 4 KiB on a FAT32 medium through fusefat and an exFAT one through exfat-fuse, made
// and mounted here (as root, with the tools scripts/deps.sh installs). PutInOrder moves every file
// into a folder of ours and back, in the order each iteration reverses, and on FAT, where readdir
// shows the medium's order, the last two files swapped; RenameAll shifts every file
// to its neighbour's name, one cycle through the whole folder. Each iteration's time includes the
// flush of the folder; the time column is per iteration.
//
// Run: sudo ./EntryReorderBench (some minutes: fusefat is slow in a folder this large)
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "platform/EntryReorder.h"
#include "platform/FileHandle.h"
#include "platform/RenameSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sortena;
using namespace sortena::testing;

constexpr int FileCount = 1000;

struct Medium {
    TempDir Tmp;
    std::unique_ptr<MountedFs> Fs;
    std::string Dir;
    std::vector<std::string> Names;
    std::string Why;  // why it could not be made
};

Medium& MediumOf(FsKind kind)
{
    static std::map<FsKind, std::unique_ptr<Medium>> media;
    auto& m = media[kind];
    if (m)
        return *m;
    m = std::make_unique<Medium>();
    m->Why = WhyNotMountable(kind);
    if (!m->Why.empty())
        return *m;
    m->Tmp.MakeDir("fs");
    m->Fs = std::make_unique<MountedFs>(kind, m->Tmp / "fs");
    if (!m->Fs->Mount(64)) {
        m->Why = m->Fs->Error();
        return *m;
    }
    m->Dir = m->Fs->Dir() + "/out";
    for (int i = 0; i < FileCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "AA%04d_track.mp3", i + 1);
        m->Names.push_back(name);
    }
    const std::string block(4096, 'x');
    if (kind == FsKind::Fat32) {
        // fusefat makes a file in a folder of 700 in about a second: the files go into the image
        // with mtools while it is out.
        const std::string src = m->Tmp.MakeDir("src");
        for (const std::string& name : m->Names)
            WriteFile(src + name, block);
        std::vector<std::string> args{"-i", m->Fs->Image()};
        for (const std::string& name : m->Names)
            args.push_back(src + name);
        args.push_back("::out/");
        std::string error;
        const bool remounted = m->Fs->Remount([&] {
            if (!RunTool("mmd", {"-i", m->Fs->Image(), "::out"}, nullptr, &error) ||
                !RunTool("mcopy", args, nullptr, &error))
                m->Why = "mtools: " + error;
        });
        if (!remounted)
            m->Why = m->Fs->Error();
    } else {
        mkdir(m->Dir.c_str(), 0755);
        for (const std::string& name : m->Names)
            WriteFile(m->Dir + "/" + name, block);
    }
    return *m;
}

void PutInOrder(benchmark::State& state, FsKind kind)
{
    Medium& m = MediumOf(kind);
    if (!m.Why.empty()) {
        state.SkipWithError(m.Why.c_str());
        return;
    }
    const platform::FileHandle dirFd(open(m.Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> wanted = m.Names;
    for (auto _ : state) {
        std::reverse(wanted.begin(), wanted.end());
        const platform::OrderResult r = platform::PutInOrder(dirFd.Get(), wanted, false);
        if (r.Error || r.Moved != wanted.size())
            state.SkipWithError("not every file was put in order");
    }
}

// Where readdir shows the medium's order (FAT), two files out of place at the end move alone.
void PutInOrderLastTwo(benchmark::State& state, FsKind kind)
{
    Medium& m = MediumOf(kind);
    if (!m.Why.empty()) {
        state.SkipWithError(m.Why.c_str());
        return;
    }
    const platform::FileHandle dirFd(open(m.Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> wanted = platform::EntryNames(dirFd.Get());
    std::erase_if(wanted, [](const std::string& n) { return !n.ends_with(".mp3"); });
    for (auto _ : state) {
        std::swap(wanted[wanted.size() - 1], wanted[wanted.size() - 2]);
        const platform::OrderResult r = platform::PutInOrder(dirFd.Get(), wanted, true);
        if (r.Error || r.Moved != 2)
            state.SkipWithError("not the two files alone were put in order");
    }
}

void RenameAll(benchmark::State& state, FsKind kind)
{
    Medium& m = MediumOf(kind);
    if (!m.Why.empty()) {
        state.SkipWithError(m.Why.c_str());
        return;
    }
    const platform::FileHandle dirFd(open(m.Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<platform::RenameRequest> requests;
    for (std::size_t i = 0; i < m.Names.size(); ++i)
        requests.push_back({m.Names[i], m.Names[(i + 1) % m.Names.size()]});
    for (auto _ : state) {
        const auto results = platform::RenameAll(dirFd.Get(), requests);
        if (std::any_of(results.begin(), results.end(),
                        [](const auto& r) { return r.Outcome != platform::RenameOutcome::Done; }))
            state.SkipWithError("not every file was renamed");
    }
}

}  // namespace

// fusefat takes tens of milliseconds for a rename in a folder of 1,000: one iteration there.
BENCHMARK_CAPTURE(PutInOrder, fat32_fusefat, FsKind::Fat32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(PutInOrder, exfat_fuse, FsKind::ExFat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK_CAPTURE(PutInOrderLastTwo, fat32_fusefat, FsKind::Fat32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(RenameAll, fat32_fusefat, FsKind::Fat32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(RenameAll, exfat_fuse, FsKind::ExFat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

BENCHMARK_MAIN();
