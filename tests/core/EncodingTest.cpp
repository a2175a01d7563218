/*
 * Checks how a full path is split into directory and name, and how text is tested for UTF-8 and
 * converted from CP932. The split cases form a table that runs through one parameterized body,
 * while the encoding checks pass literal strings straight to the functions. No test leaves state
 * behind for another, so their order does not matter.
 */
#include "core/Encoding.h"
#include "core/TData.h"
#include "core/Utf8.h"

#include <gtest/gtest.h>

using namespace sortena;

namespace {

struct SplitCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* Label;
    std::string Full;
    std::string Path;
    std::string Name;
    // GoogleTest finds this through argument-dependent lookup and prints the label instead of the
    // raw bytes of the struct.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.Label; }
};

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, SplitsAtTheLastSlash)
{
    const SplitCase& c = GetParam();
    TData d(c.Full);
    EXPECT_EQ(d.Path, c.Path);
    EXPECT_EQ(d.Name, c.Name);
    EXPECT_EQ(d.Cate, "AA");
    // The slash stays with Path, so joining needs no separator: "/dir/" gives "/dir/" plus "".
    EXPECT_EQ(d.Path + d.Name, c.Full);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathSplit,
    ::testing::Values(
        // On this system a backslash is part of a file name.
        SplitCase{"backslash_in_a_name", "/music/a\\b.mp3", "/music/", "a\\b.mp3"},
        SplitCase{"backslashes_only", "C:\\dir\\file.mp3", "", "C:\\dir\\file.mp3"},
        SplitCase{"backslash_after_the_last_slash", "C:/music/sub\\x.wav", "C:/music/", "sub\\x.wav"},
        SplitCase{"slash_after_backslashes", "C:\\music\\sub/x.wav", "C:\\music\\sub/", "x.wav"},
        SplitCase{"no_separator", "file.txt", "", "file.txt"},
        SplitCase{"trailing", "/dir/", "/dir/", ""},
        SplitCase{"empty", "", "", ""},
        SplitCase{"unix", "/home/a/曲.mp3", "/home/a/", "曲.mp3"},
        SplitCase{"utf8_japanese_dir", "/home/表/ソ.txt", "/home/表/", "ソ.txt"}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.Label); });

TEST(Encoding, OnlyASlashEndsInASeparator)
{
    EXPECT_FALSE(EndsWithSeparator(""));
    EXPECT_TRUE(EndsWithSeparator("D:\\out/"));
    EXPECT_FALSE(EndsWithSeparator("D:\\out\\")) << "a backslash is no separator here";
    EXPECT_TRUE(EndsWithSeparator("/tmp/表/"));
    EXPECT_FALSE(EndsWithSeparator("/tmp/表"));
}

TEST(Encoding, Utf8Validation)
{
    EXPECT_TRUE(IsUtf8(""));
    EXPECT_TRUE(IsUtf8("plain ascii\r\n"));
    EXPECT_TRUE(IsUtf8("表ソ能.txt 🎵"));
    EXPECT_FALSE(IsUtf8("C:\\\x95\x5C.txt"));  // 表 in CP932
    EXPECT_FALSE(IsUtf8("\xC0\xAF"));          // overlong slash
    // Decodes to U+D800, the first surrogate.
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsUtf8("\xE3\x81"));          // cut short
    // Decodes to U+110000, one past the limit.
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(Encoding, Cp932ToUtf8)
{
    // 表's trail byte is 0x5C, the byte of a backslash.
    auto utf8 = Cp932ToUtf8("C:\\\x89\xB9\x8A\x79\\\x95\x5C.txt");
    // Must stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(*utf8, "C:\\音楽\\表.txt");
    EXPECT_FALSE(Cp932ToUtf8("\x81").has_value()) << "a lead byte with no trail byte";
}

TEST(TData, CopiesAreIndependent)
{
    TData a("C:\\dir\\file.mp3");
    TData b = a;
    b.Cate = "CF";
    EXPECT_EQ(a.Cate, "AA");
    EXPECT_EQ(b.Cate, "CF");
    EXPECT_EQ(b.Path, a.Path);
    TData d;
    EXPECT_EQ(d.Cate, "AA");
    EXPECT_TRUE(d.Path.empty() && d.Name.empty());
}

}  // namespace
