// The order of a folder's entries read from the volume below FAT32 (fusefat) and exFAT (exfat-fuse)
// mounts, against the order the files were made in and the readdir of a fresh mount.
#include "CopyFixtures.h"
#include "MediaFs.h"
#include "platform/FatDirectory.h"
#include "platform/FileCopy.h"
#include "platform/Medium.h"
#include "platform/ReadBack.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace sortena::testing {
namespace {

struct VolumeCase {
    friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    FsKind Kind;
    std::vector<std::string> Names;  // made in this order; fusefat takes ASCII names only
};

// The folder's names as readdir gives them, "." and ".." left out.
std::vector<std::string> ReaddirOrder(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    return names;
}

platform::VolumeLocation Locate(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const platform::VolumeLocation location = fd >= 0 ? platform::LocateOnVolume(fd) : platform::VolumeLocation{};
    if (fd >= 0)
        close(fd);
    return location;
}

std::string SourceOf(const std::string& dir)
{
    return Locate(dir).Source;
}

class VolumeOrder : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeOrder, TheVolumeKeepsTheOrderTheFilesWereMadeIn)
{
    if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
        GTEST_SKIP() << why;
    TempDir tmp;
    tmp.MakeDir("fs");
    MountedFs fs(GetParam().Kind, tmp / "fs");
    ASSERT_TRUE(fs.Mount()) << fs.Error();
    const std::string dir = fs.Dir() + "/Music";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (const std::string& name : GetParam().Names)
        WriteFile(dir + "/" + name, "bytes of " + name);

    const platform::VolumeLocation location = Locate(dir);
    ASSERT_FALSE(location.Source.empty()) << "the volume's device or image is not found";
    EXPECT_EQ(location.Path, "/Music");
    EXPECT_EQ(Locate(fs.Dir()).Path, "/");
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(syncfs(fd), 0);  // what the FUSE program keeps goes to the volume
    close(fd);
    const platform::FatDirectory read = platform::ReadFatDirectory(location.Source, location.Path);
    ASSERT_EQ(read.Outcome, platform::FatReadOutcome::Read) << location.Source << ": " << read.Error;
    EXPECT_EQ(read.Names, GetParam().Names);

    // Mounted again, readdir goes by the volume's order too: the reader agrees with it.
    ASSERT_TRUE(fs.Remount()) << fs.Error();
    EXPECT_EQ(ReaddirOrder(dir), GetParam().Names);
    const std::string again = SourceOf(dir);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(platform::ReadFatDirectory(again, "/MUSIC").Names, GetParam().Names);
}

INSTANTIATE_TEST_SUITE_P(
    Media, VolumeOrder,
    ::testing::Values(VolumeCase{"fat32", FsKind::Fat32, {"c.mp3", "A Long Name.mp3", "b.MP3", "003_zz.flac", "001.m4a"}},
                      VolumeCase{"exfat", FsKind::ExFat, {"c.mp3", "曲の名前.mp3", "b.MP3", "003_zz.flac", "001.m4a",
                                                          "a name longer than fifteen characters.ogg"}}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.Label); });

TEST(LocateOnVolume, NothingForAFileSystemThatIsNotFat)
{
    // /tmp is a tmpfs or the root's disk here, never a FAT volume.
    EXPECT_EQ(Locate("/tmp").Source, "");
}

}  // namespace
}  // namespace sortena::testing

namespace sortena::testing {
namespace {

// Bytes no other part of the volume holds, so the copy's place in the image can be found by them.
std::string UniqueBytes(std::size_t size, std::uint64_t seed)
{
    std::string bytes(size, '\0');
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 7;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state);
    }
    return bytes;
}

struct ReadBackCase {
    friend void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    FsKind Kind;
    bool Fuse;
};

// Each test gets the case's file system, made and mounted for it.
class ReadBackOnMedium : public ::testing::TestWithParam<ReadBackCase> {
protected:
    void SetUp() override
    {
        if (const std::string why = WhyNotMountable(GetParam().Kind); !why.empty())
            GTEST_SKIP() << why;
        tmp_.MakeDir("fs");
        fs_ = std::make_unique<MountedFs>(GetParam().Kind, tmp_ / "fs");
        ASSERT_TRUE(fs_->Mount()) << fs_->Error();
    }
    void TearDown() override { platform::testing::SetBeforeReadBack({}); }

