// The working set of the program as one object: the list of entries with its selection, the naming
// format, the overwrite guard, the output folder, the edited mark and the list file it came from.
// The window and sortena-copy are front ends on it: they ask the user what they must, call one of
// its operations, and show the result. Every operation that changes the list marks the document
// edited; selecting does not, and each such operation can be taken back (Undo) and done again
// (Redo): the history keeps what each one changed, never a copy of the list. No Qt here.
#pragma once

#include "core/CopyPlan.h"
#include "core/EntryList.h"
#include "core/ListFile.h"
#include "core/ListOps.h"
#include "core/Naming.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

class ListDocument {
public:
    // --- the state, under the names of the original form
    EntryList DataList;           // the entries, in the order they are copied
    std::vector<bool> SelList;    // one selection flag per entry, never saved
    std::int32_t SelCount = 0;    // the number of set flags
    NamingFormat Format;          // PreStr, PstStr, KetaNum, InitNum; PerCategory from the settings
    bool FailIfExists = true;     // the overwrite guard; only a list file turns it off
    std::string OutDir;           // the output folder, as typed
    bool EditFlag = false;        // the list changed since it was last opened, saved or made new
    std::string ListFileName;     // the list file it was opened from or saved to; empty for a new one
    std::int32_t SelAnchor = -1;  // the row of the last left press, where Shift+click extends from

    // --- list files

    // Replaces the document with the list file at path, which then is its file. On a refusal
    // nothing changes. Format.PerCategory, which a list file does not hold, stays as it is.
    std::optional<ListFileRefusal> Open(const std::string& path);
    // The same from a list file's bytes, under the given name.
    std::optional<ListFileRefusal> OpenBytes(std::string_view bytes, const std::string& path);
    // Writes the document to path as a list file; then path is its file and it is no longer
    // edited. Empty when saved; otherwise why not, in the user's language, and nothing changes.
    std::string Save(const std::string& path);
    // An empty list with the format of a new one, under no name and not edited; the output folder,
    // the guard and Format.PerCategory stay as they are.
    void New();
    // An empty list to be saved under path, a file yet to be made (a name typed into Open): the
    // format, the guard and the output folder stay, and it counts as edited, so a Save writes it.
    void NewUnder(const std::string& path);
    // The list file's content, as saved.
    ListState State() const;

    // --- the copy run

    // What a run of all entries, or of the selected ones, is planned from. The selection is the
    // document's own: the request must not outlive it.
    PlanRequest Request(bool selectedOnly, bool probe = true) const;
    // Why a run cannot copy into the output folder, in the user's language; empty when it can. A
    // relative folder is refused: it would be taken against whatever folder the program happened
    // to start in, and the copies would land somewhere else than the list means.
    std::string OutDirRefusal() const;

    // --- the list commands

    // Appends one unselected entry per path, in the order given.
    void Add(const std::vector<std::string>& paths);
    // Puts these entries in place of the list, none selected (as a file would).
    void SetEntries(EntryList entries);
    // Removes the selected entries; returns how many.
    std::size_t Remove();
    // Moves the selected entries; false, changing nothing, when none is selected.
    bool Up();
    bool Down();
    bool Top();
    bool Bottom();
    // Gives every selected entry the category; false when none is selected.
    bool SetCategory(const std::string& cate);
    // Puts the selected entries, or every entry when none is selected, in the order less gives, the
    // group keeping the places it holds; less compares two entries by their index in the list as it
    // stands, and equal ones keep their order. False, changing nothing, when the order stays.
    bool Sort(const std::function<bool(std::size_t, std::size_t)>& less);
    // Reverses the selected entries among their places, or every entry when none is selected.
    bool Reverse();
    // The entries a sort works on: the selected ones, or all when none is selected; in list order.
    std::vector<std::size_t> SortPlaces() const;
    // Puts the entries at the places newOrder holds in the order it gives them: the k-th smallest
    // place takes the entry newOrder[k] (so OrderByMedia's answer for SortPlaces() sorts them), each
    // with its selection flag. False, changing nothing, when the order stays or newOrder names a
    // place twice or past the end.
    bool Reorder(const std::vector<std::size_t>& newOrder);
    // Selection only: the list is not edited by these.
    void SelectAll();
    void Press(PressButton button, bool ctrl, bool shift, std::int32_t row);

    // --- the list file's first lines, as list commands

    // The output folder as typed: one command for a run of typing, so that one Undo takes back
    // what was typed since the last other command. False when it stays as it is.
    bool SetOutDir(const std::string& dir);
    // The naming format; Format.PerCategory, the program's option, is not the list's and stays.
    bool SetFormat(const NamingFormat& format);

    // --- undo and redo of the list commands

    // The last command taken back, with the selection it found; the list counts as edited unless
    // this brings it back to where it was last opened or saved. False when there is none.
    bool Undo();
    bool Redo();
    // Counts every change of the entries (their number, order or texts), so that a view can tell
    // whether the rows it shows are still the same.
    std::uint64_t Revision() const { return Revisions; }
    bool CanUndo() const { return HistoryAt > 0; }
    bool CanRedo() const { return HistoryAt < History.size(); }
    // The history holds at most this many commands; the oldest go first.
    static constexpr std::size_t HistoryDepth = 100;

    // The three pieces of list state for the list operations.
    ListRef Ref() { return ListRef{DataList, SelList, SelCount}; }

    struct Edit;  // one command of the history, with what it changed
    enum class EditKind { Add, Remove, Up, Down, Top, Bottom, Reorder, Category, Header };

private:
    void Take(ListState state, const std::string& path);
    std::shared_ptr<Edit> NewEdit(EditKind kind, bool withSelection) const;
    // Where each entry ends after a move of the selected ones: position k holds the entry that was
    // at from[k]. The same steps as the move itself, on positions instead of entries.
    static std::vector<std::size_t> MoveOrder(EditKind kind, std::vector<bool> sel);
    // A command done: the commands taken back are dropped, the list is edited.
    void Record(std::shared_ptr<Edit> edit);
    // Forgets every command; saved says whether the list now is as last opened or saved.
    void ClearHistory(bool saved);
    void SetSelection(const std::vector<bool>& flags);
    // Entry from[k] to places[k], each with its selection flag.
    void Permute(const std::vector<std::size_t>& places, const std::vector<std::size_t>& from);
    void ApplyHeader(const ListHeader& header);
    ListHeader Header() const { return ListHeader{OutDir, Format, FailIfExists}; }

    // Shared, so that a copy of the document (a run's) is cheap; only this document changes them.
    std::vector<std::shared_ptr<Edit>> History;
    std::size_t HistoryAt = 0;  // the commands before this are done, the others taken back
    std::uint64_t Revisions = 0;
    // Where in the history the list is as last opened or saved; none when no undo gets there.
    std::optional<std::size_t> SavedAt = 0;
};

}  // namespace sortena
