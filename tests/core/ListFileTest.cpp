/*
 * Holds the list file format to its rules in both directions, first on byte strings in memory and
 * then on real files. A list file is six header lines (output folder, text before, text after,
 * digits, first number, guard) and then one category,name,directory line per entry. ReadListFile
 * turns bytes into a result that tests true and holds a State, or tests false and holds a Refusal;
 * WriteListFile turns a state back into bytes. OpenListFile and SaveListFile work on paths, so the
 * last tests look at links, pipes, size and failed writes.
 */
#include "core/ListFile.h"

#include "CopyFixtures.h"
#include "ListFileCheck.h"
#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace sortena;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A file of the six header lines of a new list with output directory /out/, then the given lines.
std::string WithHeader(const std::string& entryLines)
{
    return "/out/\r\n\r\n_\r\n3\r\n1\r\n1\r\n" + entryLines;
}

std::string Describe(const EntryView& d)
{
    return "{Cate \"" + std::string(d.Cate) + "\", Name \"" + std::string(d.Name) + "\", Path \"" + std::string(d.Path) +
           "\"}";
}

// --- the three fields of an entry line

struct SplitCase {
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    std::string Line;
    std::string Cate;
    std::string Name;
    std::string Path;
};

class EntrySplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(EntrySplit, GivesTheThreeFields)
{
    const SplitCase& c = GetParam();
    ListFileReadResult r = ReadListFile(WithHeader(c.Line + "\r\n"));
    ASSERT_TRUE(r) << r.Refusal.Message;
    ASSERT_EQ(r.State->Entries.size(), 1u);
    // TData takes directory, name and category, the reverse of their order in the line.
    EXPECT_EQ(r.State->Entries[0], TData(c.Path, c.Name, c.Cate)) << Describe(r.State->Entries[0]);
}

// These cases fit one rule. The first comma ends the category, and the directory begins after the
// last comma before the first '/', or before the first backslash if the line has no '/'. In
// AA,a,b.txt,/x,y/z,w/ that gives AA and /x,y/z,w/, and what lies between, a,b.txt, is the name.
// With neither separator the last comma divides name and directory. A line with fewer than two
// commas is still taken, not refused: without a comma all three fields hold the whole line, and
// with one the directory does.
INSTANTIATE_TEST_SUITE_P(
    ListFile, EntrySplit,
    ::testing::Values(
        SplitCase{"Plain", R"(AA,a.txt,C:\d\)", "AA", "a.txt", R"(C:\d\)"},
        SplitCase{"PosixDirectory", "AA,a.txt,/home/u/", "AA", "a.txt", "/home/u/"},
        SplitCase{"CommaInName", R"(AA,a,b.txt,C:\d\)", "AA", "a,b.txt", R"(C:\d\)"},
        SplitCase{"CommasInNamePosix", "AA,a,,b,.txt,/home/u/", "AA", "a,,b,.txt", "/home/u/"},
        SplitCase{"CommaInDirectory", R"(AA,a.txt,C:\x,y\)", "AA", "a.txt", R"(C:\x,y\)"},
        SplitCase{"CommasInNameAndDirectory", "AA,a,b.txt,/x,y/z,w/", "AA", "a,b.txt", "/x,y/z,w/"},
        SplitCase{"CommaInCategory", R"(A,B,a.txt,C:\d\)", "A", "B,a.txt", R"(C:\d\)"},
        SplitCase{"EmptyDirectory", "AA,a.txt,", "AA", "a.txt", ""},
        SplitCase{"CommaInNameEmptyDirectory", "AA,a,b.txt,", "AA", "a,b.txt", ""},
        SplitCase{"AllEmpty", ",,", "", "", ""},
        SplitCase{"Japanese", "CF,写真 01.jpg,/home/u/画像/", "CF", "写真 01.jpg", "/home/u/画像/"},
        SplitCase{"OneCommaOnly", R"(a.txt,C:\d\)", "a.txt", R"(C:\d\)", R"(a.txt,C:\d\)"},
        SplitCase{"NoComma", R"(C:\d\a.txt)", R"(C:\d\a.txt)", R"(C:\d\a.txt)", R"(C:\d\a.txt)"},
        // On this system a backslash belongs to the name; only a line without '/' is a Windows one.
        SplitCase{"BackslashInAPosixName", R"(AA,a\b.mp3,/home/u/)", "AA", R"(a\b.mp3)", "/home/u/"},
        SplitCase{"CommaAndBackslashInAPosixName", R"(AA,x,y\z.mp3,/home/u/)", "AA", R"(x,y\z.mp3)", "/home/u/"},
        SplitCase{"WindowsDirectoryWithASlashLater", R"(AA,a.txt,C:\d\e/f\)", "AA", "a.txt", R"(C:\d\e/f\)"}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.Label); });

