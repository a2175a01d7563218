/*
 * Checks how a list of entries becomes numbered target names, first one function at a time and
 * then through whole plans. The parameterised suites keep one struct per case, and its label or
 * name becomes the test's name. The plan tests fill a PlanRequest, let MakeCopyPlan build the plan
 * and read it back through EntriesOf; they then change the same request and plan again, so
 * settings carry over from one step to the next. The last suites check which numbers keep the
 * written names from sorting in list order, and the texts that warn of it.
 */
#include "core/CopyPlan.h"
#include "core/ListDocument.h"
#include "core/Naming.h"
#include "core/PlanText.h"
#include "PlanEntries.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sortena;
using sortena::testing::EntriesOf;

namespace {

// Googletest finds PrintTo by the argument's type and prints the label on a failure; without it
// the struct would show as raw bytes.
struct NumberCase {
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    std::int64_t Number;
    std::int32_t Digits;
    const char* Text;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, WritesAsPrintfZeroPadded)
{
    EXPECT_EQ(NumberText(GetParam().Number, GetParam().Digits), GetParam().Text);
}

// The digit count is a minimum width that includes the minus sign: -5 at three digits is "-05",
// while 100 at two digits stays "100". Zero or negative counts pad nothing, where printf would
// take a negative width as left-justified. The labels become test names, so they must be unique
// and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    ::testing::Values(NumberCase{"MinusOneThreeDigits", -1, 3, "-01"}, NumberCase{"ZeroThreeDigits", 0, 3, "000"},
                      NumberCase{"OneThreeDigits", 1, 3, "001"}, NumberCase{"NinetyNineTwoDigits", 99, 2, "99"},
                      NumberCase{"HundredTwoDigitsNotCut", 100, 2, "100"},
                      NumberCase{"HundredOneTwoDigits", 101, 2, "101"},
                      NumberCase{"MinusFiveThreeDigits", -5, 3, "-05"},
                      NumberCase{"TwelveFiveDigits", 12, 5, "00012"},
                      NumberCase{"ZeroDigitsPadsNothing", 7, 0, "7"},
                      NumberCase{"NegativeDigitsPadsNothing", 7, -4, "7"},
                      NumberCase{"PastInt32Max", 2147483648LL, 3, "2147483648"},
                      NumberCase{"Int32MinNineDigits", std::numeric_limits<std::int32_t>::min(), 9, "-2147483648"}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.Label); });

TEST(NumberText, HugeDigitCountIsCapped)
{
    // Padding stops at exactly MaxNumberWidth characters; taken at its word, this digit count
    // would ask for a string of about two gigabytes.
    EXPECT_EQ(NumberText(1, std::numeric_limits<std::int32_t>::max()).size(), std::size_t(MaxNumberWidth));
}

TEST(EntryNumber, CountsIn64BitsPastTheTopOf32)
{
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(EntryNumber(top, 0), 2147483647LL);
    // The number is the initial number plus the zero-based index. 2147483647 + 2 would overflow in
    // 32 bits, so the sum has to be made in the wider type.
    EXPECT_EQ(EntryNumber(top, 2), 2147483649LL);
    EXPECT_EQ(NumberText(EntryNumber(top, 1), 3), "2147483648");
    EXPECT_EQ(EntryNumber(-1, 2), 1);
}

TEST(TargetName, JoinsPrefixCategoryNumberSuffixName)
{
    NamingFormat f{.PreStr = "img", .PstStr = "-", .KetaNum = 3, .InitNum = 1};
    TData entry("/pics/", "p.png", "CF");
    // Index 6 counted from 1 is 7, padded to "007"; the parts then join as "img", "CF", "007",
    // "-", "p.png".
    EXPECT_EQ(TargetName(f, entry, NumberText(EntryNumber(f.InitNum, 6), f.KetaNum)), "imgCF007-p.png");
    // Nothing is trimmed.
    NamingFormat spaced{.PreStr = " a ", .PstStr = " ", .KetaNum = 2, .InitNum = 0};
    // The number arrives as finished text and goes in as given. The spaces in the prefix, the
    // suffix and the file name all survive.
    EXPECT_EQ(TargetName(spaced, TData("/x/", "n .txt", "AB"), "05"), " a AB05 n .txt");
}

