// The list document's rules without a window: which commands mark it edited, its list files, and
// the plans it makes.
#include "CopyFixtures.h"
#include "PlanEntries.h"
#include "core/ListDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace sortena;
using namespace sortena::testing;

namespace {

// Four entries, the second and the fourth selected, not edited.
ListDocument FourWithTwoSelected()
{
    ListDocument doc;
    // c.mp3 alone is in AB, which lets the plan test tell a running number from one counted per
    // category: c gets 003 although it is the first of AB.
    doc.SetEntries({TData("/m/", "a.mp3", "AA"), TData("/m/", "b.mp3", "AA"), TData("/m/", "c.mp3", "AB"),
                    TData("/m/", "d.mp3", "AA")});
    // Written straight into the fields, so the two must be kept in agreement by hand: one flag per
    // entry, and a count equal to the number of true flags.
    doc.SelList = {false, true, false, true};
    doc.SelCount = 2;
    return doc;
}

struct EditCase {
    const char* Name;
    std::function<void(ListDocument&)> Command;
    bool Edited;
    // GoogleTest shows a failing case through this; without it the bytes of the struct would be
    // printed.
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }
};

class DocumentEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(DocumentEdits, MarkTheDocumentEditedOnlyWhenTheListChanged)
{
    ListDocument doc = FourWithTwoSelected();
    GetParam().Command(doc);
    EXPECT_EQ(doc.EditFlag, GetParam().Edited);
    // Whatever the command did, the flags stay one per entry and SelCount counts them.
    ASSERT_EQ(doc.SelList.size(), doc.DataList.size());
    EXPECT_EQ(doc.SelCount, std::count(doc.SelList.begin(), doc.SelList.end(), true));
}

// Clears the flags and the count together without running a command, so EditFlag is still false
// when the command under test starts.
void Unselect(ListDocument& doc)
{
    doc.SelList.assign(doc.DataList.size(), false);
    doc.SelCount = 0;
}

// With b at place 1 and d at place 3, each move finds at least one selected entry with room to go,
// and no entry is in FF yet, so those commands do change the list. NewAfterAnEdit shows that New
// clears the flag Add has set, while NewUnder leaves it set. In MoveWithNothingSelected the chain
// of || runs all four moves, because each must return false for the next to be called.
INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentEdits,
    ::testing::Values(
        EditCase{"Add", [](ListDocument& d) { d.Add({"/m/e.mp3"}); }, true},
        EditCase{"AddNothing", [](ListDocument& d) { d.Add({}); }, false},
        EditCase{"Remove", [](ListDocument& d) { EXPECT_EQ(d.Remove(), 2u); }, true},
        EditCase{"RemoveWithNothingSelected", [](ListDocument& d) { Unselect(d); d.Remove(); }, false},
        EditCase{"Up", [](ListDocument& d) { EXPECT_TRUE(d.Up()); }, true},
        EditCase{"Down", [](ListDocument& d) { EXPECT_TRUE(d.Down()); }, true},
        EditCase{"Top", [](ListDocument& d) { EXPECT_TRUE(d.Top()); }, true},
        EditCase{"Bottom", [](ListDocument& d) { EXPECT_TRUE(d.Bottom()); }, true},
        EditCase{"MoveWithNothingSelected", [](ListDocument& d) { Unselect(d); EXPECT_FALSE(d.Up() || d.Down() || d.Top() || d.Bottom()); }, false},
        EditCase{"SetCategory", [](ListDocument& d) { EXPECT_TRUE(d.SetCategory("FF")); }, true},
        EditCase{"SetCategoryWithNothingSelected", [](ListDocument& d) { Unselect(d); EXPECT_FALSE(d.SetCategory("FF")); }, false},
        EditCase{"SelectAll", [](ListDocument& d) { d.SelectAll(); EXPECT_EQ(d.SelCount, 4); }, false},
        EditCase{"Press", [](ListDocument& d) { d.Press(PressButton::Left, false, true, 2); }, false},
        EditCase{"NewAfterAnEdit", [](ListDocument& d) { d.Add({"/m/e.mp3"}); d.New(); }, false},
        EditCase{"NewUnderAName", [](ListDocument& d) { d.NewUnder("/lists/new.lst"); }, true}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.Name); });

