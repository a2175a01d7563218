// The reader of FAT directories against images that mkfs.vfat and mtools make, no mount needed:
// mtools writes the entries, and mdir lists them in the order they are on the medium.
#include "CopyFixtures.h"
#include "ToolRun.h"
#include "platform/FatDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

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
    // A tool that fails gives an empty list here, so a comparison with names that were expected
    // fails instead of passing unnoticed.
    std::vector<std::string> names;
    // mdir prints full paths, so this prefix is cut from each line: "::/Music/" for "Music", and
    // just "::/" for the root.
    const std::string prefix = "::/" + folder + (folder.empty() ? "" : "/");
    const std::string listing = RunTool(Mdir, {"-b", "-a", "-i", image, prefix}).value_or("");
    for (std::size_t at = 0; at < listing.size();) {
        // A last line without a newline ends at the size of the listing; at then lands past the
        // end and the loop stops.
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

// The numbers are kept as text because they go straight onto the command line of mkfs.vfat.
// PrintTo lets a failed test show the label instead of raw bytes.
struct FatKind {
    friend void PrintTo(const FatKind& k, std::ostream* os) { *os << k.Label; }
    const char* Label;
    const char* Bits;
    const char* KiB;
};

// Gives each test a freshly formatted image of the parameter's FAT kind in a temporary folder of
// its own, so tests may damage the image freely. Without the tools the tests are skipped, not
// failed.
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

    // Every name gets the same payload, as the tests using this look at names and not at content.
    // A failed ASSERT leaves only this helper: the calling test goes on, with the failure
    // recorded.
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
    // The freed entry lies between b.mp3 and the long name. z.mp3 is as short as a.mp3 and fits
    // there, so it is expected third although it was written last.
    ASSERT_TRUE(RunTool(Mdel, {"-i", image_, "::/Music/a.mp3"}));
    Copy({"z.mp3"}, "Music");

    // The other case and the outer slashes are deliberate: the folder has to be found all the
    // same.
    const FatDirectory read = ReadFatDirectory(image_, "/music/");
    ASSERT_EQ(read.Outcome, FatReadOutcome::Read) << read.Error;
    const std::vector<std::string> order{"Live", "b.mp3", "z.mp3", "C Long Name.mp3", "readme.TXT", "曲の名前.mp3",
                                         "UPPER.MP3", "a name of more than twenty-six characters.flac"};
    EXPECT_EQ(read.Names, order);
    EXPECT_EQ(read.Names, MdirNames(image_, "Music"));

    // An empty path means the root. A new subfolder holds only its dot entries, which must not
    // show up among the names.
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
    // 7919 shares no factor with 1000, so the 300 numbers are all different: 0, 919, 838, 757 and
    // so on. Each name needs three long-name entries and a short one, 128 bytes, which makes 38400
    // bytes of entries, more than a 32 KiB cluster holds.
    for (int i = 0; i < 300; ++i) {
        // Named so that no order of names is the order of the entries.
        const std::string name = "track " + std::to_string((i * 7919) % 1000) + " of the long list.mp3";
        WriteFile(tmp_ / name, "x");
        args.push_back(tmp_ / name);
        names.push_back(name);
    }
    // One mcopy call takes all the files, and the order of its arguments becomes the order of the
    // entries.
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
    // A file asked for as a folder counts as not found, just like a missing name.
    EXPECT_EQ(ReadFatDirectory(image_, "file.mp3").Outcome, FatReadOutcome::NotFound);
}

// Bytes no two files share, so that a file read from the wrong clusters shows.
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // Bits 11 to 18 of the sum become the byte, and the seed shifts the sum: seed 1 starts with
    // byte 19, seed 2 with byte 39.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u + seed * 40503u) >> 11);
    return bytes;
}

