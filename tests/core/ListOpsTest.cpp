/*
 * Exercises the list commands on a small in-memory list: reordering, appending, removing, setting
 * categories, selecting by mouse or keyboard, and scrolling. Tests that change a list build a
 * List, hand its ListRef to a command, then read the result back as original indices (Order) and
 * selected rows (Selected). Most groups are tables: a case struct, a parameterized test with one
 * body, and an instantiation that names each test from the case. The selection anchor is not part
 * of List; a test keeps it in a variable and passes the same one to successive calls. The last
 * test mixes the commands at random and checks the shared invariants after each step.
 */
#include "core/ListOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace sortena;

namespace {

using Indices = std::vector<int>;

// A list of entries e0, e1, ... with the given rows selected.
struct List {
    // The flags in SelList run parallel to the entries in DataList, and SelCount repeats the
    // number of true flags. A command that moves, adds or drops an entry has to keep all three in
    // step.
    EntryList DataList;
    std::vector<bool> SelList;
    std::int32_t SelCount = 0;

    // Each index in selected must lie in 0 to n-1 and appear once. A repeated index would set one
    // flag but raise SelCount twice, so the list would start out breaking its own invariant.
    explicit List(int n, const Indices& selected = {})
    {
        for (int i = 0; i < n; ++i) {
            // The number in the name is the entry's identity: Order reads it back after entries
            // have moved. The part up to the last slash ends up in Path, so Name is just "e0",
            // "e1" and so on.
            DataList.AppendPath("/music/e" + std::to_string(i));
            SelList.push_back(false);
        }
        for (int i : selected) {
            SelList[static_cast<std::size_t>(i)] = true;
            ++SelCount;
        }
    }

    // Tests look for a command's changes in this same List, so it must outlive the returned
    // ListRef.
    ListRef Ref() { return {DataList, SelList, SelCount}; }

    // The original index of each entry, in list order.
    Indices Order() const
    {
        Indices order;
        // Drops the leading letter and parses the rest, so "e12" gives 12. This suits only entries
        // made by the constructor: a name such as "x.mp3" would make std::stoi throw.
        for (const EntryView d : DataList)
            order.push_back(std::stoi(std::string(d.Name.substr(1))));
        return order;
    }

    Indices Selected() const
    {
        // Gives current row numbers, not original indices, and in ascending order, so the expected
        // lists in the case tables must be ascending too.
        Indices sel;
        for (std::size_t i = 0; i < SelList.size(); ++i) {
            if (SelList[i])
                sel.push_back(static_cast<int>(i));
        }
        return sel;
    }