// --- whole files: line ends, empty lines, long lines

struct ReadCase {
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    std::string Bytes;
    ListHeader Header;
    std::vector<TData> Entries;
};

class ReadFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFile, GivesTheState)
{
    const ReadCase& c = GetParam();
    ListFileReadResult r = ReadListFile(c.Bytes);
    ASSERT_TRUE(r) << r.Refusal.Message;
    EXPECT_FALSE(r.FromCp932);
    EXPECT_EQ(r.State->Header, c.Header);
    ASSERT_EQ(r.State->Entries.size(), c.Entries.size());
    for (std::size_t i = 0; i < c.Entries.size(); ++i)
        EXPECT_EQ(r.State->Entries[i], c.Entries[i]) << "entry " << i << ": " << Describe(r.State->Entries[i]);
}

// The defaults are the values that WithHeader writes, so the two must change together. Fields of
// NamingFormat not named here keep their own defaults, as a list file has no line for them.
ListHeader Header(std::string outDir, std::string pre = "", std::string pst = "_", int keta = 3, int init = 1,
                  bool failIfExists = true)
{
    return ListHeader{std::move(outDir),
                      NamingFormat{.PreStr = std::move(pre), .PstStr = std::move(pst), .KetaNum = keta, .InitNum = init},
                      failIfExists};
}

// With LongDir this makes an entry line of 5010 characters before its line end, so a reader with a
// buffer of fixed size, say 4096 bytes, would cut or split it.
const std::string LongName = std::string(3000, 'n') + ".txt";
const std::string LongDir = "/" + std::string(2000, 'd') + "/";

