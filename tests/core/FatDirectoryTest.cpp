// The reader of FAT directories against images that mkfs.vfat and mtools make, no mount needed:
// mtools writes the entries, and mdir lists them in the order they are on the medium.
#include "CopyFixtures.h"
#include "ToolRun.h"
#include "platform/FatDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sortena;
using namespace sortena::platform;
using namespace sortena::testing;

namespace {

const std::string MkfsVfat = "/usr/sbin/mkfs.vfat";
const std::string Mcopy = "/usr/bin/mcopy";
const std::string Mmd = "/usr/bin/mmd";
const std::string Mdel = "/usr/bin/mdel";
const std::string Mdir = "/usr/bin/mdir";

// The names mdir lists in a folder of the image, in its order.
std::vector<std::string> MdirNames(const std::string& image, const std::string& folder)
{
    std::vector<std::string> names;
    const std::string prefix = "::/" + folder + (folder.empty() ? "" : "/");
    const std::string listing = RunTool(Mdir, {"-b", "-a", "-i", image, prefix}).value_or("");
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t end = std::min(listing.find('\n', at), listing.size());
        std::string line = listing.substr(at, end - at);
        if (line.starts_with(prefix))
            line.erase(0, prefix.size());
        if (!line.empty() && line.back() == '/')
            line.pop_back();  // a folder
        if (!line.empty())
            names.push_back(line);
        at = end + 1;
    }
    return names;
}

struct FatKind {
    friend void PrintTo(const FatKind& k, std::ostream* os) { *os << k.Label; }
    const char* Label;
    const char* Bits;
    const char* KiB;
};

class FatDirectoryTest : public ::testing::TestWithParam<FatKind> {
protected:
    void SetUp() override
    {
        for (const std::string& tool : {MkfsVfat, Mcopy, Mmd, Mdel, Mdir}) {
            if (!HasTool(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs dosfstools and mtools)";
        }
        image_ = tmp_ / "fat.img";
        ASSERT_TRUE(RunTool(MkfsVfat, {"-F", GetParam().Bits, "-C", image_, GetParam().KiB}));
        WriteFile(tmp_ / "payload", "bytes");
    }

    void Copy(const std::vector<std::string>& names, const std::string& folder)
    {
        for (const std::string& name : names)
            ASSERT_TRUE(RunTool(Mcopy, {"-i", image_, tmp_ / "payload", "::/" + folder + "/" + name})) << name;
    }

    TempDir tmp_;
    std::string image_;
};

TEST_P(FatDirectoryTest, GivesTheEntriesInTheMediumsOrder)
{
    ASSERT_TRUE(RunTool(Mmd, {"-i", image_, "::/Music", "::/Music/Live"}));
    // Long names, short names in either case, a name outside ASCII, one that needs two long-name
    // parts, and a deleted entry whose room the next file takes.
    Copy({"b.mp3", "a.mp3", "C Long Name.mp3", "readme.TXT", "曲の名前.mp3", "UPPER.MP3",
          "a name of more than twenty-six characters.flac"},
         "Music");
    ASSERT_TRUE(RunTool(Mdel, {"-i", image_, "::/Music/a.mp3"}));
    Copy({"z.mp3"}, "Music");

    const FatDirectory read = ReadFatDirectory(image_, "/music/");
    ASSERT_EQ(read.Outcome, FatReadOutcome::Read) << read.Error;
    const std::vector<std::string> order{"Live", "b.mp3", "z.mp3", "C Long Name.mp3", "readme.TXT", "曲の名前.mp3",
                                         "UPPER.MP3", "a name of more than twenty-six characters.flac"};
    EXPECT_EQ(read.Names, order);
    EXPECT_EQ(read.Names, MdirNames(image_, "Music"));

    const FatDirectory root = ReadFatDirectory(image_, "");
    ASSERT_EQ(root.Outcome, FatReadOutcome::Read);
    EXPECT_EQ(root.Names, std::vector<std::string>{"Music"});
    EXPECT_EQ(ReadFatDirectory(image_, "Music/Live").Names, std::vector<std::string>{});
}

TEST_P(FatDirectoryTest, FollowsAFolderOverManyClusters)
{
    ASSERT_TRUE(RunTool(Mmd, {"-i", image_, "::/Big"}));
    std::vector<std::string> args{"-i", image_};
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        // Named so that no order of names is the order of the entries.
        const std::string name = "track " + std::to_string((i * 7919) % 1000) + " of the long list.mp3";
        WriteFile(tmp_ / name, "x");
        args.push_back(tmp_ / name);
        names.push_back(name);
    }
    args.push_back("::/Big/");
    ASSERT_TRUE(RunTool(Mcopy, args));
    const FatDirectory read = ReadFatDirectory(image_, "Big");
    ASSERT_EQ(read.Outcome, FatReadOutcome::Read);
    EXPECT_EQ(read.Names, names);
    EXPECT_EQ(read.Names, MdirNames(image_, "Big"));
}

TEST_P(FatDirectoryTest, AFolderThatIsNotThereOrIsAFile)
{
    Copy({"file.mp3"}, "");
    EXPECT_EQ(ReadFatDirectory(image_, "Missing").Outcome, FatReadOutcome::NotFound);
    EXPECT_EQ(ReadFatDirectory(image_, "file.mp3").Outcome, FatReadOutcome::NotFound);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FatDirectoryTest,
                         ::testing::Values(FatKind{"Fat12", "12", "2048"}, FatKind{"Fat16", "16", "20480"},
                                           FatKind{"Fat32", "32", "40960"}),
                         [](const ::testing::TestParamInfo<FatKind>& info) { return std::string(info.param.Label); });

TEST(FatDirectory, WhatIsNoFatVolumeIsSaidSoAndNothingBlocks)
{
    TempDir tmp;
    WriteFile(tmp / "zeros.img", std::string(1 << 16, '\0'));
    EXPECT_EQ(ReadFatDirectory(tmp / "zeros.img", "").Outcome, FatReadOutcome::NotFat);
    WriteFile(tmp / "short.img", "EB");
    EXPECT_EQ(ReadFatDirectory(tmp / "short.img", "").Outcome, FatReadOutcome::Failed);
    EXPECT_EQ(ReadFatDirectory(tmp / "missing.img", "").Outcome, FatReadOutcome::Failed);
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(ReadFatDirectory(tmp / "fifo", "").Outcome, FatReadOutcome::Failed);
}

TEST(FatDirectory, AChainRoundInALoopIsDamageNotAHang)
{
    if (!HasTool(MkfsVfat) || !HasTool(Mmd))
        GTEST_SKIP() << "dosfstools and mtools are not installed";
    TempDir tmp;
    const std::string image = tmp / "fat.img";
    ASSERT_TRUE(RunTool(MkfsVfat, {"-F", "32", "-C", image, "40960"}));
    // The root folder's cluster (2) made to point at itself in the first FAT.
    std::string bytes = ReadFile(image);
    const std::size_t reserved = static_cast<unsigned char>(bytes[14]) | (static_cast<unsigned char>(bytes[15]) << 8);
    const std::size_t sector = static_cast<unsigned char>(bytes[11]) | (static_cast<unsigned char>(bytes[12]) << 8);
    const std::size_t entry = reserved * sector + 2 * 4;
    bytes[entry] = 2;
    bytes[entry + 1] = bytes[entry + 2] = bytes[entry + 3] = 0;
    WriteFile(image, bytes);
    EXPECT_EQ(ReadFatDirectory(image, "").Outcome, FatReadOutcome::Failed);
}

}  // namespace