TEST(ListDocumentFiles, SaveAndOpenGiveBackTheListItsFormatFolderAndGuard)
{
    TempDir tmp;
    const std::string path = tmp / "party.lst";
    ListDocument doc = FourWithTwoSelected();
    doc.Format = NamingFormat{.PreStr = "mix", .PstStr = "-", .KetaNum = 2, .InitNum = 7};
    doc.OutDir = "/media/stick/music";
    doc.FailIfExists = false;
    doc.EditFlag = true;
    // An empty string means success. Save itself takes over the path and clears the flag, as the
    // next two checks show.
    ASSERT_EQ(doc.Save(path), "");
    EXPECT_EQ(doc.ListFileName, path);
    EXPECT_FALSE(doc.EditFlag);

    ListDocument opened;
    // Set beforehand so that the checks below can tell a flag that Open cleared from an anchor
    // that it left alone.
    opened.SelAnchor = 3;
    opened.EditFlag = true;
    ASSERT_FALSE(opened.Open(path).has_value());
    EXPECT_EQ(opened.DataList, doc.DataList);
    EXPECT_EQ(opened.Format, doc.Format);
    EXPECT_EQ(opened.OutDir, doc.OutDir);
    EXPECT_FALSE(opened.FailIfExists);
    EXPECT_EQ(opened.ListFileName, path);
    EXPECT_FALSE(opened.EditFlag);
    EXPECT_EQ(opened.SelCount, 0);  // the selection is never saved
    EXPECT_EQ(opened.SelList, std::vector<bool>(4, false));
    EXPECT_EQ(opened.SelAnchor, 3);  // an opened list does not move the anchor
    EXPECT_EQ(opened.State(), doc.State());

    // The counter per category is the program's option: a list file neither holds nor resets it.
    EXPECT_EQ(ReadFile(path).find("PerCategory"), std::string::npos);
    // Turned on by hand before a second Open of the same file: the option must survive although
    // the digits are read into the same Format.
    opened.Format.PerCategory = true;
    ASSERT_FALSE(opened.Open(path).has_value());
    EXPECT_TRUE(opened.Format.PerCategory);
    EXPECT_EQ(opened.Format.KetaNum, 2);

    // New keeps the folder, the guard and the option, and starts the rest of the format afresh.
    opened.New();
    EXPECT_TRUE(opened.DataList.empty());
    EXPECT_TRUE(opened.Format.PerCategory);
    // New kept the option on, so it is put back before the comparison with a default format, which
    // would otherwise fail on this field alone.
    opened.Format.PerCategory = false;
    EXPECT_EQ(opened.Format, NamingFormat{});
    EXPECT_EQ(opened.OutDir, doc.OutDir);
    EXPECT_FALSE(opened.FailIfExists);
    EXPECT_EQ(opened.ListFileName, "");
}

TEST(ListDocumentFiles, RefusalsChangeNothing)
{
    TempDir tmp;
    WriteFile(tmp / "short.lst", "/out/\r\npre\r\n");
    ListDocument doc = FourWithTwoSelected();
    doc.ListFileName = "/before.lst";
    doc.EditFlag = true;
    const ListState before = doc.State();
    // Three grounds for refusal: two lines where six are needed, no such file, and a folder in
    // place of a file. The same document goes through all of them, and its state is compared after
    // the loop.
    for (const std::string& path : {tmp / "short.lst", tmp / "missing.lst", tmp.Path()}) {
        const std::optional<ListFileRefusal> refusal = doc.Open(path);
        ASSERT_TRUE(refusal.has_value()) << path;
        EXPECT_FALSE(refusal->Message.empty());
    }
    EXPECT_EQ(doc.State(), before);
    EXPECT_EQ(doc.SelCount, 2);
    EXPECT_EQ(doc.ListFileName, "/before.lst");
    EXPECT_TRUE(doc.EditFlag);

    // A failed save must neither take over the path nor clear the flag, or an unsaved list would
    // pass for a saved one.
    EXPECT_NE(doc.Save(tmp / "no/such/folder.lst"), "");
    EXPECT_EQ(doc.ListFileName, "/before.lst");
    EXPECT_TRUE(doc.EditFlag);
}