TEST_P(FatDirectoryTest, ReadsAFileFromItsClustersPastTheCaches)
{
    // Two fillers whose room a larger file takes and then goes on past the second: a chain in pieces.
    const std::map<std::string, std::string> files{{"empty.bin", ""},         {"one.bin", "x"},
                                                   {"readme.txt", Pattern(5000, 1)}, {"hole1.bin", Pattern(9000, 2)},
                                                   {"keep.bin", Pattern(7000, 3)},   {"hole2.bin", Pattern(9000, 4)},
                                                   {"split.bin", Pattern(70000, 5)}};
    // split.bin is left out here because it must be written after the deletions. keep.bin stands
    // between the two fillers so that their room stays two separate holes.
    const std::vector<std::string> order{"empty.bin", "one.bin", "readme.txt", "hole1.bin", "keep.bin", "hole2.bin"};
    ASSERT_TRUE(RunTool(Mmd, {"-i", image_, "::/Music"}));
    for (const std::string& name : order) {
        WriteFile(tmp_ / name, files.at(name));
        ASSERT_TRUE(RunTool(Mcopy, {"-i", image_, tmp_ / name, "::/Music/" + name}));
    }
    ASSERT_TRUE(RunTool(Mdel, {"-i", image_, "::/Music/hole1.bin", "::/Music/hole2.bin"}));
    if (std::string(GetParam().Bits) == "32") {
        // mtools goes on from the free cluster FAT32's FSInfo names: pointed at the first, it fills the holes.
        std::string bytes = ReadFile(image_);
        // Boot sector fields are little-endian: bytes 11 and 12 hold the sector size, 48 and 49
        // the sector of the FSInfo. The casts stop bytes above 127 from turning negative. With
        // 512-byte sectors and FSInfo in sector 1, the hint is at 512 + 492 = 1004.
        const std::size_t sector = static_cast<unsigned char>(bytes[11]) | (static_cast<unsigned char>(bytes[12]) << 8);
        const std::size_t info = static_cast<unsigned char>(bytes[48]) | (static_cast<unsigned char>(bytes[49]) << 8);
        const char first[4] = {2, 0, 0, 0};
        bytes.replace(info * sector + 492, 4, first, 4);
        WriteFile(image_, bytes);
    }
    WriteFile(tmp_ / "split.bin", files.at("split.bin"));
    ASSERT_TRUE(RunTool(Mcopy, {"-i", image_, tmp_ / "split.bin", "::/Music/split.bin"}));

    const std::unique_ptr<FatVolume> volume = FatVolume::Open(image_);
    if (!volume)
        GTEST_SKIP() << "the file system of " << image_ << " takes no direct reads";
    // Gives nothing both for a file not located and for a failed read, while an empty file gives
    // an empty string, so empty.bin cannot pass by not being found.
    auto read = [&](std::string_view folder, std::string_view name) -> std::optional<std::string> {
        const std::optional<FatFile> file = volume->Locate(folder, name);
        if (!file)
            return std::nullopt;
        std::string bytes;
        if (volume->Read(*file, [&](const char* data, std::size_t size) { bytes.append(data, size); }) != 0)
            return std::nullopt;
        EXPECT_EQ(bytes.size(), file->Size);
        return bytes;
    };
    for (const std::string name : {"empty.bin", "one.bin", "readme.txt", "keep.bin", "split.bin"})
        EXPECT_EQ(read("/Music", name), files.at(name)) << name;
    // Checks the setup as much as the reader: in one piece, split.bin would not test following a
    // chain across gaps.
    EXPECT_GT(volume->Locate("music", "split.bin")->Extents.size(), 1u) << "the file is not in pieces";
    // A short name in another case, as FAT matches it; what is not a file is not read.
    EXPECT_EQ(read("Music", "README.TXT"), files.at("readme.txt"));
    EXPECT_FALSE(volume->Locate("/Music", "hole1.bin"));
    EXPECT_FALSE(volume->Locate("/", "Music"));
    EXPECT_FALSE(volume->Locate("/Missing", "one.bin"));
}