    void ExpectInvariants() const
    {
        // A failed ASSERT returns from this method only, and the calling test goes on. It comes
        // first because the count below means little if flags and entries have drifted apart.
        ASSERT_EQ(SelList.size(), DataList.size());
        EXPECT_EQ(SelCount, std::count(SelList.begin(), SelList.end(), true));
    }
};

// --- reordering

struct ReorderCase {
    // GoogleTest finds this through argument-dependent lookup and prints the case name on failure.
    // Without it the struct would be dumped as raw bytes.
    friend void PrintTo(const ReorderCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    bool (*Command)(ListRef);
    int Count;
    Indices Selected;
    // The expected return value. It tells whether anything was selected, not whether an entry
    // moved: in UpSingleEntry the order stays the same and the command still returns true.
    bool Acts;
    // Original indices in their new order, while SelectedAfter holds the rows where the flags end
    // up.
    Indices OrderAfter;
    Indices SelectedAfter;
};

class Reorder : public testing::TestWithParam<ReorderCase> {};

TEST_P(Reorder, MovesEntriesWithTheirFlags)
{
    const ReorderCase& c = GetParam();
    List list(c.Count, c.Selected);
    // Kept from before the command, because a reordering may move flags but must not change how
    // many are set.
    const std::int32_t before = list.SelCount;
    EXPECT_EQ(c.Command(list.Ref()), c.Acts);
    EXPECT_EQ(list.Order(), c.OrderAfter);
    EXPECT_EQ(list.Selected(), c.SelectedAfter);
    EXPECT_EQ(list.SelCount, before);
    list.ExpectInvariants();
}

// UpBlock, traced: row 2 swaps with row 1, giving 0 2 1 3 4 with flags on rows 1 and 3; row 3 then
// swaps with the unselected row 2, giving 0 2 3 1 4 with flags on 1 and 2. A selected row stays
// put at the top edge or right behind another selected row, as in UpRunAtTopStays. MoveDown works
// the same way from the bottom. MoveTop and MoveBottom gather the selected entries at one end, and
// both groups keep their inner order.
INSTANTIATE_TEST_SUITE_P(
    ListOps, Reorder,
    testing::Values(
        ReorderCase{"UpBlock", MoveUp, 5, {2, 3}, true, {0, 2, 3, 1, 4}, {1, 2}},
        ReorderCase{"UpRunAtTopStays", MoveUp, 5, {0, 1, 3}, true, {0, 1, 3, 2, 4}, {0, 1, 2}},
        ReorderCase{"UpScattered", MoveUp, 5, {1, 3}, true, {1, 0, 3, 2, 4}, {0, 2}},
        // The flags are read as the pass leaves them: row 2 follows row 1 up in the same pass.
        ReorderCase{"UpFlagsAsTheyStand", MoveUp, 5, {1, 2}, true, {1, 2, 0, 3, 4}, {0, 1}},
        ReorderCase{"UpJoinsStuckRun", MoveUp, 5, {0, 2}, true, {0, 2, 1, 3, 4}, {0, 1}},
        ReorderCase{"UpLast", MoveUp, 5, {4}, true, {0, 1, 2, 4, 3}, {3}},
        ReorderCase{"UpSingleEntry", MoveUp, 1, {0}, true, {0}, {0}},
        ReorderCase{"UpNothingSelected", MoveUp, 5, {}, false, {0, 1, 2, 3, 4}, {}},
        ReorderCase{"DownScattered", MoveDown, 5, {1, 3}, true, {0, 2, 1, 4, 3}, {2, 4}},
        ReorderCase{"DownRunAtEndStays", MoveDown, 5, {3, 4}, true, {0, 1, 2, 3, 4}, {3, 4}},
        ReorderCase{"DownFlagsAsTheyStand", MoveDown, 5, {1, 2}, true, {0, 3, 1, 2, 4}, {2, 3}},
        ReorderCase{"DownFirst", MoveDown, 5, {0, 2}, true, {1, 0, 3, 2, 4}, {1, 3}},
        ReorderCase{"DownSingleEntry", MoveDown, 1, {0}, true, {0}, {0}},
        ReorderCase{"DownNothingSelected", MoveDown, 5, {}, false, {0, 1, 2, 3, 4}, {}},
        ReorderCase{"TopScattered", MoveTop, 5, {1, 3}, true, {1, 3, 0, 2, 4}, {0, 1}},
        ReorderCase{"TopAll", MoveTop, 5, {0, 1, 2, 3, 4}, true, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        ReorderCase{"TopNothingSelected", MoveTop, 5, {}, false, {0, 1, 2, 3, 4}, {}},
        ReorderCase{"BottomScatteredOfFour", MoveBottom, 4, {0, 2}, true, {1, 3, 0, 2}, {2, 3}},
        ReorderCase{"BottomAll", MoveBottom, 5, {0, 1, 2, 3, 4}, true, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        ReorderCase{"BottomNothingSelected", MoveBottom, 5, {}, false, {0, 1, 2, 3, 4}, {}}),
    [](const testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.Name); });

TEST(ListOps, ReorderKeepsEveryFieldOfAnEntry)
{
    List list(3, {2});
    // A category other than the default "AA" makes a lost or reset field visible in the
    // comparisons below.
    list.DataList.SetCategory(2, "CF");
    const TData moved = list.DataList[2].Data();
    // The entry goes from row 2 to row 0, and the later MoveDown takes it to row 1, so a long move
    // and a one-row step are both checked against the same saved data.
    MoveTop(list.Ref());
    EXPECT_EQ(list.DataList[0], moved);
    MoveDown(list.Ref());
    EXPECT_EQ(list.DataList[1], moved);
}

// --- adding and removing

TEST(ListOps, AppendAddsUnselectedEntriesInOrder)
{
    // Row 1 is selected beforehand to show that appending leaves old flags alone and gives the new
    // rows 2 to 4 false flags.
    List list(2, {1});
    AppendPaths(list.Ref(), {"/a/x.mp3", "y.wav", "/a/x.mp3"});
    // Stops the test here on a wrong size, since the lines below index up to row 4.
    ASSERT_EQ(list.DataList.size(), 5u);
    EXPECT_EQ(list.Selected(), (Indices{1}));
    EXPECT_EQ(list.SelCount, 1);
    // Path keeps its trailing slash, a bare file name gets an empty Path, and a new entry starts
    // in category "AA".
    EXPECT_EQ(list.DataList[2], TData("/a/", "x.mp3", "AA"));
    EXPECT_EQ(list.DataList[3], TData("", "y.wav", "AA"));
    // The same file picked twice is two entries.
    EXPECT_EQ(list.DataList[4], list.DataList[2]);
    list.ExpectInvariants();
}

struct RemoveCase {
    friend void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    int Count;
    Indices Selected;
    Indices OrderAfter;
};

class Remove : public testing::TestWithParam<RemoveCase> {};

TEST_P(Remove, TakesOutTheSelectedEntries)
{
    const RemoveCase& c = GetParam();
    List list(c.Count, c.Selected);
    for (std::size_t i = 0; i < list.DataList.size(); ++i)
        list.DataList.SetCategory(i, "C" + std::string(list.DataList[i].Name));  // every field must survive the compaction
    // The return value is the number of entries removed, which is 0 for an empty list or an empty
    // selection.
    EXPECT_EQ(RemoveSelected(list.Ref()), c.Selected.size());
    EXPECT_EQ(list.Order(), c.OrderAfter);
    EXPECT_EQ(list.Selected(), Indices{});
    EXPECT_EQ(list.SelCount, 0);
    // Each category was derived from its own entry's name, so a field left behind during the shift
    // shows up. With rows 1 and 3 removed from five, e2 lands in row 1 and must still carry "Ce2".
    for (const EntryView d : list.DataList) {
        EXPECT_EQ(d.Cate, "C" + std::string(d.Name));
        EXPECT_EQ(d.Path, "/music/");
    }
    list.ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(ListOps, Remove,
                         testing::Values(RemoveCase{"OneAndThree", 5, {1, 3}, {0, 2, 4}},
                                         RemoveCase{"Nothing", 3, {}, {0, 1, 2}},
                                         RemoveCase{"Everything", 3, {0, 1, 2}, {}},
                                         RemoveCase{"FirstAndLast", 4, {0, 3}, {1, 2}},
                                         RemoveCase{"EmptyList", 0, {}, {}}),
                         [](const testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.Name); });

// --- categories

TEST(ListOps, CategoryCodesRunFromAAtoFFFirstLetterMajor)
{
    const auto codes = CategoryCodes();
    EXPECT_EQ(codes[0], "AA");
    EXPECT_EQ(codes[5], "AF");
    EXPECT_EQ(codes[6], "BA");
    // With six letters, the index is 6 * first + second: 20 = 6 * 3 + 2, which gives D and then C.
    EXPECT_EQ(codes[20], "DC");
    EXPECT_EQ(codes[35], "FF");
    // Sorting alone would let equal neighbours pass, so the set below counts the distinct codes, 6
    // * 6 = 36.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 36u);
}

TEST(ListOps, SetCategoryChangesOnlySelectedEntries)
{
    List list(5, {1, 3});
    SetCategory(list.Ref(), "CF");
    // Collecting every category lets one comparison show both that rows 1 and 3 changed and that
    // the others did not.
    std::vector<std::string> cates;
    for (const EntryView d : list.DataList)
        cates.emplace_back(d.Cate);
    EXPECT_EQ(cates, (std::vector<std::string>{"AA", "CF", "AA", "CF", "AA"}));
    EXPECT_EQ(list.Selected(), (Indices{1, 3}));
    EXPECT_EQ(list.Order(), (Indices{0, 1, 2, 3, 4}));
    // Any accepted text is stored as it stands, the empty one included.
    SetCategory(list.Ref(), "");
    EXPECT_EQ(list.DataList[1].Cate, "");
    EXPECT_EQ(list.DataList[0].Cate, "AA");
    list.ExpectInvariants();
}

struct CategoryTextCase {
    friend void PrintTo(const CategoryTextCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    std::string Text;
    bool Valid;
};

class CategoryText : public testing::TestWithParam<CategoryTextCase> {};

TEST_P(CategoryText, RefusesWhatBreaksListFilesAndFileNames)
{
    const CategoryTextCase& c = GetParam();
    EXPECT_EQ(IsValidCategory(c.Text), c.Valid);
}

// Control characters are refused along with the punctuation, but other bytes outside ASCII pass.
// In UTF-8 every byte of a non-ASCII character is 0x80 or higher, so a byte-wise check cannot
// mistake part of one for a comma or a slash.
INSTANTIATE_TEST_SUITE_P(
    ListOps, CategoryText,
    testing::Values(CategoryTextCase{"Code", "CF", true},
                    CategoryTextCase{"Empty", "", true},
                    CategoryTextCase{"Lowercase", "ab", true},
                    CategoryTextCase{"Long", "ABCDEFG", true},
                    CategoryTextCase{"Punctuation", "A-B_C.D (E)", true},
                    CategoryTextCase{"Japanese", "カテゴリ表", true},
                    CategoryTextCase{"Comma", "A,B", false},
                    CategoryTextCase{"Backslash", "A\\", false},
                    CategoryTextCase{"Slash", "a/b", false},
                    CategoryTextCase{"Colon", ":", false},
                    CategoryTextCase{"Star", "*", false},
                    CategoryTextCase{"Question", "A?", false},
                    CategoryTextCase{"Quote", "\"", false},
                    CategoryTextCase{"Less", "<", false},
                    CategoryTextCase{"Greater", ">", false},
                    CategoryTextCase{"Bar", "A|B", false},
                    CategoryTextCase{"Tab", "A\tB", false},
                    CategoryTextCase{"LineFeed", "A\nB", false},
                    CategoryTextCase{"Delete", "A\x7F", false},
                    // Byte by byte: the trail byte of 表 in CP932 is a backslash here.
                    CategoryTextCase{"BackslashAfterANonAsciiByte", "\x95\x5C", false}),
    [](const testing::TestParamInfo<CategoryTextCase>& info) { return std::string(info.param.Name); });

// --- selection with the mouse

struct Press {
    PressButton Button;
    bool Ctrl;
    bool Shift;
    // May lie outside the list; such a press must change neither the flags nor the anchor.
    int Row;
};
constexpr Press Plain(int row) { return {PressButton::Left, false, false, row}; }
constexpr Press CtrlClick(int row) { return {PressButton::Left, true, false, row}; }
constexpr Press ShiftClick(int row) { return {PressButton::Left, false, true, row}; }
constexpr Press CtrlShiftClick(int row) { return {PressButton::Left, true, true, row}; }
constexpr Press OtherButton(int row) { return {PressButton::Other, false, false, row}; }

struct SelectionCase {
    friend void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    int Count;
    Indices SelectedBefore;
    // The row a Shift range starts from, with -1 for none. It may also lie past the end of the
    // list.
    std::int32_t AnchorBefore;
    std::vector<Press> Presses;
    Indices SelectedAfter;
    std::int32_t AnchorAfter;
};

class Selection : public testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, FollowsTheClicks)
{
    const SelectionCase& c = GetParam();
    List list(c.Count, c.SelectedBefore);
    // Declared outside the loop because each press reads the anchor left by the one before and may
    // move it.
    std::int32_t anchor = c.AnchorBefore;
    for (const Press& p : c.Presses) {
        PressRow(list.Ref(), anchor, p.Button, p.Ctrl, p.Shift, p.Row);
        list.ExpectInvariants();
    }
    EXPECT_EQ(list.Selected(), c.SelectedAfter);
    EXPECT_EQ(anchor, c.AnchorAfter);
    // Clicks may change flags only, so the order must equal that of a fresh list of the same
    // length.
    EXPECT_EQ(list.Order(), List(c.Count).Order());
}

// ShiftAddsToExisting, traced: the plain click selects 4, Ctrl adds 2 and moves the anchor there,
// and Shift on 1 adds rows 1 to 2, giving 1, 2, 4 with the anchor on 1. A Shift click thus moves
// the anchor too, and the next range starts from the row just clicked. With no anchor the range
// starts at row 0, and an anchor of 9 in a list of five is cut to row 4.
INSTANTIATE_TEST_SUITE_P(
    ListOps, Selection,
    testing::Values(
        SelectionCase{"PlainSelectsOneRow", 5, {0, 4}, -1, {Plain(2)}, {2}, 2},
        SelectionCase{"CtrlAdds", 5, {}, -1, {Plain(2), CtrlClick(3)}, {2, 3}, 3},
        SelectionCase{"CtrlNeverDeselects", 5, {}, -1, {Plain(2), CtrlClick(3), CtrlClick(3)}, {2, 3}, 3},
        SelectionCase{"ShiftRangeUpFromAnchor", 5, {}, -1, {Plain(3), ShiftClick(0)}, {0, 1, 2, 3}, 0},
        SelectionCase{"ShiftInsideRangeAddsNothing", 5, {}, -1, {Plain(3), ShiftClick(0), ShiftClick(2)},
                      {0, 1, 2, 3}, 2},
        SelectionCase{"ShiftAddsToExisting", 5, {}, -1, {Plain(4), CtrlClick(2), ShiftClick(1)}, {1, 2, 4}, 1},
        SelectionCase{"ShiftWithoutAnchorStartsAtTop", 5, {}, -1, {ShiftClick(3)}, {0, 1, 2, 3}, 3},
        SelectionCase{"ShiftAfterOtherButton", 5, {}, -1, {Plain(4), OtherButton(1), ShiftClick(3)}, {0, 1, 2, 3},
                      3},
        SelectionCase{"ShiftFromAnchorPastTheEnd", 5, {}, 9, {ShiftClick(1)}, {1, 2, 3, 4}, 1},
        SelectionCase{"CtrlWithShiftActsAsCtrl", 5, {}, -1, {Plain(0), CtrlShiftClick(3)}, {0, 3}, 3},
        SelectionCase{"OtherButtonClears", 5, {1, 2, 4}, 2, {OtherButton(3)}, {}, -1},
        SelectionCase{"RowOutsideListChangesNothing", 3, {1}, 1, {Plain(3), CtrlClick(-1)}, {1}, 1}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.Name); });

TEST(ListOps, AnchorOutlivesAShortenedList)
{
    List list(10);
    std::int32_t anchor = -1;
    for (int row : {5, 6, 7, 8, 9})
        PressRow(list.Ref(), anchor, PressButton::Left, true, false, row);
    ASSERT_EQ(anchor, 9);
    // RemoveSelected does not receive the anchor, so it stays at 9 although only rows 0 to 4
    // remain. The Shift click below has to cut it to the last row, which gives rows 1 to 4.
    RemoveSelected(list.Ref());
    ASSERT_EQ(list.DataList.size(), 5u);
    EXPECT_EQ(anchor, 9);
    PressRow(list.Ref(), anchor, PressButton::Left, false, true, 1);
    EXPECT_EQ(list.Selected(), (Indices{1, 2, 3, 4}));
    EXPECT_EQ(list.SelCount, 4);
}

TEST(ListOps, RowAtCountsRowsFromTheFirstInView)
{
    // The arguments are the y position, the row height, the first row in view and the number of
    // rows. The result is top + y / height, or -1 when no row is there.
    EXPECT_EQ(RowAt(0, 12, 0, 5), 0);
    EXPECT_EQ(RowAt(11, 12, 0, 5), 0);
    EXPECT_EQ(RowAt(12, 12, 0, 5), 1);
    EXPECT_EQ(RowAt(59, 12, 0, 5), 4);
    EXPECT_EQ(RowAt(60, 12, 0, 5), -1);
    // Integer division rounds toward zero, so -1 / 12 would give row 0; a negative y needs its own
    // check.
    EXPECT_EQ(RowAt(-1, 12, 0, 5), -1);
    // A row height of 0 has to give -1 before any division takes place.
    EXPECT_EQ(RowAt(5, 0, 0, 5), -1);
    EXPECT_EQ(RowAt(0, 12, 0, 0), -1);
    // Scrolled: the top of the view is the top of row `top`.
    EXPECT_EQ(RowAt(0, 12, 3, 5), 3);
    EXPECT_EQ(RowAt(23, 12, 3, 5), 4);
    EXPECT_EQ(RowAt(24, 12, 3, 5), -1);
    EXPECT_EQ(RowAt(-1, 12, 3, 5), -1);
    // Far past the rows a widget of the largest height could hold in pixels.
    EXPECT_EQ(RowAt(12 * 9 + 6, 12, 1999990, 2000000), 1999999);
    EXPECT_EQ(RowAt(12 * 10, 12, 1999990, 2000000), -1);
}

TEST(ListOps, SelectAll)
{
    // One row is already selected, so the count must end at 4 and not at 5.
    List list(4, {2});
    SelectAll(list.Ref());
    EXPECT_EQ(list.Selected(), (Indices{0, 1, 2, 3}));
    EXPECT_EQ(list.SelCount, 4);
    List empty(0);
    SelectAll(empty.Ref());
    EXPECT_EQ(empty.SelCount, 0);
    empty.ExpectInvariants();
}

// --- the keyboard

struct KeyCase {
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    ListKey Key;
    // A value outside the list, such as -1 or 12 in a list of 10, counts as no current row.
    std::int32_t Current;
    std::size_t Count;
    // Rows moved by a page key; 0 is treated as 1, so the key still moves.
    int Page;
    std::int32_t RowAfter;
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, MoveTheCurrentRowWithinTheList)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(KeyRow(c.Key, c.Current, c.Count, c.Page), c.RowAfter);
}

// Results are cut to the list: PageDown from 7 by 4 would be 11 and stops at 9, and PageUp from 2
// would be -2 and stops at 0. Without a current row the tested keys go to the first row, except
// End, which goes to the last. An empty list gives -1.
INSTANTIATE_TEST_SUITE_P(
    ListOps, Keys,
    testing::Values(KeyCase{"Down", ListKey::Down, 3, 10, 4, 4},
                    KeyCase{"DownAtTheEndStays", ListKey::Down, 9, 10, 4, 9},
                    KeyCase{"Up", ListKey::Up, 3, 10, 4, 2},
                    KeyCase{"UpAtTheTopStays", ListKey::Up, 0, 10, 4, 0},
                    KeyCase{"PageDown", ListKey::PageDown, 3, 10, 4, 7},
                    KeyCase{"PageDownStopsAtTheEnd", ListKey::PageDown, 7, 10, 4, 9},
                    KeyCase{"PageUp", ListKey::PageUp, 7, 10, 4, 3},
                    KeyCase{"PageUpStopsAtTheTop", ListKey::PageUp, 2, 10, 4, 0},
                    KeyCase{"PageOfNoRowsIsOne", ListKey::PageDown, 3, 10, 0, 4},
                    KeyCase{"Home", ListKey::Home, 6, 10, 4, 0},
                    KeyCase{"End", ListKey::End, 2, 10, 4, 9},
                    KeyCase{"NoCurrentRowDownGoesToTheFirst", ListKey::Down, -1, 10, 4, 0},
                    KeyCase{"NoCurrentRowPageDownGoesToTheFirst", ListKey::PageDown, -1, 10, 4, 0},
                    KeyCase{"NoCurrentRowEndGoesToTheLast", ListKey::End, -1, 10, 4, 9},
                    KeyCase{"PastAShortenedListUpGoesToTheFirst", ListKey::Up, 12, 10, 4, 0},
                    KeyCase{"EmptyList", ListKey::Down, 0, 0, 4, -1},
                    KeyCase{"EmptyListEnd", ListKey::End, -1, 0, 4, -1}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

TEST(ListOps, ToggleFlipsOneRowAndMovesTheAnchor)
{
    List list(4, {1});
    std::int32_t anchor = 1;
    ToggleRow(list.Ref(), anchor, 3);
    EXPECT_EQ(list.Selected(), (Indices{1, 3}));
    EXPECT_EQ(anchor, 3);
    // Unlike a Ctrl click, which only adds, a toggle can clear a flag. The anchor moves to the row
    // in both cases.
    ToggleRow(list.Ref(), anchor, 1);
    EXPECT_EQ(list.Selected(), (Indices{3}));
    EXPECT_EQ(anchor, 1);
    list.ExpectInvariants();
    // Rows 4 and -1 are just outside the list of four, so neither the flags nor the anchor may
    // change.
    ToggleRow(list.Ref(), anchor, 4);
    ToggleRow(list.Ref(), anchor, -1);
    EXPECT_EQ(list.Selected(), (Indices{3}));
    EXPECT_EQ(anchor, 1);
}

// A row's place in its group names the same entry after each reordering, selected or not.
TEST(ListOps, GroupPlaceFollowsAnEntryThroughTheReorderings)
{
    const std::vector<bool (*)(ListRef)> commands{MoveUp, MoveDown, MoveTop, MoveBottom};
    for (std::size_t k = 0; k < commands.size(); ++k) {
        for (int row = 0; row < 8; ++row) {
            // Built anew for each command and row, so each lookup starts from the same mixed
            // selection.
            List list(8, {0, 2, 3, 6});
            // Copied into its own string, so the comparison does not depend on list storage that
            // the command rearranges.
            const std::string name(list.DataList[static_cast<std::size_t>(row)].Name);
            // This works because the four commands never change the order within the selected or
            // the unselected group. Row 3 is the third selected entry here; after MoveTop the
            // selected ones fill rows 0 to 3, and the third is row 2.
            const GroupPlace place = PlaceInGroup(list.SelList, row);
            ASSERT_TRUE(place.Valid);
            commands[k](list.Ref());
            const std::int32_t now = RowAtPlace(list.SelList, place);
            ASSERT_GE(now, 0) << "command " << k << " row " << row;
            EXPECT_EQ(list.DataList[static_cast<std::size_t>(now)].Name, name) << "command " << k << " row " << row;
        }
    }
    List list(3, {1});
    EXPECT_FALSE(PlaceInGroup(list.SelList, 3).Valid);
    EXPECT_FALSE(PlaceInGroup(list.SelList, -1).Valid);
    // An invalid place can be passed on unchecked and simply gives -1.
    EXPECT_EQ(RowAtPlace(list.SelList, PlaceInGroup(list.SelList, -1)), -1);
    // A place past the end of a shortened group names no row.
    EXPECT_EQ(RowAtPlace(list.SelList, GroupPlace{true, 1, true}), -1);
}

struct ShowCase {
    friend void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    std::int32_t Top;
    // First and Last are the two ends of the range to show, both included; they are equal for a
    // single row.
    std::int32_t First;
    std::int32_t Last;
    std::int32_t TopAfter;
};

class ShowRows : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowRows, ScrollsAsLittleAsItMust)
{
    // Ten rows in view.
    const ShowCase& c = GetParam();
    EXPECT_EQ(ScrollToShow(c.Top, 10, c.First, c.Last), c.TopAfter);
}

// A view from 20 shows rows 20 to 29. To show row 30 the top becomes 30 - 10 + 1 = 21, and for
// rows 27 to 33 it becomes 33 - 10 + 1 = 24. A range longer than the view, such as 5 to 40, puts
// its first row at the top and lets the end run out of sight. A row of -1 leaves the view as it
// is.
INSTANTIATE_TEST_SUITE_P(
    ListOps, ShowRows,
    testing::Values(ShowCase{"InView", 20, 25, 25, 20},
                    ShowCase{"FirstAndLastRowsOfTheView", 20, 20, 29, 20},
                    ShowCase{"AboveGoesToTheTop", 20, 15, 15, 15},
                    ShowCase{"BelowGoesToTheBottom", 20, 30, 30, 21},
                    ShowCase{"FarBelow", 0, 995, 995, 986},
                    ShowCase{"RangeBelowEndsAtTheBottom", 0, 95, 99, 90},
                    ShowCase{"RangePartlyInViewComesInWhole", 20, 27, 33, 24},
                    ShowCase{"RangeTooLongStartsAtTheTop", 0, 5, 40, 5},
                    ShowCase{"RangeTooLongAboveStartsAtTheTop", 50, 5, 40, 5},
                    ShowCase{"LastOfTwoMillion", 0, 1999999, 1999999, 1999990},
                    ShowCase{"FirstOfTwoMillion", 1999990, 0, 0, 0},
                    ShowCase{"NoRow", 20, -1, -1, 20}),
    [](const testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.Name); });

// --- automatic scrolling

struct ScrollCase {
    friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.Name; }
    const char* Name;
    // Measured from the top edge of the view, so it is negative above it and more than 100 below
    // it.
    int Y;
    std::int32_t Top;
    // On the same clock as LastUp and LastDown. A step is held back while Now equals the last time
    // for its own direction; the other direction's time does not count.
    std::int64_t Now;
    std::int64_t LastUp;
    std::int64_t LastDown;
    ScrollDirection Direction;
    std::int32_t TopAfter;
};

class AutoScroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(AutoScroll, StepsOnlyWellOutsideTheVisibleArea)
{
    // A list of 100 rows in a view 100 pixels high that holds 10: the first row in view runs from
    // 0 to 90.
    const ScrollCase& c = GetParam();
    const ScrollStep step = AutoScrollStep(c.Y, 100, c.Top, 100, 10, c.Now, c.LastUp, c.LastDown);
    EXPECT_EQ(step.Direction, c.Direction);
    // The top is compared only when a step is due, so the 0 in the None cases is just a filler.
    if (c.Direction != ScrollDirection::None) {
        EXPECT_EQ(step.Top, c.TopAfter);
    }
}

// The margin is 5 pixels on either side: -5 and 105 do nothing, -6 and 106 scroll. A step is one
// row, however far out the pointer is. The two ends differ: at top 0 the upward direction becomes
// None, while at top 90 it remains Down with the top unchanged, so Down alone does not mean that
// the view moved.
INSTANTIATE_TEST_SUITE_P(
    ListOps, AutoScroll,
    testing::Values(ScrollCase{"Inside", 50, 30, 50, 0, 0, ScrollDirection::None, 0},
                    ScrollCase{"FiveAbove", -5, 30, 50, 0, 0, ScrollDirection::None, 0},
                    ScrollCase{"SixAbove", -6, 30, 50, 0, 0, ScrollDirection::Up, 29},
                    ScrollCase{"FarAbove", -800, 30, 50, 0, 0, ScrollDirection::Up, 29},
                    ScrollCase{"AboveAtTop", -10, 0, 50, 0, 0, ScrollDirection::None, 0},
                    ScrollCase{"AboveNearTop", -10, 1, 50, 0, 0, ScrollDirection::Up, 0},
                    ScrollCase{"FiveBelow", 105, 30, 50, 0, 0, ScrollDirection::None, 0},
                    ScrollCase{"SixBelow", 106, 30, 50, 0, 0, ScrollDirection::Down, 31},
                    ScrollCase{"FarBelow", 5000, 30, 50, 0, 0, ScrollDirection::Down, 31},
                    ScrollCase{"BelowNearEnd", 110, 89, 50, 0, 0, ScrollDirection::Down, 90},
                    ScrollCase{"BelowAtEnd", 110, 90, 50, 0, 0, ScrollDirection::Down, 90},
                    ScrollCase{"UpSameClockUnit", -10, 30, 50, 50, 0, ScrollDirection::None, 0},
                    ScrollCase{"UpNextClockUnit", -10, 30, 51, 50, 0, ScrollDirection::Up, 29},
                    ScrollCase{"UpIgnoresDownTime", -10, 30, 50, 0, 50, ScrollDirection::Up, 29},
                    ScrollCase{"DownSameClockUnit", 110, 30, 50, 0, 50, ScrollDirection::None, 0},
                    ScrollCase{"DownIgnoresUpTime", 110, 30, 50, 50, 0, ScrollDirection::Down, 31}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.Name); });

