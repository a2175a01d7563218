// sortena-copy's runs for a device on FAT32 (fusefat) and exFAT (exfat-fuse) made in the test: a
// list of twelve with --folder-size 5 plays in list order on a player that sees five files a
// folder, and the DFPlayer profile names the copies by their number alone, from 001 in each folder.
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "PlayerModel.h"
#include "Process.h"
#include "platform/Medium.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::testing {
namespace {

using nlohmann::json;

struct DeviceFs {
    friend void PrintTo(const DeviceFs& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    FsKind Kind;
};

class DeviceRunMedia : public ::testing::TestWithParam<DeviceFs> {
protected:
    ProcessResult Run(const std::vector<std::string>& args)
    {
        ProcessOptions options;
        options.WorkDir = Tmp.Path();
        return RunProcess(SORTENA_COPY_EXE, args, options);
    }

    // A list of the twelve songs into outDir, made by sortena-copy.
    std::string MakeList(const std::string& name, const std::string& outDir)
    {
        const std::string list = Tmp / name;
        std::vector<std::string> args{"--quiet", "--make-list", list, "--out", outDir};
        for (const std::string& song : Songs)
            args.push_back(Src + song);
        const ProcessResult made = Run(args);
        EXPECT_EQ(made.ExitCode, 0) << made.Err;
        return list;
    }

    TempDir Tmp;
    std::string Src = Tmp.MakeDir("src");
    // ASCII names: fusefat takes no others. Listed against the order of their names.
    const std::vector<std::string> Songs{"k.mp3", "b.mp3", "l.mp3", "a.mp3", "j.mp3", "c.mp3",
                                         "i.mp3", "d.mp3", "h.mp3", "e.mp3", "g.mp3", "f.mp3"};
};

TEST_P(DeviceRunMedia, FoldersOfFivePlayInListOrderAndTheModuleGetsNumbersAlone)
{
    if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
        GTEST_SKIP() << why;
    for (const std::string& song : Songs)
        WriteFile(Src + song, "song " + song);
    Tmp.MakeDir("fs");
    MountedFs fs(GetParam().Kind, Tmp / "fs");
    ASSERT_TRUE(fs.Mount()) << fs.Error();
    const std::string stereo = fs.Dir() + "/stereo";
    const std::string module = fs.Dir() + "/module";
    ASSERT_EQ(mkdir(stereo.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(module.c_str(), 0755), 0);

    const ProcessResult plan = Run({"--dry-run", "--json", "--folder-size", "5", MakeList("stereo.lst", stereo)});
    ASSERT_EQ(plan.ExitCode, 0) << plan.Err;
    const json planned = json::parse(plan.Out);
    EXPECT_EQ(planned.at("folder_size"), 5);
    ASSERT_EQ(planned.at("entries").size(), 12u);
    std::vector<std::string> folders;
    for (const json& e : planned.at("entries"))
        folders.push_back(e.at("folder"));
    EXPECT_EQ(folders, (std::vector<std::string>{"01", "01", "01", "01", "01", "02", "02", "02", "02", "02", "03", "03"}));

    // The read-back checks each subfolder's entries against its part of the list.
    const ProcessResult stereoRun = Run({"--quiet", "--folder-size", "5", "--verify", "--json", Tmp / "stereo.lst"});
    ASSERT_EQ(stereoRun.ExitCode, 0) << stereoRun.Err;
    const json stereoJson = json::parse(stereoRun.Out);
    EXPECT_EQ(stereoJson.at("entry_order"), "list") << stereoRun.Out;
    for (const json& e : stereoJson.at("entries"))
        EXPECT_EQ(e.at("verified"), true) << e.dump();
    const ProcessResult moduleRun =
        Run({"--quiet", "--device", "dfplayer", "--folder-size", "5", "--json", MakeList("module.lst", module)});
    ASSERT_EQ(moduleRun.ExitCode, 0) << moduleRun.Err;
    // The module reads FAT32: on exFAT the run says so, and copies all the same.
    const json moduleJson = json::parse(moduleRun.Out);
    EXPECT_EQ(moduleJson.at("device_warnings").size(), GetParam().Kind == FsKind::Fat32 ? 0u : 1u) << moduleRun.Out;

    // Read as the device reads it: after the stick was out, off the volume itself.
    ASSERT_TRUE(fs.Remount()) << fs.Error();
    const int dirFd = open(fs.Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const platform::VolumeLocation volume = platform::LocateOnVolume(dirFd);
    close(dirFd);
    ASSERT_FALSE(volume.Source.empty());

    std::vector<std::string> listOrder;
    std::vector<std::string> moduleOrder;
    for (std::size_t i = 0; i < Songs.size(); ++i) {
        const std::string folder = "0" + std::to_string(i / 5 + 1);
        const std::string number = (i + 1 < 10 ? "00" : "0") + std::to_string(i + 1);
        listOrder.push_back(folder + "/AA" + number + "_" + Songs[i]);
        moduleOrder.push_back(folder + "/00" + std::to_string(i % 5 + 1) + ".mp3");
    }
    const PlayerRules fivePerFolder{PlayerRules::Order::Entries, 5, false};
    EXPECT_EQ(Play(volume.Source, "/stereo", stereo, fivePerFolder), listOrder);
    EXPECT_EQ(Play(volume.Source, "/module", module, fivePerFolder), moduleOrder);
    EXPECT_EQ(ReadFile(module + "/03/002.mp3"), "song f.mp3");
}

INSTANTIATE_TEST_SUITE_P(Media, DeviceRunMedia,
                         ::testing::Values(DeviceFs{"fat32", FsKind::Fat32}, DeviceFs{"exfat", FsKind::ExFat}),
                         [](const ::testing::TestParamInfo<DeviceFs>& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace sortena::testing