struct OutDirCase {
    friend void PrintTo(const OutDirCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    std::string Text;
    // Passed in rather than taken from the platform, so the cases for both kinds of separator run
    // on either one.
    char Separator;
    std::string Dir;
};

class OutputDirectoryTest : public ::testing::TestWithParam<OutDirCase> {};

TEST_P(OutputDirectoryTest, AppendsASeparatorOnlyWhenNoneEnds)
{
    const OutDirCase& c = GetParam();
    // A final slash is enough even where the separator is a backslash, but a final backslash is
    // not enough where the separator is a slash. Empty text gives the separator alone.
    EXPECT_EQ(OutputDirectory(c.Text, c.Separator), c.Dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputDirectoryTest,
    ::testing::Values(
        OutDirCase{"DriveFolderBackslashPlatform", "D:\\out", '\\', "D:\\out\\"},
        OutDirCase{"DriveFolderSlashPlatform", "D:\\out", '/', "D:\\out/"},
        // A backslash ends no folder here: it is the last character of the folder's own name.
        OutDirCase{"TrailingBackslashIsPartOfTheName", "/mnt/od\\", '/', "/mnt/od\\/"},
        OutDirCase{"TrailingSlashKept", "D:\\out/", '\\', "D:\\out/"},
        OutDirCase{"EmptyBecomesSeparator", "", '/', "/"},
        OutDirCase{"PosixFolder", "/home/u/out", '/', "/home/u/out/"},
        OutDirCase{"Utf8Kanji", "D:\\表", '/', "D:\\表/"}),
    [](const ::testing::TestParamInfo<OutDirCase>& info) { return std::string(info.param.Label); });

struct NameCase {
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    // A string and not a char pointer, because the NulByte case has a zero inside it. Its length
    // of 4 is given explicitly; built from the literal alone it would end after "AA".
    std::string Name;
    bool Allowed;
};

class AllowedNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(AllowedNameTest, RefusesNamesThatLeaveTheFolder)
{
    // Two dots are refused only as the whole name: "..AA001_x" is an ordinary name, while a slash
    // anywhere would lead to another folder. A backslash passes as a plain character.
    EXPECT_EQ(IsAllowedFileName(GetParam().Name), GetParam().Allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllowedNameTest,
    ::testing::Values(NameCase{"Plain", "AA001_x.txt", true},
                      NameCase{"Japanese", "AA001_曲.mp3", true},
                      NameCase{"Dots", "..AA001_x", true},
                      NameCase{"SlashInPrefix", "../AA001_x.txt", false},
                      NameCase{"BackslashInSuffix", "AA001\\x.txt", true},
                      NameCase{"NulByte", std::string("AA\0x", 4), false},
                      NameCase{"DotDot", "..", false},
                      NameCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.Label); });

// The worked example: the numbers of a selected-only run are those a run of all would give.
TEST(PlanNaming, SelectedOnlyKeepsTheNumbersOfTheFullRun)
{
    EntryList list{{"/music/", "song.mp3", "AB"}, {"/pics/", "a.jpg", "AA"}, {"/pics/", "b.jpg", "AA"},
                            {"/pics/", "c.jpg", "AA"}, {"/pics/", "d.jpg", "AA"}};
    // The format stays at its defaults, which the expected names show: no prefix, "_" as suffix,
    // three digits, counting from 1.
    PlanRequest req;
    req.OutDirText = "/out";
    // With probing off, the invented folders need not exist on the disk.
    req.Probe = false;
    const CopyPlan all = MakeCopyPlan(list, req);
    const std::vector<PlanEntry> allEntries = EntriesOf(all);
    ASSERT_EQ(allEntries.size(), 5u);
    EXPECT_EQ(all.Info.OutputDir, "/out/");
    EXPECT_EQ(allEntries[0].Target, "/out/AB001_song.mp3");
    EXPECT_EQ(allEntries[0].Source, "/music/song.mp3");
    // Without per-category counting the number follows the place in the list, so AA's second
    // entry, at index 2, gets 003.
    EXPECT_EQ(allEntries[2].Target, "/out/AA003_b.jpg");

    std::vector<bool> sel{false, true, false, true, false};
    // The request holds only a pointer, so the flags must live until the plan is made. They stand
    // one for each list entry: indexes 1 and 3 are set, giving 1 + 1 = 2 and 1 + 3 = 4. Index
    // stays the place in the list, not in the plan.
    req.Selection = &sel;
    const std::vector<PlanEntry> some = EntriesOf(MakeCopyPlan(list, req));
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].Index, 1u);
    EXPECT_EQ(some[0].NumberText, "002");
    EXPECT_EQ(some[0].TargetName, "AA002_a.jpg");
    EXPECT_EQ(some[1].Index, 3u);
    EXPECT_EQ(some[1].NumberText, "004");
    EXPECT_EQ(some[1].TargetName, "AA004_c.jpg");

    // All flags false plans nothing, unlike a null selection, which stands for the whole list.
    std::vector<bool> none(5, false);
    req.Selection = &none;
    EXPECT_EQ(MakeCopyPlan(list, req).Size(), 0u);
}