// A view 100 pixels high, 10 rows of 10 pixels: the timer's rows grow with the distance out, from
// one past the margin to a page.
TEST(ListOps, AutoScrollRowsGrowWithTheDistanceBeyondTheEdge)
{
    struct Case {
        int Y;
        int Rows;
    };
    // The expected counts are one row plus one for each full 10 pixels past the 5-pixel margin, up
    // to a page of 10. At 115 the pointer is 10 past the margin, giving 2; at -35 it is 30 past,
    // giving 4.
    for (const Case c : {Case{50, 0}, Case{-5, 0}, Case{105, 0}, Case{-6, 1}, Case{106, 1}, Case{114, 1}, Case{115, 2},
                         Case{-35, 4}, Case{145, 5}, Case{5000, 10}, Case{-5000, 10}})
        EXPECT_EQ(AutoScrollRows(c.Y, 100, 10, 10), c.Rows) << "y " << c.Y;
}

// A drag adds the rows from the pressed one to the pointer's to what the press left, and a drag
// back takes off those it leaves, never the ones the press left.
TEST(ListOps, DragRangeAddsThePassedRowsToTheSelectionThePressLeft)
{
    List list(8, {0});
    // A copy of the flags as the press left them. Passing this same copy to each call lets a
    // shorter range drop rows that an earlier call had added.
    const std::vector<bool> base = list.SelList;
    DragRange(list.Ref(), base, 3, 6);
    EXPECT_EQ(list.Selected(), (Indices{0, 3, 4, 5, 6}));
    EXPECT_EQ(list.SelCount, 5);
    // The pointer is now above the pressed row: rows 4 to 6 fall back to their flags in base, and
    // rows 1 to 3 join row 0.
    DragRange(list.Ref(), base, 3, 1);
    EXPECT_EQ(list.Selected(), (Indices{0, 1, 2, 3}));
    EXPECT_EQ(list.SelCount, 4);
    DragRange(list.Ref(), base, 3, 8);  // past the end: nothing changes
    EXPECT_EQ(list.Selected(), (Indices{0, 1, 2, 3}));
}