TEST(ListDocumentPlans, AllOrTheSelectedOnesWithTheDocumentsFormatFolderAndGuard)
{
    ListDocument doc = FourWithTwoSelected();
    doc.Format.PreStr = "img";
    doc.OutDir = "/out";
    doc.FailIfExists = false;

    const CopyPlan all = MakeCopyPlan(doc.DataList, doc.Request(false, false));
    const std::vector<PlanEntry> allEntries = EntriesOf(all);
    ASSERT_EQ(allEntries.size(), 4u);
    EXPECT_EQ(all.Info.OutputDir, "/out/");
    EXPECT_TRUE(all.Info.Overwrite);
    // The target name is PreStr, category, number, PstStr and the file's own name in turn: img,
    // AB, 003, _ and c.mp3. OutDir had no slash at its end; the plan adds it.
    EXPECT_EQ(allEntries[2].Target, "/out/imgAB003_c.mp3");

    const std::vector<PlanEntry> selected = EntriesOf(MakeCopyPlan(doc.DataList, doc.Request(true, false)));
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].TargetName, "imgAA002_b.mp3");  // the numbers a run of all would give
    EXPECT_EQ(selected[1].TargetName, "imgAA004_d.mp3");
}

// An order worked out elsewhere (from the files' tags) is put in place among the entries it names.
TEST(ListDocumentOrder, ReorderPutsTheGivenOrderIntoItsPlaces)
{
    ListDocument doc = FourWithTwoSelected();
    EXPECT_EQ(doc.SortPlaces(), (std::vector<std::size_t>{1, 3}));
    // Each place from SortPlaces receives the entry at the index given in the same position: place
    // 1 takes d from 3, and place 3 takes b from 1.
    EXPECT_TRUE(doc.Reorder({3, 1}));
    EXPECT_EQ(doc.DataList[1].Name, "d.mp3");
    EXPECT_EQ(doc.DataList[3].Name, "b.mp3");
    EXPECT_EQ(doc.SelList, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(doc.EditFlag);

    ListDocument all = FourWithTwoSelected();
    all.SelList.assign(4, false);
    all.SelCount = 0;
    EXPECT_EQ(all.SortPlaces(), (std::vector<std::size_t>{0, 1, 2, 3}));
    // The numbers say where each place takes its entry from, not where an entry goes, which gives
    // c, a, d, b. Read the other way, the result would be b, d, a, c.
    EXPECT_TRUE(all.Reorder({2, 0, 3, 1}));
    std::vector<std::string> names;
    for (const EntryView e : all.DataList)
        names.emplace_back(e.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"c.mp3", "a.mp3", "d.mp3", "b.mp3"}));

    // The order as it stands, a place twice, a place past the end: nothing changes.
    for (const std::vector<std::size_t>& refused :
         {std::vector<std::size_t>{1, 3}, std::vector<std::size_t>{3, 3}, std::vector<std::size_t>{4, 1}}) {
        // With four entries 3 is the last valid place, so 4 is past the end. Taking 3 twice would
        // put d in two places and lose b.
        ListDocument same = FourWithTwoSelected();
        EXPECT_FALSE(same.Reorder(refused));
        EXPECT_EQ(same.DataList, FourWithTwoSelected().DataList);
        EXPECT_FALSE(same.EditFlag);
    }
}

// Six entries with selected blocks at both edges and in the middle, so that the moves meet the
// ends of the list; saved, so the edited mark starts clear.
ListDocument SixWithBlocks()
{
    ListDocument doc;
    doc.SetEntries({TData("/m/", "a.mp3", "AA"), TData("/m/", "b.mp3", "AB"), TData("/n/", "c.mp3", "AA"),
                    TData("/n/", "d.mp3", "AC"), TData("/m/", "e.mp3", "AA"), TData("/o/", "f.mp3", "AA")});
    doc.SelList = {true, false, true, true, false, true};
    doc.SelCount = 4;
    doc.SelAnchor = 2;
    doc.OutDir = "/out";
    return doc;
}

struct Snapshot {
    EntryList Entries;
    std::vector<bool> Sel;
    std::int32_t SelCount;
    std::int32_t Anchor;
    ListHeader Header;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const ListDocument& d)
{
    return Snapshot{d.DataList, d.SelList, d.SelCount, d.SelAnchor, ListHeader{d.OutDir, d.Format, d.FailIfExists}};
}

struct UndoCase {
    const char* Name;
    std::function<void(ListDocument&)> Command;
    std::function<void(ListDocument&)> Select = [](ListDocument&) {};  // before the command
    friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.Name; }
};

class DocumentUndo : public ::testing::TestWithParam<UndoCase> {};