    TempDir tmp_;
    std::unique_ptr<MountedFs> fs_;  // taken down before tmp_ goes
};

// The medium fails silently: after the copy was written and flushed, one of its bytes changes in the
// image under the file system. Only a read from the medium, not from a cache, sees it.
TEST_P(ReadBackOnMedium, ReadsTheMediumNotTheCache)
{
    MountedFs& fs = *fs_;
    const std::string copy = fs.Dir() + "/copy.mp3";
    const std::string bytes = UniqueBytes(256 << 10, 42);
    WriteFile(copy, bytes);
    const std::uint64_t written = platform::HashOf(bytes);

    const std::string source = SourceOf(fs.Dir());
    EXPECT_EQ(source.empty(), !GetParam().Fuse) << source;

    constexpr std::size_t Changed = 100000;
    std::string cachedRead;
    platform::testing::SetBeforeReadBack([&](const std::string&) {
        const std::string image = ReadFile(fs.Image());
        const std::size_t at = image.find(bytes.substr(0, 4096));
        ASSERT_NE(at, std::string::npos) << "the copy's bytes are not in the image";
        const int fd = open(fs.Image().c_str(), O_WRONLY | O_CLOEXEC);
        const char flipped = static_cast<char>(bytes[Changed] ^ 0x5A);
        ASSERT_EQ(pwrite(fd, &flipped, 1, static_cast<off_t>(at + Changed)), 1);
        fsync(fd);
        close(fd);
        cachedRead = ReadFile(copy);  // what a read right after the write sees
    });
    const platform::ReadBackResult read = platform::ReadBackPastCache(copy, source);
    ASSERT_TRUE(read.Read) << read.Error;
    EXPECT_EQ(read.Size, bytes.size());
    EXPECT_NE(read.Hash, written) << "the read-back was served from a cache";
    std::string onMedium = bytes;
    onMedium[Changed] = static_cast<char>(bytes[Changed] ^ 0x5A);
    EXPECT_EQ(read.Hash, platform::HashOf(onMedium));
    // The kernel's own file system keeps the written pages: a plain read would have missed it.
    if (!GetParam().Fuse) {
        EXPECT_TRUE(cachedRead == bytes) << "a plain read saw the medium's bytes";
    }

    // A copy the medium keeps as written reads back as written.
    platform::testing::SetBeforeReadBack({});
    const std::string other = UniqueBytes(300000, 43);
    WriteFile(fs.Dir() + "/intact.mp3", other);
    const platform::ReadBackResult intact = platform::ReadBackPastCache(fs.Dir() + "/intact.mp3", source);
    ASSERT_TRUE(intact.Read) << intact.Error;
    EXPECT_EQ(intact.Hash, platform::HashOf(other));
}

// A run's read-back below a FUSE program: the copies as the run wrote and flushed them, read from
// the volume's device or image itself. Their bytes there are known, so each read is checked by them.
class DeviceReadBack : public ReadBackOnMedium {};