TEST(PlanNaming, NumbersRunOnAcrossTheDigitCount)
{
    // Three equal entries are planned one by one; only the number keeps their targets apart.
    const EntryList list(std::vector<TData>(3, TData("/d/", "x.txt", "AA")));
    PlanRequest req;
    req.OutDirText = "/out/";
    req.Probe = false;
    req.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 2, .InitNum = 99};
    std::vector<PlanEntry> entries = EntriesOf(MakeCopyPlan(list, req));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].NumberText, "99");
    EXPECT_EQ(entries[1].NumberText, "100");
    EXPECT_EQ(entries[2].NumberText, "101");

    // The sign takes one of the three places, so the run through zero reads -01, 000, 001.
    req.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 3, .InitNum = -1};
    entries = EntriesOf(MakeCopyPlan(list, req));
    EXPECT_EQ(entries[0].TargetName, "AA-01_x.txt");
    EXPECT_EQ(entries[1].TargetName, "AA000_x.txt");
    EXPECT_EQ(entries[2].TargetName, "AA001_x.txt");
}


// Each category counts on its own, over the whole list: the numbers are those of a run of all,
// whatever is selected, in the plan's entries and in the number texts it gives for the status texts.
TEST(PerCategory, EachCategoryCountsFromTheInitialNumberInListOrder)
{
    const EntryList list{{"/d/", "a", "AA"}, {"/d/", "b", "BA"}, {"/d/", "c", "AA"},
                                  {"/d/", "d", "BA"}, {"/d/", "e", "AA"}, {"/d/", "f", "CC"}};
    PlanRequest req;
    req.OutDirText = "/out";
    req.Probe = false;
    req.Format.PerCategory = true;
    const std::vector<std::string> all{"AA001_a", "BA001_b", "AA002_c", "BA002_d", "AA003_e", "CC001_f"};
    std::vector<std::string> names;
    for (const PlanEntry& e : EntriesOf(MakeCopyPlan(list, req)))
        names.push_back(e.TargetName);
    EXPECT_EQ(names, all);

    // Picks d and e. Counted among the selected alone, both would be 001; counted over the list, d
    // is BA's second and e is AA's third.
    const std::vector<bool> sel{false, false, false, true, true, false};
    req.Selection = &sel;
    const CopyPlan some = MakeCopyPlan(list, req);
    const std::vector<PlanEntry> someEntries = EntriesOf(some);
    ASSERT_EQ(someEntries.size(), 2u);
    EXPECT_EQ(someEntries[0].TargetName, "BA002_d");
    EXPECT_EQ(someEntries[1].TargetName, "AA003_e");
    // Asked by list index, not by place in the plan: index 3 is selected and has a text, index 0
    // is not and gives none.
    EXPECT_EQ(some.NumberTextAt(3), "002");
    EXPECT_EQ(some.NumberTextAt(0), std::nullopt);

    // Span is the length of the longest count: AA's three entries here, and all six once the list
    // is counted as one.
    EXPECT_EQ(ListNumbering(req.Format, list).Span(), 3u);
    req.Format.PerCategory = false;
    EXPECT_EQ(ListNumbering(req.Format, list).Span(), 6u);
    EXPECT_EQ(ListNumbering(req.Format, list).Number(5), 6);
}

// With one digit from 8, AA runs 8, 9, 10 and BA 8, 9: only AA's third is too wide; counted over
// the list, every number from 10 on would be. Each category's first number is what its names
// are held to, also in a selected-only run that starts later in a category.
TEST(PerCategory, TheOrderIsCheckedWithinEachCategory)
{
    const EntryList list{{"/d/", "a", "AA"}, {"/d/", "b", "BA"}, {"/d/", "c", "AA"},
                                  {"/d/", "d", "BA"}, {"/d/", "e", "AA"}};
    PlanRequest req;
    req.OutDirText = "/out";
    req.Probe = false;
    req.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 1, .InitNum = 8, .PerCategory = true};
    auto statuses = [&](const CopyPlan& plan) {
        std::vector<PlanStatus> s;
        for (const PlanEntry& e : EntriesOf(plan))
            s.push_back(e.Status);
        return s;
    };
    // Short names, so that the expected statuses read as a row in list order.
    const PlanStatus R = PlanStatus::Ready, W = PlanStatus::OrderWarning;
    const CopyPlan perCategory = MakeCopyPlan(list, req);
    EXPECT_EQ(statuses(perCategory), (std::vector<PlanStatus>{R, R, R, R, W}));
    // Item and Fill must agree on the status of the same entry.
    EXPECT_EQ(perCategory.Item(4).Status, W);
    // The text says that number 10 does not fit in one digit and that the entry is copied all the
    // same: the status warns but does not block.
    EXPECT_EQ(PlanStatusText(perCategory, EntriesOf(perCategory)[4]),
              "並び順が崩れます: 番号 10 は 1 桁に収まりません: コピーします");

    // AA's first in this run is 10, two digits wide, which its names then sort by.
    const std::vector<bool> sel{false, true, false, false, true};
    req.Selection = &sel;
    EXPECT_EQ(statuses(MakeCopyPlan(list, req)), (std::vector<PlanStatus>{R, R}));
    // Back to the whole list for the checks below.
    req.Selection = nullptr;

    EXPECT_FALSE(OrderWarningText(req.Format, ListNumbering(req.Format, list).Span()).empty());
    req.Format.PerCategory = false;
    // Counted as one list the numbers are 8 to 12, so the last three are wider than the first.
    EXPECT_EQ(statuses(MakeCopyPlan(list, req)), (std::vector<PlanStatus>{R, R, W, W, W}));

    // Nine AA and one BA give the counts 1 to 9 and 1, all one digit wide. Counted over the list,
    // the tenth entry would be 10 and would warn.
    req.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 1, .InitNum = 1, .PerCategory = true};
    std::vector<TData> nineAndOne(9, TData("/d/", "x", "AA"));
    nineAndOne.push_back(TData("/d/", "y", "BA"));
    const EntryList tenInTwo(nineAndOne);
    EXPECT_EQ(OrderWarningText(req.Format, ListNumbering(req.Format, tenInTwo).Span()), "");
    EXPECT_EQ(MakeCopyPlan(tenInTwo, req).Count(PlanStatus::OrderWarning), 0u);
}
}  // namespace