// Each command taken back gives the list, its selection and its first lines as they were, and
// clears the edited mark; done again, it gives what the command gave.
TEST_P(DocumentUndo, UndoGivesBackTheListAndSelectionAndRedoTheCommandsResult)
{
    ListDocument doc = SixWithBlocks();
    GetParam().Select(doc);
    const Snapshot before = Take(doc);
    EXPECT_FALSE(doc.CanUndo());
    GetParam().Command(doc);
    const Snapshot after = Take(doc);
    ASSERT_NE(after, before) << "the command changed nothing";
    ASSERT_TRUE(doc.EditFlag);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Take(doc), before) << "round " << round;
        EXPECT_FALSE(doc.EditFlag);
        EXPECT_FALSE(doc.CanUndo());
        EXPECT_FALSE(doc.Undo());
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Take(doc), after) << "round " << round;
        EXPECT_TRUE(doc.EditFlag);
        EXPECT_FALSE(doc.Redo());
    }
}

NamingFormat Prefixed(const char* pre)
{
    NamingFormat f;
    f.PreStr = pre;
    return f;
}

void SelectOnly(ListDocument& d, std::vector<bool> flags)
{
    d.SelCount = static_cast<std::int32_t>(std::count(flags.begin(), flags.end(), true));
    d.SelList = std::move(flags);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentUndo,
    ::testing::Values(
        UndoCase{"Add", [](ListDocument& d) { d.Add({"/m/g.mp3", "/p/h.mp3"}); }},
        UndoCase{"Remove", [](ListDocument& d) { d.Remove(); }},
        UndoCase{"RemoveOneInTheMiddle", [](ListDocument& d) { d.Remove(); },
                 [](ListDocument& d) { SelectOnly(d, {false, false, false, true, false, false}); }},
        UndoCase{"Up", [](ListDocument& d) { d.Up(); }},
        UndoCase{"Down", [](ListDocument& d) { d.Down(); }},
        UndoCase{"UpTwice", [](ListDocument& d) { d.Up(); d.Undo(); d.Up(); }},
        UndoCase{"Top", [](ListDocument& d) { d.Top(); }},
        UndoCase{"Bottom", [](ListDocument& d) { d.Bottom(); }},
        UndoCase{"SetCategory", [](ListDocument& d) { d.SetCategory("FF"); }},
        UndoCase{"SortByName", [](ListDocument& d) { d.Sort([&](std::size_t a, std::size_t b) { return d.DataList[a].Name > d.DataList[b].Name; }); }},
        UndoCase{"ReverseAll", [](ListDocument& d) { d.Reverse(); }, [](ListDocument& d) { SelectOnly(d, std::vector<bool>(6, false)); }},
        UndoCase{"Reorder", [](ListDocument& d) { d.Reorder({5, 0, 3, 2}); }},
        UndoCase{"OutDir", [](ListDocument& d) { d.SetOutDir("/media/usb"); }},
        UndoCase{"Format", [](ListDocument& d) { d.SetFormat(Prefixed("img")); }}),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.Name); });

TEST(ListDocumentHistory, TheEditedMarkFollowsTheSavedPlaceInTheHistory)
{
    TempDir dir;
    ListDocument doc = SixWithBlocks();
    doc.Up();
    ASSERT_EQ(doc.Save((dir / "a.lst")), "");
    EXPECT_FALSE(doc.EditFlag);
    doc.Down();
    EXPECT_TRUE(doc.EditFlag);
    doc.Undo();
    EXPECT_FALSE(doc.EditFlag) << "back where it was saved";
    doc.Undo();
    EXPECT_TRUE(doc.EditFlag) << "before the save";
    doc.Redo();
    EXPECT_FALSE(doc.EditFlag);

    // A new command after an undo drops what was taken back; the saved place was among it.
    doc.Undo();
    doc.Top();
    EXPECT_FALSE(doc.CanRedo());
    doc.Undo();
    EXPECT_TRUE(doc.EditFlag) << "no undo reaches the saved list any more";

    // Opening and a new list forget the history.
    ASSERT_FALSE(doc.Open((dir / "a.lst")).has_value());
    EXPECT_FALSE(doc.CanUndo());
    doc.Add({"/m/z.mp3"});
    doc.New();
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.EditFlag);
}