// A line ends at LF, and just one CR before it goes too, so CR CR LF leaves a CR on the directory.
// A last line with no end still counts, even as the sixth header line. Empty lines are skipped
// among the entries but not in the header, where an empty number reads as 0 and an empty guard as
// on. The NUL case needs the s suffix: a plain literal would become a string that stops at the
// NUL, and the line after it would never reach the reader.
INSTANTIATE_TEST_SUITE_P(
    ListFile, ReadFile,
    ::testing::Values(
        ReadCase{"CrLf", WithHeader("AA,a.txt,/d/\r\nCF,b.txt,/e/\r\n"), Header("/out/"),
                 {TData("/d/", "a.txt", "AA"), TData("/e/", "b.txt", "CF")}},
        ReadCase{"BareLf", "/out/\n\n_\n3\n1\n1\nAA,a.txt,/d/\n", Header("/out/"), {TData("/d/", "a.txt", "AA")}},
        ReadCase{"MixedLineEnds", "/out/\r\npre\n_\r\n3\n1\r\n1\nAA,a.txt,/d/\r\nBB,b.txt,/e/\n",
                 Header("/out/", "pre"), {TData("/d/", "a.txt", "AA"), TData("/e/", "b.txt", "BB")}},
        ReadCase{"LastLineWithoutLineEndKeepsItsLastCharacter", WithHeader(R"(AA,a.txt,C:\d\)"), Header("/out/"),
                 {TData(R"(C:\d\)", "a.txt", "AA")}},
        ReadCase{"SixthLineWithoutLineEnd", "/out/\r\n\r\n_\r\n3\r\n1\r\n1", Header("/out/"), {}},
        ReadCase{"FormatValues", "D:\\out\\\r\npre\r\npost\r\n5\r\n7\r\n0\r\n",
                 Header("D:\\out\\", "pre", "post", 5, 7, false), {}},
        ReadCase{"EmptyLinesAmongEntriesAreSkipped", WithHeader("\r\nAA,a.txt,/d/\r\n\r\n\n\r\nBB,b.txt,/e/\r\n\r\n"),
                 Header("/out/"), {TData("/d/", "a.txt", "AA"), TData("/e/", "b.txt", "BB")}},
        ReadCase{"OnlyTheLineEndIsTakenOff", WithHeader("AA,a.txt,/d/\r\r\n"), Header("/out/"),
                 {TData("/d/\r", "a.txt", "AA")}},
        ReadCase{"NulEndsTheTextOfItsLine", WithHeader("AA,a.txt,/d/\0junk\r\nBB,b,/e/\r\n"s),
                 Header("/out/"), {TData("/d/", "a.txt", "AA"), TData("/e/", "b", "BB")}},
        ReadCase{"LongLinesAreReadWhole", LongDir + "\r\n\r\n_\r\n3\r\n1\r\n1\r\nAA," + LongName + "," + LongDir + "\r\n",
                 Header(LongDir), {TData(LongDir, LongName, "AA")}},
        ReadCase{"EmptyListEndsAfterTheSixthLine", WithHeader(""), Header("/out/"), {}},
        ReadCase{"EmptyFirstLines", "\r\n\r\n\r\n\r\n\r\n\r\n", Header("", "", "", 0, 0, true), {}},
        // Notepad's byte-order mark is no part of the output folder's name.
        ReadCase{"ByteOrderMarkIsTakenOff", "\xEF\xBB\xBF" + WithHeader("AA,a.txt,/d/\r\n"), Header("/out/"),
                 {TData("/d/", "a.txt", "AA")}},
        ReadCase{"OnlyTheFirstByteOrderMark", "\xEF\xBB\xBF\xEF\xBB\xBF/out/\r\n\r\n_\r\n3\r\n1\r\n1\r\n",
                 Header("\xEF\xBB\xBF/out/"), {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.Label); });

// --- the numbers of lines 4 to 6

struct NumberCase {
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    std::string Keta, Init, Guard;
    int KetaNum, InitNum;
    bool FailIfExists;
};

class HeaderNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(HeaderNumbers, AreReadAsAtolReads)
{
    const NumberCase& c = GetParam();
    ListFileReadResult r = ReadListFile("/o/\r\n\r\n_\r\n" + c.Keta + "\r\n" + c.Init + "\r\n" + c.Guard + "\r\n");
    ASSERT_TRUE(r) << r.Refusal.Message;
    EXPECT_EQ(r.State->Header.Format.KetaNum, c.KetaNum);
    EXPECT_EQ(r.State->Header.Format.InitNum, c.InitNum);
    EXPECT_EQ(r.State->Header.FailIfExists, c.FailIfExists);
}

// Digits may go from 0 to 19 and the first number over the whole range of a 32-bit int; both may
// carry a sign, and a word in place of the digits gives 0. The guard goes off only for a lone 0,
// with blanks around it allowed, so 00, 0 yes and an empty line leave it on. The least int is
// written -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    ListFile, HeaderNumbers,
    ::testing::Values(NumberCase{"GuardOne", "3", "1", "1", 3, 1, true},
                      NumberCase{"GuardLeadingZero", "3", "1", "01", 3, 1, true},
                      NumberCase{"GuardLeadingBlanks", "3", "1", "  1", 3, 1, true},
                      NumberCase{"GuardOneThenText", "3", "1", "1 yes", 3, 1, true},
                      // Only "0" turns the guard off: a typo must not remove the protection.
                      NumberCase{"GuardZero", "3", "1", "0", 3, 1, false},
                      NumberCase{"GuardZeroInSpaces", "3", "1", " \t0  ", 3, 1, false},
                      NumberCase{"GuardDoubleZero", "3", "1", "00", 3, 1, true},
                      NumberCase{"GuardZeroThenText", "3", "1", "0 yes", 3, 1, true},
                      NumberCase{"GuardTwo", "3", "1", "2", 3, 1, true},
                      NumberCase{"GuardTen", "3", "1", "10", 3, 1, true},
                      NumberCase{"GuardMinusOne", "3", "1", "-1", 3, 1, true},
                      NumberCase{"GuardEmpty", "3", "1", "", 3, 1, true},
                      NumberCase{"GuardYes", "3", "1", "yes", 3, 1, true},
                      NumberCase{"GuardTrue", "3", "1", "true", 3, 1, true},
                      NumberCase{"GuardOn", "3", "1", "on", 3, 1, true},
                      NumberCase{"GuardBeyondInt32", "3", "1", "4294967297", 3, 1, true},
                      NumberCase{"DigitsTwelve", "12", "1", "1", 12, 1, true},
                      NumberCase{"DigitsWordIsZero", "many", "1", "1", 0, 1, true},
                      NumberCase{"DigitsLimits", "+19", "-7", "1", 19, -7, true},
                      NumberCase{"InitNumMax", "0", "2147483647", "1", 0, 2147483647, true},
                      NumberCase{"InitNumMin", "1", "-2147483648", "1", 1, -2147483647 - 1, true}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.Label); });

