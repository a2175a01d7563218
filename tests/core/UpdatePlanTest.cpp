/*
 * Checks how PlanUpdate brings a folder of earlier copies in line with a new list: which entries
 * keep their copy, take over one under another name or are copied afresh, and which old copies are
 * removed or kept. Each case is a row of short texts; source letters are turned into SourceState
 * values, the plan is made in memory, and its steps are turned back into words for comparison. No
 * files are touched.
 */
#include "core/UpdatePlan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace sortena::core;

namespace {

// A source by letter: "a" is /music/a.mp3 of 100 bytes at time 1, copied as it is; "a'" the same
// file rewritten; "a~" the same file converted.
SourceState Src(const std::string& letter)
{
    // Just the last character is looked at, so a letter is either rewritten or converted, not
    // both. "b'" gives /music/b.mp3 with time 2, and "b~" the same path with time 1 and another
    // recipe; the path stays equal, so the plan sees one source in two states.
    const bool changed = letter.ends_with('\'');
    const bool converted = letter.ends_with('~');
    const std::string base = changed || converted ? letter.substr(0, letter.size() - 1) : letter;
    return SourceState{"/music/" + base + ".mp3", 100, changed ? 2 : 1, converted ? "convert mp3 2" : "copy"};
}

// One file found in the target folder before the update.
struct Held {
    std::string Name;
    std::string MadeFrom;  // a source letter; empty for a file of the user's
};

// One row of the table: the wanted list, the folder as found, and the plan expected from them.
struct UpdateCase {
    const char* Title;
    std::vector<std::pair<std::string, std::string>> List;  // target name, source letter
    std::vector<Held> Folder;
    // Affects copies whose source has left the list: true puts them in Kept, false in Removed. A
    // copy replaced because its source or recipe changed is listed in Removed either way.
    bool KeepRemoved;
    std::vector<std::string> Expected;  // per entry: "keep", "rename FROM", "copy"; "!" marks a conflict
    // Old names, in the order the plan must give them, since whole vectors are compared.
    std::vector<std::string> Removed;
    std::vector<std::string> Kept;

    // GoogleTest finds this by argument-dependent lookup and prints the title in failure messages
    // instead of the object's raw bytes.
    friend void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.Title; }
};

// A rename shows the name it comes from, not the one it goes to: an entry 001_b served by the old
// 002_b, with a user's file at 001_b, reads "rename 002_b!".
std::string Describe(const UpdateStep& s)
{
    std::string d = s.Action == UpdateAction::Keep ? "keep" : s.Action == UpdateAction::Rename ? "rename " + s.From : "copy";
    return s.Conflict ? d + "!" : d;
}

class Updates : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(Updates, DecideEachEntryAndTheCopiesToRemove)
{
    const UpdateCase& c = GetParam();
    std::vector<UpdateTarget> targets;
    for (const auto& [name, letter] : c.List)
        targets.push_back({name, Src(letter)});
    std::vector<FolderFile> folder;
    // A file of the user's gets no source state at all, so it cannot match an entry even when its
    // name fits.
    for (const Held& h : c.Folder)
        folder.push_back({h.Name, h.MadeFrom.empty() ? std::nullopt : std::optional(Src(h.MadeFrom))});

    const UpdatePlan plan = PlanUpdate(targets, folder, c.KeepRemoved);
    std::vector<std::string> got;
    for (const UpdateStep& s : plan.Steps)
        got.push_back(Describe(s));
    EXPECT_EQ(got, c.Expected);
    EXPECT_EQ(plan.Removed, c.Removed);
    EXPECT_EQ(plan.Kept, c.Kept);
    // Each entry must get one of the three actions, so the counts add up to the length of the
    // list.
    EXPECT_EQ(plan.Count(UpdateAction::Keep) + plan.Count(UpdateAction::Rename) + plan.Count(UpdateAction::Copy),
              c.List.size());
}

// The usual starting point. When b leaves the list, c moves up from 003 to 002: the plan is
// "keep", "rename 003_c", and 002_b is removed.
const std::vector<Held> ThreeCopies = {{"001_a", "a"}, {"002_b", "b"}, {"003_c", "c"}};

