/*
 * Checks the file system questions a copy plan asks about its sources and targets. The first test
 * pins down the plain look by path for each kind of thing a path can lead to. The second builds a
 * tree of ordinary and awkward paths, asks a PlanProbe about them, and holds each answer against
 * ProbeSource or ProbeTarget for the same path. A few fixed expectations follow, so that both ways
 * cannot pass by being wrong alike.
 */
#include "CopyFixtures.h"
#include "platform/PlanProbe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace sortena;
using namespace sortena::testing;

namespace {

TEST(ProbePath, TellsMissingRegularAndNotRegular)
{
    TempDir tmp;
    WriteFile(tmp / "f", "12345");
    mkfifo((tmp / "p").c_str(), 0644);
    ASSERT_EQ(symlink((tmp / "none").c_str(), (tmp / "dangling").c_str()), 0);
    // Starts at a value no check expects, so it shows that the size is written: 5 for the file,
    // then 0 for the missing one.
    std::uint64_t size = 99;
    EXPECT_EQ(platform::ProbePath(tmp / "f", &size), platform::PathKind::Regular);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(platform::ProbePath(tmp / "none", &size), platform::PathKind::Missing);
    EXPECT_EQ(size, 0u);
    // A path that goes through a regular file as if it were a folder counts as missing, not as an
    // error.
    EXPECT_EQ(platform::ProbePath(tmp / "f/below"), platform::PathKind::Missing);
    EXPECT_EQ(platform::ProbePath(tmp / "p"), platform::PathKind::NotRegular);
    EXPECT_EQ(platform::ProbePath(tmp.Path()), platform::PathKind::NotRegular);
    // ProbePath follows the link and finds nothing at its end, while PathExists sees the link
    // itself.
    EXPECT_EQ(platform::ProbePath(tmp / "dangling"), platform::PathKind::Missing);
    EXPECT_TRUE(platform::PathExists(tmp / "dangling"));
    EXPECT_FALSE(platform::PathExists(tmp / "none"));
    EXPECT_TRUE(platform::IsDirectory(tmp.Path()));
    EXPECT_FALSE(platform::IsDirectory(tmp / "f"));
}

// The plan's prober looks through held folders and one listing; it must tell what a look by the
// path tells, for every kind of source and target, across more folders than it holds at a time.
TEST(PlanProbe, TellsWhatALookByThePathTells)
{
    TempDir tmp;
    const std::string out = tmp.MakeDir("out");
    std::vector<std::string> sources;
    for (int i = 0; i < 12; ++i) {
        const std::string dir = tmp.MakeDir("d" + std::to_string(i));
        // The files are 0 to 11 bytes long, so an answer taken from the wrong folder shows in the
        // size.
        WriteFile(dir + "f", std::string(static_cast<std::size_t>(i), 'x'));
        sources.push_back(dir + "f");
    }
    const std::string d0 = tmp / "d0/";
    mkdir((d0 + "folder").c_str(), 0755);
    mkfifo((d0 + "pipe").c_str(), 0644);
    ASSERT_EQ(symlink((d0 + "f").c_str(), (d0 + "link").c_str()), 0);
    ASSERT_EQ(symlink((d0 + "none").c_str(), (d0 + "dangling").c_str()), 0);
    ASSERT_EQ(symlink(d0.c_str(), (tmp / "linked-dir").c_str()), 0);
    // These reach the same files by other spellings, through links, relative to the working
    // folder, or not at all. The last has a zero byte inside, so its length is given.
    for (const std::string& extra : {d0 + "folder", d0 + "pipe", d0 + "link", d0 + "dangling", d0 + "none",
                                     d0 + "f/below", d0 + "f/", tmp / "missing-dir/f", tmp / "linked-dir/f",
                                     d0 + "./f", d0 + "../d1/f", std::string("d2/f"), std::string("relative-none"),
                                     std::string("/"), std::string(), std::string("a\0b", 3)})
        sources.push_back(extra);

    WriteFile(out + "taken", "12345");
    mkdir((out + "dir").c_str(), 0755);
    ASSERT_EQ(symlink((tmp / "nowhere").c_str(), (out + "dangling").c_str()), 0);
    // Differs from an existing name only in case, or, at 300 characters, is longer than Linux file
    // systems commonly allow.
    const std::vector<std::string> targets{"taken", "dir", "dangling", "free", "TAKEN", std::string(300, 'n')};

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The relative sources such as "d2/f" resolve only from inside the temporary folder; the old
    // working folder is restored at the end.
    ASSERT_EQ(chdir(tmp.Path().c_str()), 0);
    platform::PlanProbe probe(out);
    // Twice over and back and forth, so that held folders are dropped and opened again.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < sources.size(); ++k) {
            // Forwards in the first round, backwards in the second.
            const std::string& path = sources[round == 0 ? k : sources.size() - 1 - k];
            const platform::SourceFacts seen = probe.Source(path);
            const platform::SourceFacts byPath = platform::ProbeSource(path);
            EXPECT_EQ(seen.Kind, byPath.Kind) << path;
            EXPECT_EQ(seen.Size, byPath.Size) << path;
            EXPECT_EQ(seen.Id, byPath.Id) << path;
            EXPECT_EQ(seen.NameId, byPath.NameId) << path;
            EXPECT_EQ(seen.Readable, byPath.Readable) << path;
        }
    }
    for (const std::string& name : targets) {
        // Takes the bare name as well as the full path: one to find in the output folder's
        // listing, the other for looking directly.
        const platform::TargetFacts seen = probe.Target(name, out + name);
        const platform::TargetFacts byPath = platform::ProbeTarget(out + name);
        EXPECT_EQ(seen.Kind, byPath.Kind) << name;
        EXPECT_EQ(seen.Id, byPath.Id) << name;
        EXPECT_EQ(seen.Size, byPath.Size) << name;
    }
    EXPECT_EQ(probe.Target("taken", out + "taken").Kind, platform::TargetKind::Taken);
    EXPECT_EQ(probe.Target("taken", out + "taken").Size, 5u);
    EXPECT_EQ(probe.Target("dir", out + "dir").Kind, platform::TargetKind::Folder);
    // A link that leads nowhere still occupies its name in the folder.
    EXPECT_EQ(probe.Target("dangling", out + "dangling").Kind, platform::TargetKind::Taken);
    ASSERT_EQ(chdir(cwd), 0);

    // An output folder that cannot be listed or opened is looked into by path.
    platform::PlanProbe missing(tmp / "no-such-out/");
    // The paths lie in the real output folder, not in the one this prober was given, so the right
    // answers can come only from the path.
    EXPECT_EQ(missing.Target("taken", out + "taken").Kind, platform::TargetKind::Taken);
    EXPECT_EQ(missing.Target("free", out + "free").Kind, platform::TargetKind::Free);
}

}  // namespace