// --- files that are refused

struct RefusalCase {
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    std::string Bytes;
    ListFileRefusal::Reason Reason;
    // Counted from 1. For a file that is too short it is the number of lines found, so 0 for an
    // empty one.
    int Line;
    std::string InMessage;  // a piece of text the message must hold
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesTheLine)
{
    const RefusalCase& c = GetParam();
    ListFileReadResult r = ReadListFile(c.Bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.Refusal.What, c.Reason);
    EXPECT_EQ(r.Refusal.Line, c.Line);
    EXPECT_NE(r.Refusal.Message.find(c.InMessage), std::string::npos) << r.Refusal.Message;
    EXPECT_TRUE(IsUtf8(r.Refusal.Message));
}

using Reason = ListFileRefusal::Reason;

INSTANTIATE_TEST_SUITE_P(
    ListFile, Refusal,
    ::testing::Values(
        RefusalCase{"Empty", "", Reason::TooShort, 0, "0 行しかない"},
        RefusalCase{"TwoLines", "D:\\out\\\r\npre\r\n", Reason::TooShort, 2, "2 行しかない"},
        RefusalCase{"FiveLines", "/o/\r\n\r\n_\r\n3\r\n1\r\n", Reason::TooShort, 5, "6 行以上"},
        RefusalCase{"DigitsTwenty", "/o/\r\n\r\n_\r\n20\r\n1\r\n1\r\n", Reason::DigitsOutOfRange, 4, "4 行目の連番桁数「20」"},
        RefusalCase{"DigitsNegative", "/o/\r\n\r\n_\r\n-1\r\n1\r\n1\r\n", Reason::DigitsOutOfRange, 4, "4 行目"},
        RefusalCase{"DigitsHuge", "/o/\r\n\r\n_\r\n99999999999999999999999\r\n1\r\n1\r\n", Reason::DigitsOutOfRange,
                    4, "4 行目"},
        RefusalCase{"InitNumAboveInt32", "/o/\r\n\r\n_\r\n3\r\n2147483648\r\n1\r\n", Reason::NumberOutOfRange, 5,
                    "5 行目の連番初期値「2147483648」"},
        RefusalCase{"InitNumBelowInt32", "/o/\r\n\r\n_\r\n3\r\n-2147483649\r\n1\r\n", Reason::NumberOutOfRange, 5,
                    "5 行目"},
        RefusalCase{"LongValueIsShortened", "/o/\r\n\r\n_\r\n" + std::string(500, '9') + "\r\n1\r\n1\r\n",
                    Reason::DigitsOutOfRange, 4, "…」"},
        // 0x80 and 0xA0 are neither UTF-8 nor CP932.
        RefusalCase{"NeitherUtf8NorCp932", WithHeader("AA,a.txt,/d/\r\nAA,\x80\xA0.txt,/d/\r\n"), Reason::Undecodable,
                    8, "8 行目"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Label); });

// --- writing

TEST(ListFileWrite, TwoEntryExampleGivesTheseBytes)
{
    ListState s{Header("D:\\out\\"), {TData("C:\\pics\\", "photo01.jpg", "AA"), TData("C:\\docs\\", "memo.txt", "CF")}};
    EXPECT_EQ(WriteListFile(s),
              "D:\\out\\\r\n"
              "\r\n"
              "_\r\n"
              "3\r\n"
              "1\r\n"
              "1\r\n"
              "AA,photo01.jpg,C:\\pics\\\r\n"
              "CF,memo.txt,C:\\docs\\\r\n");
}