namespace {

struct OrderCase {
    const char* Name;
    std::int32_t InitNum;
    std::int32_t Digits;
    std::size_t Count;
    std::vector<std::int64_t> Breaking;  // the numbers that break the order
    std::string Warning;                 // a piece of the format dialog's warning; empty for none
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }
};

class OrderBreaks : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderBreaks, AreTheNumbersWiderThanTheFirstOrNegative)
{
    const OrderCase& c = GetParam();
    // The width of the run's first number is what the later ones are measured against.
    const std::int64_t first = EntryNumber(c.InitNum, 0);
    std::vector<std::int64_t> breaking;
    for (std::size_t i = 0; i < c.Count; ++i) {
        const std::int64_t n = EntryNumber(c.InitNum, i);
        // NumberWidth has to match the written text, padding and sign included, or the order check
        // would judge names other than those written.
        EXPECT_EQ(NumberWidth(n, c.Digits), NumberText(n, c.Digits).size()) << n;
        // A negative number breaks the order at any width: "-04" sorts before "-05" although -5
        // comes first in the list.
        if (BreaksOrder(n, first, c.Digits))
            breaking.push_back(n);
    }
    EXPECT_EQ(breaking, c.Breaking);
    NamingFormat format;
    format.KetaNum = c.Digits;
    format.InitNum = c.InitNum;
    const std::string warning = OrderWarningText(format, c.Count);
    // No warning must mean an empty text; otherwise only a piece of the wording is looked for.
    if (c.Warning.empty())
        EXPECT_EQ(warning, "");
    else
        EXPECT_NE(warning.find(c.Warning), std::string::npos) << warning;
}

// From 98 the run is 98, 99, 100, and only 100 outgrows two places. With a digit count of 0 the
// warning speaks of one digit, which is the width of the first number, 1, and not the count asked
// for.
INSTANTIATE_TEST_SUITE_P(
    Runs, OrderBreaks,
    ::testing::Values(
        OrderCase{"TwoDigitsFrom98", 98, 2, 3, {100}, "番号 100 から先が 2 桁に収まりません"},
        OrderCase{"TwoDigitsFrom1", 1, 2, 99, {}, ""},
        OrderCase{"ThreeDigitsFromMinus5", -5, 3, 7, {-5, -4, -3, -2, -1}, "負の番号 (-05 など)"},
        OrderCase{"NoPaddingFrom1", 1, 0, 12, {10, 11, 12}, "番号 10 から先が 1 桁"},
        // Every number one digit wider than asked, but all alike: they still sort as listed.
        OrderCase{"AllWiderAlike", 995, 2, 5, {}, ""},
        OrderCase{"CrossingAThousand", 995, 3, 7, {1000, 1001}, "番号 1000 から先が 3 桁"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.Name); });

TEST(OrderBreaks, StatusTextsNameTheNumberAndTheWidth)
{
    // The arguments are the number, the run's first number and the digit count. A negative number
    // gets its own reason, even as the first of its run, and is shown as it is written in the
    // name.
    EXPECT_EQ(BreaksOrderText(100, 98, 2), "並び順が崩れます: 番号 100 は 2 桁に収まりません");
    EXPECT_EQ(BreaksOrderText(-5, -5, 3), "並び順が崩れます: 番号 -05 は負の数です");
}

}  // namespace