TEST_P(FatDirectoryTest, AFileWhoseChainDoesNotAddUpIsNotLocated)
{
    // The file has to be longer than one cluster, or the chain cut below would still hold all of
    // it.
    WriteFile(tmp_ / "long.bin", Pattern(20000, 6));
    ASSERT_TRUE(RunTool(Mcopy, {"-i", image_, tmp_ / "long.bin", "::/long.bin"}));
    {
        // The intact file must be located first, so that the refusal at the end can only come from
        // the cut. The block closes this volume before the image is rewritten.
        const std::unique_ptr<FatVolume> volume = FatVolume::Open(image_);
        if (!volume)
            GTEST_SKIP() << "the file system of " << image_ << " takes no direct reads";
        ASSERT_TRUE(volume->Locate("/", "long.bin"));
    }
    // The chain cut after its first cluster: the entry's size asks for more than the chain holds.
    std::string bytes = ReadFile(image_);
    const auto le16 = [&](std::size_t at) { return std::size_t(static_cast<unsigned char>(bytes[at])) | (std::size_t(static_cast<unsigned char>(bytes[at + 1])) << 8); };
    // The first FAT follows the reserved sectors: 32 of them at 512 bytes put it at 16384. Only
    // this copy is changed, so the test relies on the reader going by it.
    const std::size_t fatAt = le16(14) * le16(11);
    // On the medium a short name is eight and three characters, upper case, padded with spaces and
    // without the dot. It opens its entry, so the offsets below count from here.
    const std::size_t entryAt = bytes.find("LONG    BIN");
    ASSERT_NE(entryAt, std::string::npos);
    // The entry keeps the low half of the first cluster at 26 and the high half at 20.
    const std::size_t first = le16(entryAt + 26) | (le16(entryAt + 20) << 16);
    const std::string bits = GetParam().Bits;
    if (bits == "12") {
        // FAT12 entries are 12 bits wide, so two share three bytes. Cluster 5 starts at offset 5 +
        // 2 = 7 and takes the upper 12 bits of that pair of bytes; cluster 4, at offset 6, takes
        // the lower 12. The four bits left belong to a neighbour and must be kept.
        const std::size_t at = fatAt + first + first / 2;
        std::size_t v = le16(at);
        v = (first & 1) ? ((v & 0x000F) | (0xFFF << 4)) : ((v & 0xF000) | 0xFFF);
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>(v >> 8);
    } else {
        // The end mark is FF FF on FAT16 and FF FF FF 0F on FAT32, where the top four bits are not
        // part of the cluster number.
        const std::size_t width = bits == "16" ? 2 : 4;
        for (std::size_t i = 0; i < width; ++i)
            bytes[fatAt + first * width + i] = static_cast<char>(i == 3 ? 0x0F : 0xFF);
    }
    WriteFile(image_, bytes);
    const std::unique_ptr<FatVolume> volume = FatVolume::Open(image_);
    // The volume still opens: the damage concerns one file and shows only when that file is
    // located.
    ASSERT_TRUE(volume);
    EXPECT_FALSE(volume->Locate("/", "long.bin"));
}

// The sizes have to suit the forced kind: FAT32 needs at least 65525 clusters, and 40960 KiB is
// 81920 sectors of 512 bytes, enough for that.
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
    // Two bytes are too few for a boot sector, which is a failed read and not the verdict that the
    // content is no FAT.
    EXPECT_EQ(ReadFatDirectory(tmp / "short.img", "").Outcome, FatReadOutcome::Failed);
    EXPECT_EQ(ReadFatDirectory(tmp / "missing.img", "").Outcome, FatReadOutcome::Failed);
    // No one writes to this pipe, so a plain blocking open for reading would wait forever.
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
    // FAT32 entries are four bytes wide, so cluster 2 lies 8 bytes into the table: 16392 with 32
    // reserved sectors of 512 bytes.
    const std::size_t entry = reserved * sector + 2 * 4;
    bytes[entry] = 2;
    bytes[entry + 1] = bytes[entry + 2] = bytes[entry + 3] = 0;
    WriteFile(image, bytes);
    // A walk that only waits for an end mark would never return from this chain.
    EXPECT_EQ(ReadFatDirectory(image, "").Outcome, FatReadOutcome::Failed);
}

}  // namespace