TEST(ListFileWrite, EmptyListIsTheSixHeaderLines)
{
    ListState s{Header("/out/", "pre", "post", 0, -12, false), {}};
    const std::string bytes = WriteListFile(s);
    EXPECT_EQ(bytes, "/out/\r\npre\r\npost\r\n0\r\n-12\r\n0\r\n");
    ListFileReadResult r = ReadListFile(bytes);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r.State, s);
}

TEST(ListFileWrite, RoundTripKeepsEveryEntryInOrder)
{
    ListState s{Header("/home/ユーザー/出力,先/", "前", "後_", 19, -2147483647 - 1, false),
                {
                    TData("/home/u/写真/", "夏休み 01.jpg", "AA"),
                    TData("/home/u/x,y/", "a.txt", "FF"),           // comma in the directory
                    TData("/home/u/", "a,b.txt", "CB"),             // comma in the file name
                    TData("/home/u/,/", ",,start,and,end,", "DE"),  // commas everywhere they may be
                    TData("C:\\pics\\", "表紙.jpg", "BA"),
                    TData("", "no directory", "AA"),
                    TData("/d/", "a.txt", ""),                      // empty category
                    TData("/" + std::string(5000, 'x') + "/", std::string(4000, 'y'), "AA"),
                }};
    // The format has no quoting, so the split rule alone must undo the joining. The fourth entry
    // becomes DE,,,start,and,end,,/home/u/,/ where the first comma ends DE, the last comma before
    // the first slash begins the directory, and ,,start,and,end, is left as the name. A category
    // must therefore hold no comma itself: it would be cut there.
    const std::string bytes = WriteListFile(s);
    ListFileReadResult r = ReadListFile(bytes);
    ASSERT_TRUE(r) << r.Refusal.Message;
    EXPECT_FALSE(r.FromCp932);
    EXPECT_EQ(r.State->Header, s.Header);
    ASSERT_EQ(r.State->Entries.size(), s.Entries.size());
    for (std::size_t i = 0; i < s.Entries.size(); ++i)
        EXPECT_EQ(r.State->Entries[i], s.Entries[i]) << "entry " << i << ": " << Describe(r.State->Entries[i]);
    EXPECT_EQ(WriteListFile(*r.State), bytes);
}

// --- list files from Japanese Windows

TEST(ListFileCp932, IsConvertedToUtf8)
{
    // C:\出力\ / 写真 / _ / 3 / 1 / 1 / AA,表紙.jpg,C:\画像\ / BB,ソフト,a.txt,C:\ソフト\ ; the trail
    // byte of 表 and of ソ is 0x5C, a backslash, which must not end the file name.
    const std::string bytes =
        "C:\\\x8F\x6F\x97\xCD\\\r\n"
        "\x8E\xCA\x90\x5E\r\n"
        "_\r\n3\r\n1\r\n1\r\n"
        "AA,\x95\x5C\x8E\x86.jpg,C:\\\x89\xE6\x91\x9C\\\r\n"
        "BB,\x83\x5C\x83\x74\x83\x67,a.txt,C:\\\x83\x5C\x83\x74\x83\x67\\\r\n";
    // CP932 is tried only for bytes that are not UTF-8, so the rest would prove nothing if these
    // happened to pass.
    ASSERT_FALSE(IsUtf8(bytes));
    ListFileReadResult r = ReadListFile(bytes);
    ASSERT_TRUE(r) << r.Refusal.Message;
    EXPECT_TRUE(r.FromCp932);
    EXPECT_EQ(r.State->Header, Header("C:\\出力\\", "写真"));
    ASSERT_EQ(r.State->Entries.size(), 2u);
    EXPECT_EQ(r.State->Entries[0], TData("C:\\画像\\", "表紙.jpg", "AA")) << Describe(r.State->Entries[0]);
    // This name shows why the bytes must be converted before the line is split. In CP932 the first
    // 0x5C of the line is the second byte of ソ, and the last comma before it is the one after BB,
    // so a split of the raw bytes would make the whole rest of the line the directory.
    EXPECT_EQ(r.State->Entries[1], TData("C:\\ソフト\\", "ソフト,a.txt", "BB")) << Describe(r.State->Entries[1]);

    // Saved again, it is UTF-8 and reads back the same.
    const std::string again = WriteListFile(*r.State);
    EXPECT_TRUE(IsUtf8(again));
    ListFileReadResult r2 = ReadListFile(again);
    ASSERT_TRUE(r2);
    EXPECT_FALSE(r2.FromCp932);
    EXPECT_EQ(*r2.State, *r.State);
}

