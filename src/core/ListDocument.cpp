/*
 * Holds a list being edited, with its header, selection and undo history, and moves it between
 * files, commands and the plan request. A command first builds an Edit from the state it finds,
 * then changes the list, then hands the Edit to Record. HistoryAt divides the history into
 * commands done and commands taken back, and SavedAt is the position that matches the file. Undo
 * and Redo step HistoryAt and compare it with SavedAt to set EditFlag. Replacing the entries
 * outright drops the history, because its commands refer to positions in the old list.
 */
#include "core/ListDocument.h"

#include "core/Translate.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

namespace sortena {

// A refused file returns before Take runs, so the document that was open stays as it was.
std::optional<ListFileRefusal> ListDocument::Open(const std::string& path)
{
    ListFileReadResult read = OpenListFile(path);
    if (!read)
        return read.Refusal;
    Take(std::move(*read.State), path);
    return std::nullopt;
}

std::optional<ListFileRefusal> ListDocument::OpenBytes(std::string_view bytes, const std::string& path)
{
    ListFileReadResult read = ReadListFile(bytes);
    if (!read)
        return read.Refusal;
    Take(std::move(*read.State), path);
    return std::nullopt;
}

// SetEntries resets the history by the old EditFlag, so the flag is cleared and the history marked
// as saved only after it, at the end.
void ListDocument::Take(ListState state, const std::string& path)
{
    SetEntries(std::move(state.Entries));
    OutDir = std::move(state.Header.OutDir);
    // The counter per category is the program's option, which a list file does not hold.
    const bool perCategory = Format.PerCategory;
    Format = std::move(state.Header.Format);
    Format.PerCategory = perCategory;
    FailIfExists = state.Header.FailIfExists;
    ListFileName = path;
    EditFlag = false;
    ClearHistory(true);
}

// The saved position moves only on success; after a failure the document keeps its old name and
// its changed state.
std::string ListDocument::Save(const std::string& path)
{
    const ListHeader header{OutDir, Format, FailIfExists};
    std::string failure = SaveListFile(path, header, DataList);
    if (failure.empty()) {
        ListFileName = path;
        EditFlag = false;
        SavedAt = HistoryAt;
    }
    return failure;
}

// The output folder and FailIfExists carry over into the new list, as does the counter per
// category; the rest of the format returns to its defaults.
void ListDocument::New()
{
    SetEntries({});
    NamingFormat fresh;
    fresh.PerCategory = Format.PerCategory;
    Format = fresh;
    ListFileName.clear();
    EditFlag = false;
    ClearHistory(true);
}

// Starts changed and with no saved position, so undoing back to the start does not make the
// document count as saved.
void ListDocument::NewUnder(const std::string& path)
{
    SetEntries({});
    ListFileName = path;
    EditFlag = true;
    ClearHistory(false);
}

ListState ListDocument::State() const
{
    return ListState{ListHeader{OutDir, Format, FailIfExists}, DataList};
}

PlanRequest ListDocument::Request(bool selectedOnly, bool probe) const
{
    PlanRequest request;
    request.Format = Format;
    request.OutDirText = OutDir;
    request.FailIfExists = FailIfExists;
    // The request points at this document's own selection, so it must not outlive the document,
    // and later selection changes show through it.
    request.Selection = selectedOnly ? &SelList : nullptr;
    request.Probe = probe;
    return request;
}

std::string ListDocument::OutDirRefusal() const
{
    if (!OutDir.empty() && OutDir.front() != '/')
        return Substitute(Tr("ListDocument", "出力先ディレクトリ「%1」は相対パスです。\n"
                                             "「/」から始まる出力先を指定してから実行してください。"), {OutDir});
    return OutDirRefusalText(CheckOutputDirectory(OutDir), OutDir);
}

using EditKind = ListDocument::EditKind;

// Works out a move from the selection alone: from[k] is the old place of the entry that ends up at
// k. Up with flags 0,1,1 exchanges places 0 and 1, then 1 and 2, and gives 1,2,0. Undo relies on
// this matching what MoveUp, MoveDown, MoveTop and MoveBottom do to the list.
std::vector<std::size_t> ListDocument::MoveOrder(EditKind kind, std::vector<bool> sel)
{
    const std::size_t n = sel.size();
    std::vector<std::size_t> from(n);
    std::iota(from.begin(), from.end(), std::size_t(0));
    auto exchange = [&](std::size_t i, std::size_t j) {
        std::swap(from[i], from[j]);
        std::vector<bool>::swap(sel[i], sel[j]);
    };
    switch (kind) {
    case EditKind::Up:
        // Going upwards through the indices, a selected entry moves one place at most. A selected
        // block already at the top stays, since its first entry has nothing above it and the next
        // ones have a selected neighbour.
        for (std::size_t i = 1; i < n; ++i) {
            if (sel[i] && !sel[i - 1])
                exchange(i - 1, i);
        }
        break;
    case EditKind::Down:
        // Runs from the end for the same reason: in the other direction one entry would be carried
        // all the way down in a single command.
        for (std::size_t i = n; i-- > 1;) {
            if (sel[i - 1] && !sel[i])
                exchange(i - 1, i);
        }
        break;
    default: {
        const bool first = kind == EditKind::Top;
        // The values in from are still the original indices here, so sel can be read by them. For
        // Bottom, first is false and the unselected entries go ahead.
        std::stable_partition(from.begin(), from.end(), [&](std::size_t i) { return sel[i] == first; });
        break;
    }
    }
    return from;
}

// One command in the history. Which fields are filled depends on Kind; the four moves need none
// beyond the selection, from which the move can be worked out again.
struct ListDocument::Edit {
    EditKind Kind = EditKind::Add;
    std::vector<bool> SelBefore;  // the selection the command found
    std::int32_t AnchorBefore = -1;
    // Add: how many were appended, and while taken back, those entries.
    std::size_t Count = 0;
    // Remove: the places the entries held, ascending. Reorder: the places, then where from.
    std::vector<std::uint32_t> Places;
    std::vector<std::uint32_t> From;
    // Add and Remove: the entries taken out of the list.
    EntryList Entries;
    // Category: the new one, and each changed entry's old one as a number in OldCates.
    std::string Cate;
    // One byte per changed entry, in ascending list order, which is why OldCates may hold at most
    // 256 texts.
    std::vector<std::uint8_t> OldCate;
    std::vector<std::string> OldCates;
    // Header: the first lines before and after; Typing: the output folder as typed, which the
    // next keystroke adds to.
    ListHeader Before;
    ListHeader After;
    bool Typing = false;
};

// Must be called before the command changes anything, since it copies the selection and anchor as
// they stand. Header commands leave SelBefore empty.
std::shared_ptr<ListDocument::Edit> ListDocument::NewEdit(EditKind kind, bool withSelection) const
{
    auto edit = std::make_shared<Edit>();
    edit->Kind = kind;
    if (withSelection)
        edit->SelBefore = SelList;
    edit->AnchorBefore = SelAnchor;
    return edit;
}

void ListDocument::Record(std::shared_ptr<Edit> edit)
{
    // A new command discards those taken back. With HistoryAt 3, a save at 4 can no longer be
    // reached and is forgotten, while a save at 3 still stands for the state just before the new
    // command.
    History.resize(HistoryAt);
    if (SavedAt && *SavedAt > HistoryAt)
        SavedAt.reset();  // that state was among the commands just dropped
    History.push_back(std::move(edit));
    if (History.size() > HistoryDepth) {
        History.erase(History.begin());
        // Dropping the oldest command shifts the positions down by one. A save at 0 was the state
        // before that command, which undo can no longer reach.
        if (SavedAt)
            SavedAt = *SavedAt == 0 ? std::nullopt : std::optional<std::size_t>(*SavedAt - 1);
    }
    HistoryAt = History.size();
    EditFlag = true;
    ++Revisions;
}

void ListDocument::ClearHistory(bool saved)
{
    History.clear();
    HistoryAt = 0;
    SavedAt = saved ? std::optional<std::size_t>(0) : std::nullopt;
}

// Flags beyond the end of the list are cut and absent ones count as unselected, so SelList matches
// DataList in length and SelCount is counted afresh.
void ListDocument::SetSelection(const std::vector<bool>& flags)
{
    SelList = flags;
    SelList.resize(DataList.size(), false);
    SelCount = static_cast<std::int32_t>(std::count(SelList.begin(), SelList.end(), true));
}

void ListDocument::Permute(const std::vector<std::size_t>& places, const std::vector<std::size_t>& from)
{
    // The flags are gathered before any is written, because places and from name the same
    // positions and writing directly would overwrite flags still to be read. The selection travels
    // with its entries, so SelCount stays right.
    std::vector<bool> flags;
    flags.reserve(from.size());
    for (std::size_t k : from)
        flags.push_back(SelList[k]);
    DataList.Rearrange(places, from);
    for (std::size_t k = 0; k < places.size(); ++k)
        SelList[places[k]] = flags[k];
}

// The counter per category is kept, so undoing or redoing a header change does not switch that
// option.
void ListDocument::ApplyHeader(const ListHeader& header)
{
    OutDir = header.OutDir;
    const bool perCategory = Format.PerCategory;
    Format = header.Format;
    Format.PerCategory = perCategory;
    FailIfExists = header.FailIfExists;
}

void ListDocument::Add(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    auto edit = NewEdit(EditKind::Add, true);
    const std::size_t before = DataList.size();
    AppendPaths(Ref(), paths);
    // Measured from the list itself, because Undo takes exactly this many entries off the end.
    edit->Count = DataList.size() - before;
    Record(std::move(edit));
}

void ListDocument::SetEntries(EntryList entries)
{
    DataList = std::move(entries);
    SelList.assign(DataList.size(), false);
    SelCount = 0;
    // Without unsaved changes the new entries count as the saved state; otherwise there is no
    // saved position.
    ClearHistory(!EditFlag);
    ++Revisions;
}

std::size_t ListDocument::Remove()
{
    if (SelCount == 0)
        return 0;
    auto edit = NewEdit(EditKind::Remove, true);
    edit->Places.reserve(static_cast<std::size_t>(SelCount));
    edit->Entries.reserve(static_cast<std::size_t>(SelCount));
    // Places and entries are copied out before RemoveSelected, while the indices still refer to
    // the full list; Undo needs them in this ascending order.
    for (std::size_t i = 0; i < DataList.size(); ++i) {
        if (SelList[i]) {
            edit->Places.push_back(static_cast<std::uint32_t>(i));
            edit->Entries.push_back(DataList[i]);
        }
    }
    if (edit->Places.empty())
        return 0;  // a count that no flag bears out: nothing to remove
    const std::size_t removed = RemoveSelected(Ref());
    Record(std::move(edit));
    return removed;
}

// With a selection the command is recorded even where no entry can move, such as a block already
// at the top. The same holds for Down, Top and Bottom.
bool ListDocument::Up()
{
    if (SelCount == 0)
        return false;
    auto edit = NewEdit(EditKind::Up, true);
    MoveUp(Ref());
    Record(std::move(edit));
    return true;
}

bool ListDocument::Down()
{
    if (SelCount == 0)
        return false;
    auto edit = NewEdit(EditKind::Down, true);
    MoveDown(Ref());
    Record(std::move(edit));
    return true;
}

bool ListDocument::Top()
{
    if (SelCount == 0)
        return false;
    auto edit = NewEdit(EditKind::Top, true);
    MoveTop(Ref());
    Record(std::move(edit));
    return true;
}

bool ListDocument::Bottom()
{
    if (SelCount == 0)
        return false;
    auto edit = NewEdit(EditKind::Bottom, true);
    MoveBottom(Ref());
    Record(std::move(edit));
    return true;
}

// Old categories are kept as numbers into a small table: for entries under A, B, A, OldCates
// becomes A, B and OldCate 0, 1, 0. The list changes only after all of them are gathered, so
// giving up halfway leaves it untouched.
bool ListDocument::SetCategory(const std::string& cate)
{
    if (SelCount == 0)
        return false;
    auto edit = NewEdit(EditKind::Category, true);
    edit->Cate = cate;
    edit->OldCate.reserve(static_cast<std::size_t>(SelCount));
    for (std::size_t i = 0; i < DataList.size(); ++i) {
        if (!SelList[i])
            continue;
        // A list holds few categories; a code no list file can give is kept as well.
        const std::string_view old = DataList[i].Cate;
        auto known = std::find(edit->OldCates.begin(), edit->OldCates.end(), old);
        if (known == edit->OldCates.end()) {
            if (edit->OldCates.size() == 256)
                return false;  // more categories than a list can hold: nothing changes
            edit->OldCates.emplace_back(old);
            known = edit->OldCates.end() - 1;
        }
        edit->OldCate.push_back(static_cast<std::uint8_t>(known - edit->OldCates.begin()));
    }
    sortena::SetCategory(Ref(), cate);
    Record(std::move(edit));
    return true;
}

// less receives list indices, not entries, and the list stays still while the indices are sorted.
// Entries that compare equal keep their order, and an order that comes out unchanged records
// nothing.
bool ListDocument::Sort(const std::function<bool(std::size_t, std::size_t)>& less)
{
    const std::vector<std::size_t> places = SortPlaces();
    std::vector<std::size_t> order = places;
    std::stable_sort(order.begin(), order.end(), less);
    return Reorder(order);
}

// The selected places in ascending order, or the whole list when nothing is selected.
std::vector<std::size_t> ListDocument::SortPlaces() const
{
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < DataList.size(); ++i) {
        if (SelCount == 0 || (i < SelList.size() && SelList[i]))
            places.push_back(i);
    }
    return places;
}