TEST(ListDocumentHistory, TypingIntoTheOutputFolderIsOneCommand)
{
    ListDocument doc = SixWithBlocks();
    doc.Up();
    for (const char* typed : {"/m", "/me", "/med", "/media"})
        doc.SetOutDir(typed);
    EXPECT_FALSE(doc.SetOutDir("/media")) << "the same folder is no edit";
    doc.Undo();
    EXPECT_EQ(doc.OutDir, "/out");
    EXPECT_TRUE(doc.CanUndo()) << "the move is still there to take back";
    doc.Redo();
    EXPECT_EQ(doc.OutDir, "/media");

    // The counter per category is the program's option, not the list's: no undo changes it.
    doc.Format.PerCategory = true;
    NamingFormat f = Prefixed("x");
    f.PerCategory = false;
    EXPECT_TRUE(doc.SetFormat(f));
    EXPECT_TRUE(doc.Format.PerCategory);
    doc.Undo();
    EXPECT_EQ(doc.Format.PreStr, "");
    EXPECT_TRUE(doc.Format.PerCategory);
}

TEST(ListDocumentHistory, KeepsTheLastCommandsUpToItsDepth)
{
    ListDocument doc = SixWithBlocks();
    for (std::size_t i = 0; i < ListDocument::HistoryDepth + 5; ++i)
        doc.SetCategory(i % 2 ? "AB" : "AC");
    std::size_t undone = 0;
    while (doc.Undo())
        ++undone;
    EXPECT_EQ(undone, ListDocument::HistoryDepth);
    EXPECT_TRUE(doc.EditFlag) << "the oldest commands are gone: this is not the list as it was";
    EXPECT_EQ(doc.DataList[0].Cate, "AC");
}

// The entries e0, e1, ... of a document, with the given rows selected.
ListDocument Numbered(int n, const std::vector<int>& selected = {})
{
    ListDocument doc;
    EntryList entries;
    for (int i = 0; i < n; ++i)
        entries.AppendPath("/music/e" + std::to_string(i));
    doc.SetEntries(std::move(entries));
    for (int r : selected)
        doc.SelList[static_cast<std::size_t>(r)] = true;
    doc.SelCount = static_cast<std::int32_t>(selected.size());
    return doc;
}

std::vector<int> Order(const ListDocument& doc)
{
    std::vector<int> order;
    for (const EntryView e : doc.DataList)
        order.push_back(std::stoi(std::string(e.Name.substr(1))));
    return order;
}

std::vector<int> Selected(const ListDocument& doc)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < doc.SelList.size(); ++i) {
        if (doc.SelList[i])
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

// A sort puts the selected entries in order among the places they hold, or every entry when none
// is selected; equal ones keep their order, and an order that stays is no edit.
TEST(ListDocumentOrder, SortAndReverseTheSelectedAmongTheirPlacesOrAll)
{
    // Entry e<i> sorts by keys[i].
    const std::vector<std::string> keys{"d", "b", "x", "c", "a", "y"};
    auto byKey = [&keys](const ListDocument& d) {
        return [&keys, &d](std::size_t a, std::size_t b) {
            return keys[std::stoul(std::string(d.DataList[a].Name.substr(1)))] <
                   keys[std::stoul(std::string(d.DataList[b].Name.substr(1)))];
        };
    };
    ListDocument doc = Numbered(6, {0, 1, 3, 4});  // d b c a, around x and y
    EXPECT_TRUE(doc.Sort(byKey(doc)));
    EXPECT_EQ(Order(doc), (std::vector<int>{4, 1, 2, 3, 0, 5}));  // a b x c d y
    EXPECT_EQ(Selected(doc), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_FALSE(doc.Sort(byKey(doc))) << "already in order";

    ListDocument all = Numbered(6);
    EXPECT_TRUE(all.Sort(byKey(all)));
    EXPECT_EQ(Order(all), (std::vector<int>{4, 1, 3, 0, 2, 5}));  // a b c d x y

    ListDocument same = Numbered(4);
    EXPECT_FALSE(same.Sort([](std::size_t, std::size_t) { return false; }));
    EXPECT_FALSE(same.EditFlag);

    ListDocument reversed = Numbered(5, {1, 3, 4});
    EXPECT_TRUE(reversed.Reverse());
    EXPECT_EQ(Order(reversed), (std::vector<int>{0, 4, 2, 3, 1}));
    EXPECT_EQ(Selected(reversed), (std::vector<int>{1, 3, 4}));
    ListDocument one = Numbered(3, {2});
    EXPECT_FALSE(one.Reverse()) << "one entry has no order to reverse";
}

}  // namespace