// --- which files are taken as UTF-8: the check goes sixteen bytes at a time, then byte by byte after
// the last whole block, so each sequence is tried at every offset across a block boundary, before a
// block of ASCII alone, and at the very end of the file

struct EncodingCase {
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    std::string Sequence;
    bool Utf8;
};

class EncodingDecision : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingDecision, AtEveryOffset)
{
    const EncodingCase& c = GetParam();
    // The header is 21 bytes and the category with its comma three more, so the sequence starts at
    // byte 24 + offset, from 24 to 63. That takes it through every position in a sixteen-byte
    // block at least twice.
    for (int offset = 0; offset < 40; ++offset) {
        for (bool atEnd : {false, true}) {
            std::string bytes = WithHeader("AA," + std::string(offset, 'x') + c.Sequence);
            if (!atEnd)
                bytes += ".txt,/home/user/music/\r\n";  // long enough for a block of ASCII alone
            EXPECT_EQ(IsUtf8(bytes), c.Utf8) << "offset " << offset << (atEnd ? " at the end" : "");
            ListFileReadResult r = ReadListFile(bytes);
            if (c.Utf8) {
                // The line of the at-end form has one comma only. Such a line is still an entry,
                // so the read has to succeed in both forms.
                ASSERT_TRUE(r) << "offset " << offset << ": " << r.Refusal.Message;
                EXPECT_FALSE(r.FromCp932) << "offset " << offset;
            } else {
                // Bytes that are not UTF-8 may still be good CP932: 0xC3 alone is a half-width
                // katakana there. So a refusal and a conversion are both right, and the one wrong
                // outcome is that the file is taken as UTF-8.
                EXPECT_TRUE(!r || r.FromCp932) << "offset " << offset << (atEnd ? " at the end" : "");
            }
        }
    }
}

// Good and bad sequences meet at the edges of what UTF-8 allows. ED 9F BF is U+D7FF, the last code
// point before the surrogates, and ED A0 80 would be the first surrogate; F4 8F BF BF is U+10FFFF,
// and F4 90 80 80 would be one past it. The overlong ones spell a value in more bytes than it
// needs, as C1 BF does for 0x7F.
INSTANTIATE_TEST_SUITE_P(
    ListFile, EncodingDecision,
    ::testing::Values(EncodingCase{"TwoByte", "\xC3\xA9", true}, EncodingCase{"ThreeByte", "あ", true},
                      EncodingCase{"FourByte", "\xF0\x9F\x98\x80", true},
                      EncodingCase{"LastBeforeSurrogates", "\xED\x9F\xBF", true},
                      EncodingCase{"Largest", "\xF4\x8F\xBF\xBF", true},
                      EncodingCase{"FirstThreeByte", "\xE0\xA0\x80", true},
                      EncodingCase{"OverlongTwo", "\xC0\x80", false}, EncodingCase{"OverlongC1", "\xC1\xBF", false},
                      EncodingCase{"OverlongThree", "\xE0\x9F\xBF", false},
                      EncodingCase{"OverlongFour", "\xF0\x8F\xBF\xBF", false},
                      EncodingCase{"Surrogate", "\xED\xA0\x80", false},
                      EncodingCase{"PastLargest", "\xF4\x90\x80\x80", false},
                      EncodingCase{"LeadF5", "\xF5\x80\x80\x80", false},
                      EncodingCase{"LoneContinuation", "\x80", false},
                      EncodingCase{"ContinuationTooMany", "\xC3\xA9\xA9", false},
                      EncodingCase{"ContinuationAfterFourByte", "\xF0\x9F\x98\x80\x80", false},
                      EncodingCase{"ThreeByteCutShort", "\xE3\x81", false},
                      EncodingCase{"FourByteCutShort", "\xF0\x9F\x98", false},
                      EncodingCase{"LeadThenAscii", "\xC3", false}, EncodingCase{"ByteFF", "\xFF", false}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.Label); });

