/*
 * Checks when two spellings of a file name count as the same, and how the paths of a list are
 * brought to one form. The name test compares keys, never their content. The path tests build
 * small trees with links in a temporary folder and ask one ListPaths object several questions in a
 * row, so an answer must not be disturbed by the folders it has already looked at.
 */
#include "CopyFixtures.h"
#include "core/ListPath.h"
#include "core/NameMatch.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sortena;
using namespace sortena::testing;

namespace {

TEST(NameMatch, ComposedAndDecomposedNamesAreAlikeAndCaseOnlyWhenAsked)
{
    struct Case {
        const char* A;
        const char* B;
        bool Canonical;  // the same under CanonicalKey
        bool Caseless;   // the same under CaselessKey
    };
    // FF and FE never occur in UTF-8. They must stay distinct in both keys, or two different files
    // would be taken for one.
    const Case cases[] = {
        {"Café", "Cafe\xCC\x81", true, true},
        {"ガイド", "\xE3\x82\xAB\xE3\x82\x99\xE3\x82\xA4\xE3\x83\x88\xE3\x82\x99", true, true},  // voiced marks apart
        {"한", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", true, true},                          // Hangul by arithmetic
        {"\xE1\xB8\x8B\xCC\xA3", "d\xCC\xA3\xCC\x87", true, true},  // ḋ + dot below: marks in canonical order
        {"Song.MP3", "song.mp3", false, true},
        {"ÉTÉ", "e\xCC\x81t\xC3\xA9", false, true},
        {"Ωμέγα", "ωμέγα", false, true},
        {"Cafe", "Café", false, false},
        {"ｶ", "カ", false, false},  // half-width is another name, not another form of it
        {"a\xFF", "a\xFE", false, false},
        {"a\xFF", "a\xFF", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanonicalKey(c.A) == CanonicalKey(c.B), c.Canonical) << c.A << " / " << c.B;
        EXPECT_EQ(CaselessKey(c.A) == CaselessKey(c.B), c.Caseless) << c.A << " / " << c.B;
    }
}

TEST(ListPaths, TheFolderIsResolvedAsTheKernelDoesAndTheNameKept)
{
    TempDir tmp;
    // The temporary folder may itself be reached through a link, so the expected paths start from
    // its resolved form.
    const std::string real = std::filesystem::canonical(tmp.Path()).string();
    tmp.MakeDir("a/b");
    WriteFile(tmp / "a/x.mp3", "x");
    std::filesystem::create_directory_symlink(tmp / "a/b", tmp / "link");
    std::filesystem::create_symlink(tmp / "a/x.mp3", tmp / "a/b/named.mp3");
    ListPaths paths;
    // Here link/.. is a, because link leads to a/b. Dropping "link/.." by its letters would give
    // x.mp3 directly under the temporary folder, where there is none.
    EXPECT_EQ(paths.Resolve(tmp / "link/../x.mp3"), real + "/a/x.mp3");  // the link's target's parent
    EXPECT_EQ(paths.Resolve(tmp / "./a//b/../x.mp3"), real + "/a/x.mp3");
    EXPECT_EQ(paths.Resolve(tmp / "link/named.mp3"), real + "/a/b/named.mp3");  // a linked file keeps its name
    EXPECT_EQ(paths.Resolve(tmp / "gone/../y.mp3"), real + "/y.mp3");  // no such folder: by the letters
    EXPECT_EQ(paths.Resolve("/"), "/");
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(paths.Resolve("rel.mp3"), (cwd == "/" ? "" : cwd) + "/rel.mp3");

    std::vector<std::string> many{tmp / "link/../x.mp3", tmp / "a/b/named.mp3"};
    ResolveListPaths(many);
    EXPECT_EQ(many, (std::vector<std::string>{real + "/a/x.mp3", real + "/a/b/named.mp3"}));
}

TEST(ListPaths, ALikeNamedFileIsFoundOnlyWhenItIsTheOne)
{
    TempDir tmp;
    tmp.MakeDir("Album");
    // X.mp3 and x.mp3 are two files only on a case-sensitive file system, which the ambiguous
    // lookup below relies on.
    for (const char* name : {"Album/Intro.mp3", "Album/X.mp3", "Album/x.mp3", "Album/Café.mp3"})
        WriteFile(tmp / name, "1");
    ListPaths paths;
    EXPECT_EQ(paths.FindLikeNamed(tmp / "ALBUM/intro.MP3"), tmp / "Album/Intro.mp3");
    EXPECT_EQ(paths.FindLikeNamed(tmp / "album/Cafe\xCC\x81.mp3"), tmp / "Album/Café.mp3");
    EXPECT_EQ(paths.FindLikeNamed(tmp / "Album/X.MP3"), std::nullopt);  // X.mp3 and x.mp3
    EXPECT_EQ(paths.FindLikeNamed(tmp / "Album/Outro.mp3"), std::nullopt);
    EXPECT_EQ(paths.FindLikeNamed(tmp / "Nowhere/Intro.mp3"), std::nullopt);
}

}  // namespace