// --- every command keeps the invariants, in any sequence

TEST(ListOps, RandomCommandsKeepTheInvariants)
{
    // A fixed seed, and std::mt19937 yields the same numbers everywhere, so a failing sequence can
    // be repeated.
    std::mt19937 random(20240601);
    List list(20, {3, 7, 8});
    // Shared by presses and toggles and not reset by removals, so it can point past the end of a
    // shortened list.
    std::int32_t anchor = -1;
    // Gives each appended entry a new name, so the name comparison below can tell the entries
    // apart.
    int added = 0;
    // The four reordering commands must stay first, because the loop below recognizes them by an
    // index under 4.
    const std::vector<std::function<void()>> commands{
        [&] { MoveUp(list.Ref()); },
        [&] { MoveDown(list.Ref()); },
        [&] { MoveTop(list.Ref()); },
        [&] { MoveBottom(list.Ref()); },
        [&] { SetCategory(list.Ref(), "BC"); },
        [&] { SelectAll(list.Ref()); },
        [&] { AppendPaths(list.Ref(), {"/more/n" + std::to_string(added++)}); },
        [&] {
            // Three draws in four do nothing, which leaves the list room to grow between removals.
            if (random() % 4 == 0)
                RemoveSelected(list.Ref());
        },
        [&] {
            const int n = static_cast<int>(list.DataList.size());
            // An empty list would mean a modulo by zero. Row 0 is used instead, which is then
            // outside the list and must be ignored.
            const int row = n == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n));
            // 0 is a plain click, 1 adds Ctrl, 2 adds Shift and 3 is the other button.
            const auto kind = random() % 4;
            PressRow(list.Ref(), anchor, kind == 3 ? PressButton::Other : PressButton::Left, kind == 1, kind == 2,
                     row);
        },
        [&] {
            const auto n = static_cast<std::int32_t>(list.DataList.size());
            ToggleRow(list.Ref(), anchor, n == 0 ? 0 : static_cast<std::int32_t>(random() % static_cast<unsigned>(n)));
        },
    };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t k = random() % commands.size();
        // Holds copies of the names from before the command. A multiset ignores their order but
        // still counts repeats, so both a lost and a doubled entry would show.
        std::multiset<std::string> before;
        for (const EntryView d : list.DataList)
            before.emplace(d.Name);
        commands[k]();
        list.ExpectInvariants();
        if (k < 4) {  // reordering neither loses nor duplicates an entry
            std::multiset<std::string> after;
            for (const EntryView d : list.DataList)
                after.emplace(d.Name);
            EXPECT_EQ(after, before);
        }
    }
}

}  // namespace