// Texts made of whole characters, some with one byte changed, checked whole (in blocks) and in short
// pieces (byte by byte): both ways must give the same answer.
TEST(Utf8Check, BlocksAndBytesAgree)
{
    // Each piece is complete in itself, so a text joined from them is UTF-8 until a byte is
    // changed. The folder is 17 bytes of ASCII, one more than a block.
    const std::string characters[] = {"a", "/", "\r\n", "/home/user/music/", "\xC3\xA9", "\xDF\xBF", "あ", "\xE0\xA0\x80",
                                      "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"};
    // Values at the edges of the byte classes, such as 0x7F and 0x80 or 0xF4 and 0xF5, where a
    // check that is off by one would go wrong.
    const unsigned char changes[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                     0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    // The seed is fixed and the standard lays down what mt19937 gives, so a failure comes back in
    // the same round on each run.
    std::mt19937 random(12345);
    int utf8 = 0;
    int other = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            text += characters[random() % std::size(characters)];
        // Changes 0, 1 or 2 bytes. About a third of the 20000 rounds stay unchanged and so are
        // UTF-8, roughly 6700, which is why the bound of 5000 below holds. An empty text is left
        // alone, as a remainder by a size of 0 is undefined.
        for (unsigned n = random() % 3; n > 0 && !text.empty(); --n)
            text[random() % text.size()] = static_cast<char>(changes[random() % std::size(changes)]);
        const bool whole = IsUtf8(text);
        ASSERT_EQ(whole, fuzzcheck::IsUtf8InShortPieces(text)) << ::testing::PrintToString(text);
        ++(whole ? utf8 : other);
    }
    // Both answers came up often, so neither way can pass by always saying the same.
    EXPECT_GT(utf8, 5000);
    EXPECT_GT(other, 5000);
}

// --- inputs the fuzzer found troublesome, and the seeds it starts from

TEST(ListFileFuzzCases, HoldEveryInvariant)
{
    int files = 0;
    // The two folders are named by macros, and one that does not exist is skipped. The count of
    // files at the end fails the test if neither gave any input.
    for (const char* dir : {SORTENA_FUZZ_REGRESSIONS, SORTENA_FUZZ_SEEDS}) {
        if (!fs::exists(dir))
            continue;
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file())
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            EXPECT_EQ(CheckListFileInvariants(ss.str()), "") << e.path();
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

// --- the file itself: what the one reader and the one writer take

class ListFileOnDisk : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return Tmp / name; }

    sortena::testing::TempDir Tmp;
};

TEST_F(ListFileOnDisk, OpenTakesOnlyARegularFileUpToTheLimit)
{
    using Reason = ListFileRefusal::Reason;
    std::ofstream(At("ok.lst"), std::ios::binary) << WithHeader("AA,a.txt,/d/\r\n");
    ASSERT_EQ(mkfifo(At("fifo.lst").c_str(), 0644), 0);  // nobody writes to it: a read would block
    fs::create_directory(At("folder.lst"));
    // One byte past the limit, sparse: no disk is spent on it.
    {
        std::ofstream big(At("big.lst"), std::ios::binary);
        big << WithHeader("");
    }
    fs::resize_file(At("big.lst"), MaxListFileBytes + 1);

    ListFileReadResult ok = OpenListFile(At("ok.lst"));
    ASSERT_TRUE(ok) << ok.Refusal.Message;
    EXPECT_EQ(ok.State->Entries.size(), 1u);

    struct Case {
        std::string Path;
        Reason What;
        std::string InMessage;
    };
    // The kind and the size of a file have to be looked at before its content is read: /dev/zero
    // never comes to an end and the pipe has no writer, so a plain read would hang the test
    // instead of failing it.
    const Case cases[] = {
        {At("fifo.lst"), Reason::NotRegular, "通常のファイルではない"},
        {At("folder.lst"), Reason::NotRegular, "通常のファイルではない"},
        {"/dev/zero", Reason::NotRegular, "通常のファイルではない"},
        {At("big.lst"), Reason::TooLarge, "1 GiB を超える"},
        {At("none.lst"), Reason::Missing, "ファイルまたはフォルダがありません"},
    };
    for (const Case& c : cases) {
        ListFileReadResult r = OpenListFile(c.Path);
        ASSERT_FALSE(r) << c.Path;
        EXPECT_EQ(r.Refusal.What, c.What) << c.Path;
        EXPECT_NE(r.Refusal.Message.find(c.InMessage), std::string::npos) << r.Refusal.Message;
    }
}