// newOrder names the entries by their present index, in the order wanted; they are dealt out over
// the same places sorted. For 5,2,4 the places are 2,4,5, so entry 5 goes to 2, entry 2 to 4 and
// entry 4 to 5. An order that is already ascending, repeats an index or points past the end is
// refused with nothing changed.
bool ListDocument::Reorder(const std::vector<std::size_t>& newOrder)
{
    std::vector<std::size_t> places = newOrder;
    std::sort(places.begin(), places.end());
    if (places == newOrder)
        return false;
    if (std::adjacent_find(places.begin(), places.end()) != places.end() ||
        (!places.empty() && places.back() >= DataList.size()))
        return false;
    auto edit = NewEdit(EditKind::Reorder, true);
    edit->Places.assign(places.begin(), places.end());
    edit->From.assign(newOrder.begin(), newOrder.end());
    Permute(places, newOrder);
    Record(std::move(edit));
    return true;
}

bool ListDocument::Reverse()
{
    std::vector<std::size_t> order = SortPlaces();
    if (order.size() < 2)
        return false;
    std::reverse(order.begin(), order.end());
    return Reorder(order);
}

bool ListDocument::SetOutDir(const std::string& dir)
{
    if (dir == OutDir)
        return false;
    // Typing goes on: the keystroke joins the command the last one made, unless a save came between.
    if (HistoryAt == History.size() && HistoryAt > 0 && History.back()->Typing && SavedAt != HistoryAt) {
        // Before keeps the folder from ahead of the first keystroke, so one undo takes back the
        // whole typed text. Joining across a save would leave the saved state without a position
        // of its own in the history.
        OutDir = dir;
        History.back()->After.OutDir = dir;
        EditFlag = true;
        return true;
    }
    auto edit = NewEdit(EditKind::Header, false);
    edit->Before = Header();
    OutDir = dir;
    edit->After = Header();
    edit->Typing = true;
    Record(std::move(edit));
    return true;
}

