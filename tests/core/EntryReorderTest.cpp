/*
 * Checks the order test on plain lists of names, then runs a real reorder in a temporary folder,
 * where a callback interferes while files are moved out. The second test is one sequence: the file
 * left stranded by the failed move is what the two later FinishOrder calls work on, so its steps
 * cannot be swapped.
 */
#include "CopyFixtures.h"
#include "platform/EntryReorder.h"
#include "platform/FileHandle.h"
#include "platform/Temporaries.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace sortena;
using namespace sortena::platform;
using namespace sortena::testing;

namespace {

TEST(EntryReorder, TheWantedNamesAreInOrderWhateverStandsBetweenThem)
{
    const std::vector<std::string> wanted = {"1", "2", "3"};
    const struct {
        std::vector<std::string> Entries;
        bool InOrder;
    } cases[] = {
        {{"1", "2", "3"}, true},
        {{"mine", "1", "x", "2", "3", "y"}, true},
        {{"1", "3"}, true},  // one not there
        {{}, true},
        {{"2", "1", "3"}, false},
        {{"1", "mine", "3", "2"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InWantedOrder(c.Entries, wanted), c.InOrder) << ::testing::PrintToString(c.Entries);
}

TEST(EntryReorder, ANameTakenWhileItsFileIsOutKeepsTheFileInOurFolderAndReplacesNothing)
{
    TempDir tmp;
    const std::string dir = tmp.MakeDir("out");
    for (const char* name : {"1", "2", "mine"})
        WriteFile(dir + name, std::string("file ") + name);
    const FileHandle dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int step = 0;
    // The condition holds on the callback's fourth call, when step is 3 before the increment. The
    // new "2" then blocks the way back for the real one, hence one file moved and EEXIST.
    const OrderResult r = PutInOrder(dirFd.Get(), {"1", "2", "gone"}, false, [&] {
        if (step++ == 3)  // both are out
            WriteFile(dir + "2", "made meanwhile");
    });
    EXPECT_TRUE(r.Reordered);
    EXPECT_EQ(r.Moved, 1u);
    EXPECT_EQ(r.Error, EEXIST);
    ASSERT_TRUE(IsOrderFolderName(r.Left)) << r.Left;
    EXPECT_EQ(ReadFile(dir + "2"), "made meanwhile");
    EXPECT_EQ(ReadFile(dir + r.Left + "/2"), "file 2");
    EXPECT_EQ(ReadFile(dir + "mine"), "file mine");

    // With the name still taken nothing can be finished.
    EXPECT_EQ(FinishOrder(dirFd.Get()), 0u);
    EXPECT_EQ(ReadFile(dir + r.Left + "/2"), "file 2") << "still nowhere to go";
    std::remove((dir + "2").c_str());
    EXPECT_EQ(FinishOrder(dirFd.Get()), 1u);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"1", "2", "mine"}));
    EXPECT_EQ(ReadFile(dir + "2"), "file 2");
}

}  // namespace