TEST_F(ListFileOnDisk, SaveReplacesTheFileALinkNamesAndRefusesWhatIsNoFile)
{
    const ListHeader header;
    const EntryList entries{TData("/d/", "a.txt", "AA")};
    fs::create_directory(At("lists"));
    std::ofstream(At("lists/party.lst"), std::ios::binary) << "old";
    fs::create_symlink("lists/party.lst", At("link.lst"));
    fs::create_symlink("link.lst", At("link-to-link.lst"));

    // The save has to follow the chain of links to its end. Replacing the given path itself would
    // turn the link into a plain file and leave the list with the old text.
    EXPECT_EQ(SaveListFile(At("link-to-link.lst"), header, entries), "");
    EXPECT_TRUE(fs::is_symlink(At("link.lst")));
    EXPECT_TRUE(fs::is_symlink(At("link-to-link.lst")));
    // Qualified because ReadFile alone names the test fixture above.
    EXPECT_EQ(sortena::testing::ReadFile(At("lists/party.lst")), WriteListFile(header, entries));

    // A link to a file yet to be made makes that file.
    fs::create_symlink("lists/new.lst", At("dangling.lst"));
    EXPECT_EQ(SaveListFile(At("dangling.lst"), header, entries), "");
    EXPECT_EQ(sortena::testing::ReadFile(At("lists/new.lst")), WriteListFile(header, entries));

    ASSERT_EQ(mkfifo(At("fifo.lst").c_str(), 0644), 0);
    fs::create_directory(At("folder.lst"));
    // Both must be turned down before they are opened or replaced: opening a pipe for writing
    // waits for a reader, and there is none. The checks after the loop show that both are still
    // what they were.
    for (const std::string& path : {At("fifo.lst"), At("folder.lst")}) {
        const std::string failure = SaveListFile(path, header, entries);
        EXPECT_NE(failure.find("通常のファイルではない"), std::string::npos) << path << ": " << failure;
    }
    EXPECT_TRUE(fs::is_fifo(At("fifo.lst")));
    EXPECT_TRUE(fs::is_empty(At("folder.lst")));

    const std::string failure = SaveListFile(At("nowhere/x.lst"), header, entries);
    EXPECT_NE(failure.find("保存できませんでした"), std::string::npos) << failure;
    EXPECT_NE(failure.find("ファイルまたはフォルダがありません"), std::string::npos) << failure;
    // Nothing of the writer is left beside the lists.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(At("lists")))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.lst", "party.lst"}));
}

TEST_F(ListFileOnDisk, ASaveThatFailsPartWayLeavesTheFileAsItWas)
{
    // A list of many pieces, written where files may not grow past 64 KiB: the write fails after
    // the first pieces have gone out.
    EntryList entries;
    // Each name is over 100 characters, so the list comes to more than 2 MB, far past the limit.
    for (int i = 0; i < 20000; ++i)
        entries.Append("/music/album " + std::to_string(i / 100) + "/", std::to_string(i) + std::string(100, 'x'), "AA");
    const std::string path = At("party.lst");
    std::ofstream(path, std::ios::binary) << "old";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without special rights.
    small.rlim_cur = 64 * 1024;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
    // SaveListFile can report, so this must be done before the limit is in force.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after both settings are restored, because a failed
    // assertion here would print its message, and could leave the test, with the limit still on.
    const std::string failure = SaveListFile(path, ListHeader{}, entries);
    // The limit goes first: with the old handler back and the limit still on, a long write could
    // end the process.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(failure.find("保存できませんでした"), std::string::npos) << failure;
    // The old text is still whole, so the new list was not written over the file in place. The
    // listing below shows that no unfinished copy is left either.
    EXPECT_EQ(sortena::testing::ReadFile(path), "old");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(At("")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"party.lst"});
}

}  // namespace