bool ListDocument::SetFormat(const NamingFormat& format)
{
    NamingFormat next = format;
    // The counter per category is taken from the present format, so a difference in that option
    // alone is no change and returns false.
    next.PerCategory = Format.PerCategory;
    if (next == Format)
        return false;
    auto edit = NewEdit(EditKind::Header, false);
    edit->Before = Header();
    Format = next;
    edit->After = Header();
    Record(std::move(edit));
    return true;
}

bool ListDocument::Undo()
{
    if (!CanUndo())
        return false;
    // The command stays in the history for Redo; only the position steps back, and EditFlag is
    // judged by the new position below.
    Edit& e = *History[--HistoryAt];
    switch (e.Kind) {
    case EditKind::Add: {
        // The added entries are the last Count of the list. They are kept in the command before
        // they are cut off, since Redo appends them from there.
        const std::size_t kept = DataList.size() - e.Count;
        e.Entries.reserve(e.Count);
        for (std::size_t i = kept; i < DataList.size(); ++i)
            e.Entries.push_back(DataList[i]);
        std::vector<bool> tail(DataList.size(), false);
        std::fill(tail.begin() + static_cast<std::ptrdiff_t>(kept), tail.end(), true);
        DataList.RemoveFlagged(tail);
        break;
    }
    case EditKind::Remove: {
        // The removed entries go to the end, then each back to its place, the rest closing up
        // after them: only the records from the first place on move.
        const std::size_t kept = DataList.size();
        for (const EntryView entry : e.Entries)
            DataList.push_back(entry);
        const std::size_t first = e.Places.front();
        std::vector<std::size_t> places(DataList.size() - first);
        std::iota(places.begin(), places.end(), first);
        // Example: B and D were removed from A B C D E at places 1 and 3. After appending, the
        // list is A C E B D with kept 3, and from becomes 3,1,4,2 for places 1 to 4, which
        // restores A B C D E.
        std::vector<std::size_t> from;
        from.reserve(places.size());
        std::size_t next = first, back = 0;
        for (std::size_t at = first; at < DataList.size(); ++at) {
            if (back < e.Places.size() && e.Places[back] == at)
                from.push_back(kept + back++);
            else
                from.push_back(next++);
        }
        DataList.Rearrange(places, from);
        break;
    }
    case EditKind::Up:
    case EditKind::Down:
    case EditKind::Top:
    case EditKind::Bottom: {
        // The move is known from the selection it found: each entry goes back where it came from.
        const std::vector<std::size_t> from = MoveOrder(e.Kind, e.SelBefore);
        // Passing from as the places reverses the move: the entry now at k goes to from[k], where
        // it stood before.
        std::vector<std::size_t> at(from.size());
        std::iota(at.begin(), at.end(), std::size_t(0));
        DataList.Rearrange(from, at);
        break;
    }
    case EditKind::Reorder: {
        const std::vector<std::size_t> places(e.Places.begin(), e.Places.end());
        const std::vector<std::size_t> from(e.From.begin(), e.From.end());
        // The arguments are exchanged against those of the original command, which makes this its
        // inverse.
        DataList.Rearrange(from, places);
        break;
    }
    case EditKind::Category: {
        // k advances only on entries that were selected, in the same ascending order in which
        // SetCategory recorded them.
        std::size_t k = 0;
        for (std::size_t i = 0; i < DataList.size(); ++i) {
            if (e.SelBefore[i])
                DataList.SetCategory(i, e.OldCates[e.OldCate[k++]]);
        }
        break;
    }
    case EditKind::Header:
        ApplyHeader(e.Before);
        break;
    }
    // A header command stored no selection; applying its empty SelBefore would clear the present
    // one.
    if (e.Kind != EditKind::Header) {
        SetSelection(e.SelBefore);
        SelAnchor = e.AnchorBefore;
    }
    EditFlag = SavedAt != HistoryAt;
    ++Revisions;
    return true;
}

