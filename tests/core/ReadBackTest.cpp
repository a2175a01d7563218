/*
 * Checks that a hash built from pieces equals the hash of the whole, and that reading a file back
 * reports the size and hash of what it holds when it is read. Expected values come from HashOf
 * over bytes kept in memory. SetBeforeReadBack installs a hook that runs ahead of a read, through
 * which a test changes the copy or counts the reads. The hook outlives the test body that set it,
 * so the fixture clears it.
 */
#include "CopyFixtures.h"
#include "platform/ContentHash.h"
#include "platform/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sortena;
using namespace sortena::platform;
using namespace sortena::testing;

namespace {

TEST(ContentHash, PiecesHashAsTheWholeAndOneByteChangesIt)
{
    std::string bytes(3 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    ContentHash hash;
    // 31 pieces of 100000 bytes and a last one of 45728; std::min keeps that last piece from
    // reaching past the end.
    for (std::size_t at = 0; at < bytes.size(); at += 100000)
        hash.Add(bytes.data() + at, std::min<std::size_t>(100000, bytes.size() - at));
    EXPECT_EQ(hash.Digest(), HashOf(bytes));
    std::string changed = bytes;
    changed[1234567] ^= 1;
    EXPECT_NE(HashOf(changed), HashOf(bytes));
    EXPECT_NE(HashOf(""), HashOf(std::string(1, '\0')));
    hash.Reset();
    EXPECT_EQ(hash.Digest(), HashOf(""));
}

class ReadBack : public ::testing::Test {
protected:
    // Hooks capture a test's locals by reference and a failing ASSERT returns early, so the hook
    // is dropped here and not at the end of a test body.
    void TearDown() override { platform::testing::SetBeforeReadBack({}); }
    TempDir tmp_;
};

TEST_F(ReadBack, GivesTheFilesSizeAndHash)
{
    const std::string bytes = std::string(5 << 20, 'a') + "end";
    WriteFile(tmp_ / "copy", bytes);
    const ReadBackResult read = ReadBackPastCache(tmp_ / "copy");
    ASSERT_TRUE(read.Read) << read.Error;
    EXPECT_EQ(read.Size, bytes.size());
    EXPECT_EQ(read.Hash, HashOf(bytes));
}

TEST_F(ReadBack, SeesACopyChangedBetweenTheWriteAndTheRead)
{
    const std::string bytes(100000, 'x');
    WriteFile(tmp_ / "copy", bytes);
    std::vector<std::string> hooked;
    // One byte overwritten in place keeps the size at 100000, so only the hash can show the
    // change.
    platform::testing::SetBeforeReadBack([&](const std::string& path) {
        hooked.push_back(path);
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(pwrite(fd, "y", 1, 5000), 1);
        close(fd);
    });
    const ReadBackResult read = ReadBackPastCache(tmp_ / "copy");
    ASSERT_TRUE(read.Read);
    EXPECT_EQ(hooked, std::vector<std::string>{tmp_ / "copy"});
    EXPECT_EQ(read.Size, bytes.size());
    EXPECT_NE(read.Hash, HashOf(bytes));
    std::string changed = bytes;
    changed[5000] = 'y';
    EXPECT_EQ(read.Hash, HashOf(changed));
}

TEST_F(ReadBack, ARunsCopiesOneAfterAnother)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(tmp_ / ("copy" + std::to_string(i)));
        WriteFile(paths.back(), std::string(70000 + i, static_cast<char>('a' + i)));
    }
    int hooked = 0;
    platform::testing::SetBeforeReadBack([&](const std::string&) { ++hooked; });
    // The qualifier is needed because the fixture has the same name and hides the class.
    platform::ReadBack run(tmp_ / "no-such-device", true);
    for (int i = 0; i < 3; ++i) {
        const ReadBackResult read = run.File(paths[i]);
        ASSERT_TRUE(read.Read) << read.Error;
        EXPECT_EQ(read.Hash, HashOf(std::string(70000 + i, static_cast<char>('a' + i))));
    }
    EXPECT_EQ(hooked, 3);
}

TEST_F(ReadBack, WhatIsNoRegularFileIsNotReadAndNothingBlocks)
{
    EXPECT_EQ(ReadBackPastCache(tmp_ / "missing").Error, ENOENT);
    // A blocking open of a FIFO for reading waits until a writer comes, and none does here.
    ASSERT_EQ(mkfifo((tmp_ / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(ReadBackPastCache(tmp_ / "fifo").Read);
    EXPECT_FALSE(ReadBackPastCache(tmp_.Path()).Read);
    // A volume source that cannot be opened leaves the read as it is.
    WriteFile(tmp_ / "copy", "bytes");
    const ReadBackResult read = ReadBackPastCache(tmp_ / "copy", tmp_ / "no-such-device");
    ASSERT_TRUE(read.Read);
    EXPECT_EQ(read.Hash, HashOf("bytes"));
}

}  // namespace
