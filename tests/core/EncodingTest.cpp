#include "core/Encoding.h"
#include "core/TData.h"
#include "core/Utf8.h"

#include <gtest/gtest.h>

using namespace sortena;

namespace {

struct SplitCase {
    const char* Label;
    std::string Full;
    CodePage Cp;
    std::string Path;
    std::string Name;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.Label; }
};

const std::string Hyo = "\x95\x5C";  // 表 in CP932: its trail byte is a backslash
const std::string So = "\x83\x5C";   // ソ

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, SplitsAtLastWholeSeparator)
{
    const SplitCase& c = GetParam();
    TData d(c.Full, c.Cp);
    EXPECT_EQ(d.Path, c.Path);
    EXPECT_EQ(d.Name, c.Name);
    EXPECT_EQ(d.Cate, "AA");
    EXPECT_EQ(d.Path + d.Name, c.Full);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathSplit,
    ::testing::Values(
        // On this system a backslash is part of a file name; a Windows text has it as a separator.
        SplitCase{"backslash_in_a_name", "/music/a\\b.mp3", CodePage::Utf8, "/music/", "a\\b.mp3"},
        SplitCase{"backslashes_only", "C:\\dir\\file.mp3", CodePage::Utf8, "", "C:\\dir\\file.mp3"},
        SplitCase{"windows_backslash", "C:\\dir\\file.mp3", CodePage::Cp932, "C:\\dir\\", "file.mp3"},
        SplitCase{"windows_both_last_wins", "C:/music/sub\\x.wav", CodePage::Cp932, "C:/music/sub\\", "x.wav"},
        SplitCase{"slash_last", "C:\\music\\sub/x.wav", CodePage::Cp932, "C:\\music\\sub/", "x.wav"},
        SplitCase{"no_separator", "file.txt", CodePage::Utf8, "", "file.txt"},
        SplitCase{"trailing", "/dir/", CodePage::Utf8, "/dir/", ""},
        SplitCase{"empty", "", CodePage::Cp932, "", ""},
        SplitCase{"unix", "/home/a/曲.mp3", CodePage::Utf8, "/home/a/", "曲.mp3"},
        SplitCase{"utf8_japanese_dir", "/home/表/ソ.txt", CodePage::Utf8, "/home/表/", "ソ.txt"},
        SplitCase{"cp932_trail_5c_name", "C:\\dir\\" + Hyo + ".txt", CodePage::Cp932, "C:\\dir\\", Hyo + ".txt"},
        SplitCase{"cp932_trail_5c_only", Hyo + So, CodePage::Cp932, "", Hyo + So},
        SplitCase{"cp932_dir_ends_in_5c_char", "C:\\" + Hyo + "\\a.txt", CodePage::Cp932, "C:\\" + Hyo + "\\", "a.txt"},
        // Read as bytes without the code page, the same text would split inside 表.
        SplitCase{"cp932_lone_lead_byte_at_end", "C:\\a\\\x95", CodePage::Cp932, "C:\\a\\", "\x95"}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.Label); });

TEST(Encoding, EndsWithSeparatorIsCodePageAware)
{
    EXPECT_FALSE(EndsWithSeparator("D:\\out", CodePage::Cp932));
    EXPECT_TRUE(EndsWithSeparator("D:\\out\\", CodePage::Cp932));
    EXPECT_TRUE(EndsWithSeparator("D:\\out/", CodePage::Cp932));
    EXPECT_FALSE(EndsWithSeparator("", CodePage::Cp932));
    EXPECT_FALSE(EndsWithSeparator("", CodePage::Utf8));
    EXPECT_FALSE(EndsWithSeparator("D:\\" + Hyo, CodePage::Cp932));
    EXPECT_FALSE(EndsWithSeparator("D:\\" + Hyo, CodePage::Utf8)) << "a backslash is no separator here";
    EXPECT_FALSE(EndsWithSeparator("D:\\out\\", CodePage::Utf8));
    EXPECT_TRUE(EndsWithSeparator("/tmp/表/", CodePage::Utf8));
    EXPECT_FALSE(EndsWithSeparator("/tmp/表", CodePage::Utf8));
}

TEST(Encoding, Utf8Validation)
{
    EXPECT_TRUE(IsUtf8(""));
    EXPECT_TRUE(IsUtf8("plain ascii\r\n"));
    EXPECT_TRUE(IsUtf8("表ソ能.txt 🎵"));
    EXPECT_FALSE(IsUtf8("C:\\" + Hyo + ".txt"));
    EXPECT_FALSE(IsUtf8("\xC0\xAF"));          // overlong slash
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsUtf8("\xE3\x81"));          // cut short
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(Encoding, Cp932RoundTrip)
{
    auto sjis = Utf8ToCp932("C:\\音楽\\表.txt");
    ASSERT_TRUE(sjis.has_value());
    EXPECT_EQ(*sjis, "C:\\\x89\xB9\x8A\x79\\" + Hyo + ".txt");
    auto back = Cp932ToUtf8(*sjis);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, "C:\\音楽\\表.txt");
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