TEST_P(DeviceReadBack, ReadsEachCopyFromTheDeviceItself)
{
    MountedFs& fs = *fs_;
    ASSERT_EQ(mkdir((fs.Dir() + "/Music").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((fs.Dir() + "/Music/02").c_str(), 0755), 0);
    struct Written {
        std::string Folder;  // on the volume
        std::string Name;
        std::string Bytes;
    };
    std::vector<Written> copies{{"/Music", "empty.mp3", ""},
                                {"/Music", "one.mp3", "x"},
                                {"/Music", "AA001_some song.mp3", UniqueBytes(5000, 1)},
                                {"/Music/02", "AA002_x.flac", UniqueBytes((3 << 20) + 17, 2)}};
    for (const Written& c : copies)
        WriteFile(fs.Dir() + c.Folder + "/" + c.Name, c.Bytes);
    // Two copies written a piece of each in turn: their clusters alternate, and exFAT keeps them by
    // a chain in the FAT instead of as one run of clusters.
    copies.push_back({"/Music", "left.mp3", UniqueBytes(1 << 20, 3)});
    copies.push_back({"/Music", "right.mp3", UniqueBytes(1 << 20, 4)});
    {
        const int left = open((fs.Dir() + "/Music/left.mp3").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const int right = open((fs.Dir() + "/Music/right.mp3").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(left, 0);
        ASSERT_GE(right, 0);
        constexpr std::size_t Piece = 64 << 10;
        for (std::size_t at = 0; at < (1 << 20); at += Piece) {
            ASSERT_EQ(pwrite(left, copies[4].Bytes.data() + at, Piece, static_cast<off_t>(at)), static_cast<ssize_t>(Piece));
            ASSERT_EQ(pwrite(right, copies[5].Bytes.data() + at, Piece, static_cast<off_t>(at)), static_cast<ssize_t>(Piece));
        }
        close(left);
        close(right);
    }
    platform::OutputFolder folder(fs.Dir() + "/Music/");
    ASSERT_EQ(folder.Flush(), 0);  // as the run's final flush
    const std::string source = SourceOf(fs.Dir());
    ASSERT_FALSE(source.empty());

    platform::ReadBack readBack(source, true);
    std::vector<platform::WrittenCopy> written;
    for (const Written& c : copies)
        written.push_back({fs.Dir() + c.Folder + "/" + c.Name, c.Folder, c.Name, true, c.Bytes.size(), platform::HashOf(c.Bytes)});
    const std::vector<platform::ReadBackResult> reads = platform::ReadBackCopies(readBack, written);
    const std::unique_ptr<platform::FatVolume> volume = platform::FatVolume::Open(source);
    ASSERT_TRUE(volume);
    EXPECT_GT(volume->Locate("/Music", "right.mp3")->Extents.size(), 1u) << "the copies' clusters do not alternate";
    for (std::size_t k = 0; k < copies.size(); ++k) {
        EXPECT_TRUE(reads[k].Read) << copies[k].Name;
        EXPECT_TRUE(reads[k].FromDevice) << copies[k].Name << " was not read from " << source;
        EXPECT_EQ(reads[k].Hash, written[k].Hash) << copies[k].Name;
        EXPECT_EQ(reads[k].Size, copies[k].Bytes.size()) << copies[k].Name;
    }

    // Bytes on the device other than those written are what a player gets: they stand, and the
    // run reports the copy. Where the copy is not found there, or not with the size written, the
    // read through the file system decides: a copy is never taken as read from the device unread.
    platform::WrittenCopy otherBytes = written[2];
    otherBytes.Hash ^= 1;
    const platform::ReadBackResult differs = readBack.Copy(otherBytes);
    EXPECT_TRUE(differs.FromDevice);
    EXPECT_EQ(differs.Hash, written[2].Hash);
    platform::WrittenCopy elsewhere = written[3];
    elsewhere.VolumeFolder = "/Music/03";
    platform::WrittenCopy otherSize = written[3];
    otherSize.Size += 1;
    for (const platform::WrittenCopy& c : {elsewhere, otherSize}) {
        const platform::ReadBackResult read = readBack.Copy(c);
        ASSERT_TRUE(read.Read) << c.Path;
        EXPECT_FALSE(read.FromDevice) << c.Path;
        EXPECT_EQ(read.Hash, written[3].Hash) << c.Path;
    }
}

// A copy to be read back between two folders of one FUSE medium, which a plain run leaves to the
// kernel: its hash is of every byte, and the copy reads back as it.
TEST_P(DeviceReadBack, ACopyWithinTheMediumIsHashedWhole)
{
    MountedFs& fs = *fs_;
    ASSERT_EQ(mkdir((fs.Dir() + "/src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((fs.Dir() + "/out").c_str(), 0755), 0);
    const std::string bytes = UniqueBytes((2 << 20) + 5, 45);
    WriteFile(fs.Dir() + "/src/song.mp3", bytes);
    platform::OutputFolder folder(fs.Dir() + "/out/");
    folder.HashEveryByte(true);
    platform::MadeFile made;
    ASSERT_TRUE(folder.Copy(fs.Dir() + "/src/song.mp3", "AA001_song.mp3", true, {}, &made).Ok());
    EXPECT_EQ(made.Kind, platform::HashKind::Whole);
    EXPECT_EQ(made.Hash, platform::HashOf(bytes));
    ASSERT_EQ(folder.Flush(), 0);
    platform::ReadBack readBack(SourceOf(fs.Dir()), true);
    const platform::ReadBackResult read =
        readBack.Copy({fs.Dir() + "/out/AA001_song.mp3", "/out", "AA001_song.mp3", true, bytes.size(), made.Hash});
    EXPECT_TRUE(read.FromDevice);
    EXPECT_EQ(read.Hash, made.Hash);
}

// What the medium holds changes under the FUSE program, which keeps the copy's old bytes in its
// device's cache: the read from the device sees the medium's bytes, and the copy reads back other
// than it was written.
TEST_P(DeviceReadBack, TheDevicesBytesAreTheMediumsNotACachesOnes)
{
    MountedFs& fs = *fs_;
    const std::string bytes = UniqueBytes(256 << 10, 44);
    const std::string copy = fs.Dir() + "/copy.mp3";
    WriteFile(copy, bytes);
    ASSERT_EQ(platform::OutputFolder(fs.Dir() + "/").Flush(), 0);
    (void)ReadFile(copy);  // the FUSE program's device cache now holds the copy as written
    const std::string source = SourceOf(fs.Dir());
    ASSERT_FALSE(source.empty());
    std::string onMedium = bytes;
    onMedium[4321] = static_cast<char>(bytes[4321] ^ 0x5A);
    // Changes the byte at offset of the copy in the image, found there by its first bytes as they are now.
    auto changeOnMedium = [&](const std::string& now, const std::string& changed, std::size_t offset) {
        const std::string image = ReadFile(fs.Image());
        const std::size_t at = image.find(now.substr(0, 4096));
        ASSERT_NE(at, std::string::npos) << "the copy's bytes are not in the image";
        const int fd = open(fs.Image().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(pwrite(fd, &changed[offset], 1, static_cast<off_t>(at + offset)), 1);
        fsync(fd);
        close(fd);
    };
    platform::testing::SetBeforeReadBack([&](const std::string&) { changeOnMedium(bytes, onMedium, 4321); });
    platform::ReadBack run(source, true);
    const std::vector<platform::ReadBackResult> reads =
        platform::ReadBackCopies(run, {{copy, "/", "copy.mp3", true, bytes.size(), platform::HashOf(bytes)}});
    ASSERT_TRUE(reads[0].Read) << reads[0].Error;
    EXPECT_TRUE(reads[0].FromDevice);
    EXPECT_EQ(reads[0].Hash, platform::HashOf(onMedium)) << "the read-back missed the changed byte";

    // Read once, the copy's blocks are in the device's cache again: a second change on the medium
    // is seen all the same, the file's cached blocks being dropped before they are read.
    std::string changedAgain = onMedium;
    changedAgain[9876] = static_cast<char>(onMedium[9876] ^ 0x33);
    platform::testing::SetBeforeReadBack([&](const std::string&) { changeOnMedium(onMedium, changedAgain, 9876); });
    const std::vector<platform::ReadBackResult> again =
        platform::ReadBackCopies(run, {{copy, "/", "copy.mp3", true, bytes.size(), platform::HashOf(bytes)}});
    platform::testing::SetBeforeReadBack({});
    ASSERT_TRUE(again[0].Read) << again[0].Error;
    EXPECT_TRUE(again[0].FromDevice);
    EXPECT_EQ(again[0].Hash, platform::HashOf(changedAgain)) << "the second read-back was served from the cache";
}

INSTANTIATE_TEST_SUITE_P(Media, ReadBackOnMedium,
                         ::testing::Values(ReadBackCase{"ext4", FsKind::Ext4, false},
                                           ReadBackCase{"fat32", FsKind::Fat32, true},
                                           ReadBackCase{"exfat", FsKind::ExFat, true}),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.Label); });

INSTANTIATE_TEST_SUITE_P(Media, DeviceReadBack,
                         ::testing::Values(ReadBackCase{"fat32", FsKind::Fat32, true},
                                           ReadBackCase{"exfat", FsKind::ExFat, true}),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace sortena::testing