// A name held by a copy that itself moves away is no conflict, so swaps, chains and cycles carry
// no mark; a user's file or a kept copy in the way does. One copy serves one entry, and an entry
// that already has its copy under the right name comes first: with 002_a and 005_a both made from
// a, 002_a is kept and 005_a is renamed to 001_a.
INSTANTIATE_TEST_SUITE_P(
    Plan, Updates,
    ::testing::Values(
        UpdateCase{"NothingChanged", {{"001_a", "a"}, {"002_b", "b"}, {"003_c", "c"}}, ThreeCopies, false,
                   {"keep", "keep", "keep"}, {}, {}},
        UpdateCase{"TwoAddedAtTheEnd", {{"001_a", "a"}, {"002_b", "b"}, {"003_c", "c"}, {"004_d", "d"}, {"005_e", "e"}},
                   ThreeCopies, false, {"keep", "keep", "keep", "copy", "copy"}, {}, {}},
        UpdateCase{"OneRemovedTheRestMoveUp", {{"001_a", "a"}, {"002_c", "c"}}, ThreeCopies, false,
                   {"keep", "rename 003_c"}, {"002_b"}, {}},
        UpdateCase{"OneRemovedWithKeepRemoved", {{"001_a", "a"}, {"002_c", "c"}}, ThreeCopies, true,
                   {"keep", "rename 003_c"}, {}, {"002_b"}},
        UpdateCase{"KeptCopyStandsWhereAnEntryGoes", {{"001_a", "a"}, {"002_d", "d"}},
                   {{"001_a", "a"}, {"002_d", "b"}}, true, {"keep", "copy!"}, {}, {"002_d"}},
        UpdateCase{"MovedToTheTop", {{"001_c", "c"}, {"002_a", "a"}, {"003_b", "b"}}, ThreeCopies, false,
                   {"rename 003_c", "rename 001_a", "rename 002_b"}, {}, {}},
        UpdateCase{"TwoEntriesSwapNames", {{"001", "b"}, {"002", "a"}}, {{"001", "a"}, {"002", "b"}}, false,
                   {"rename 002", "rename 001"}, {}, {}},
        UpdateCase{"AChain", {{"1", "x"}, {"2", "a"}, {"3", "b"}}, {{"1", "a"}, {"2", "b"}}, false,
                   {"copy", "rename 1", "rename 2"}, {}, {}},
        UpdateCase{"ACycle", {{"1", "c"}, {"2", "a"}, {"3", "b"}}, {{"1", "a"}, {"2", "b"}, {"3", "c"}}, false,
                   {"rename 3", "rename 1", "rename 2"}, {}, {}},
        // Its copy is replaced even with keepRemoved: the entry is still in the list.
        UpdateCase{"SourceChangedInPlace", {{"001_a", "a"}, {"002_b", "b'"}}, {{"001_a", "a"}, {"002_b", "b"}}, true,
                   {"keep", "copy"}, {"002_b"}, {}},
        // Made by another recipe (another format or quality): made again, under its name or another.
        UpdateCase{"RecipeChanged", {{"001_a", "a~"}, {"002_b", "b"}}, {{"001_a", "a"}, {"003_b", "b~"}}, false,
                   {"copy", "copy"}, {"001_a", "003_b"}, {}},
        UpdateCase{"ConvertedCopyMoved", {{"001_b", "b~"}}, {{"002_b", "b~"}}, false, {"rename 002_b"}, {}, {}},
        UpdateCase{"SourceChangedAndMoved", {{"001_b", "b'"}, {"002_a", "a"}}, {{"001_a", "a"}, {"002_b", "b"}}, false,
                   {"copy", "rename 001_a"}, {"002_b"}, {}},
        UpdateCase{"UsersOwnFileIsLeftAlone", {{"001_a", "a"}, {"002_c", "c"}},
                   {{"001_a", "a"}, {"002_b", "b"}, {"003_c", "c"}, {"notes.txt", ""}}, false,
                   {"keep", "rename 003_c"}, {"002_b"}, {}},
        UpdateCase{"UsersFileAtANewName", {{"001_a", "a"}, {"002_b", "b"}, {"003_d", "d"}},
                   {{"001_a", "a"}, {"002_b", "b"}, {"003_d", ""}}, false, {"keep", "keep", "copy!"}, {}, {}},
        UpdateCase{"UsersFileWhereACopyMoves", {{"001_b", "b"}}, {{"001_b", ""}, {"002_b", "b"}}, false,
                   {"rename 002_b!"}, {}, {}},
        // A user's file at an old copy's name is not taken for the copy.
        UpdateCase{"UsersFileUnderAnOldName", {{"001_a", "a"}}, {{"001_a", ""}, {"002_a", ""}}, false, {"copy!"}, {}, {}},
        UpdateCase{"SameSourceTwiceOneCopy", {{"001_a", "a"}, {"002_a", "a"}}, {{"001_a", "a"}}, false,
                   {"keep", "copy"}, {}, {}},
        UpdateCase{"SameSourceTwiceKeepWins", {{"001_a", "a"}, {"002_a", "a"}}, {{"002_a", "a"}, {"005_a", "a"}}, false,
                   {"rename 005_a", "keep"}, {}, {}},
        UpdateCase{"EmptyList", {}, {{"001_a", "a"}, {"mine", ""}}, false, {}, {"001_a"}, {}}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.Title); });

}  // namespace