bool ListDocument::Redo()
{
    if (!CanRedo())
        return false;
    Edit& e = *History[HistoryAt++];
    // The selection comes back first, because the functions called below act on whatever is
    // selected.
    if (e.Kind != EditKind::Header) {
        SetSelection(e.SelBefore);
        SelAnchor = e.AnchorBefore;
    }
    switch (e.Kind) {
    case EditKind::Add:
        DataList.reserve(DataList.size() + e.Entries.size());
        for (const EntryView entry : e.Entries)
            DataList.push_back(entry);
        // The list holds these entries again. The command's copy has to be empty, since the next
        // undo appends to it and would otherwise keep them twice.
        e.Entries = EntryList();
        SelList.resize(DataList.size(), false);
        break;
    // Places and Entries remain from the first removal and are not gathered anew, so they serve
    // the next undo as well.
    case EditKind::Remove: RemoveSelected(Ref()); break;
    case EditKind::Up: MoveUp(Ref()); break;
    case EditKind::Down: MoveDown(Ref()); break;
    case EditKind::Top: MoveTop(Ref()); break;
    case EditKind::Bottom: MoveBottom(Ref()); break;
    case EditKind::Reorder:
        Permute(std::vector<std::size_t>(e.Places.begin(), e.Places.end()),
                std::vector<std::size_t>(e.From.begin(), e.From.end()));
        break;
    case EditKind::Category: sortena::SetCategory(Ref(), e.Cate); break;
    case EditKind::Header: ApplyHeader(e.After); break;
    }
    EditFlag = SavedAt != HistoryAt;
    ++Revisions;
    return true;
}

// Selecting makes no command of its own, here or in Press; the next list command stores the
// selection it finds, and undoing that command brings it back.
void ListDocument::SelectAll()
{
    sortena::SelectAll(Ref());
}

void ListDocument::Press(PressButton button, bool ctrl, bool shift, std::int32_t row)
{
    PressRow(Ref(), SelAnchor, button, ctrl, shift, row);
}

}  // namespace sortena
