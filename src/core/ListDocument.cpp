/*
 * Carries out the document's operations by handing the list, its flags and their count to the list
 * functions through Ref(), and then updating EditFlag from what they report. Both ways of opening
 * read a complete ListState first and pass it to Take, while new and opened lists alike go through
 * SetEntries, which keeps the flags in step with the entries. For a sort by an order worked out
 * elsewhere, SortPlaces gives the places and Reorder applies the result.
 */
#include "core/ListDocument.h"

#include <algorithm>
#include <map>
#include <utility>

namespace sortena {

std::optional<ListFileRefusal> ListDocument::Open(const std::string& path)
{
    ListFileReadResult read = OpenListFile(path);
    if (!read)
        return read.Refusal;
    // Reached only with a complete state, so a refused file leaves the current document untouched.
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
}

std::string ListDocument::Save(const std::string& path)
{
    const ListHeader header{OutDir, Format, FailIfExists};
    std::string failure = SaveListFile(path, header, DataList);
    // After a failed save the document keeps its old file name and stays marked as edited.
    if (failure.empty()) {
        ListFileName = path;
        EditFlag = false;
    }
    return failure;
}

void ListDocument::New()
{
    SetEntries({});
    NamingFormat fresh;
    fresh.PerCategory = Format.PerCategory;
    Format = fresh;
    ListFileName.clear();
    EditFlag = false;
}

void ListDocument::NewUnder(const std::string& path)
{
    SetEntries({});
    ListFileName = path;
    EditFlag = true;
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
    request.Selection = selectedOnly ? &SelList : nullptr;
    request.Probe = probe;
    return request;
}

std::size_t ListDocument::CountOrderBreaks(bool selectedOnly) const
{
    const ListNumbering numbering(Format, DataList);
    std::size_t count = 0;
    std::optional<std::int64_t> first;
    std::map<std::string_view, std::int64_t> categoryFirst;  // with PerCategory, each one's first
    for (std::size_t i = 0; i < DataList.size(); ++i) {
        if (selectedOnly && !(i < SelList.size() && SelList[i]))
            continue;
        const std::int64_t number = numbering.Number(i);
        if (!first)
            first = number;
        // emplace leaves an existing key alone, so it yields the category's first counted number.
        // With categories A, B, A numbered 1, 1, 2, the third entry is measured against A's 1. The
        // string_view keys stay valid because the list does not change during the loop.
        const std::int64_t reference = Format.PerCategory ? categoryFirst.emplace(DataList[i].Cate, number).first->second : *first;
        count += BreaksOrder(number, reference, Format.KetaNum) ? 1 : 0;
    }
    return count;
}

void ListDocument::Add(const std::vector<std::string>& paths)
{
    AppendPaths(Ref(), paths);
    EditFlag = EditFlag || !paths.empty();
}

void ListDocument::SetEntries(EntryList entries)
{
    DataList = std::move(entries);
    // Sized after the move, so that there is one flag for each new entry.
    SelList.assign(DataList.size(), false);
    SelCount = 0;
}

std::size_t ListDocument::Remove()
{
    // The command runs before the || below, which would skip it once EditFlag is set; the || also
    // keeps an earlier edit marked when nothing is removed.
    const std::size_t removed = RemoveSelected(Ref());
    EditFlag = EditFlag || removed > 0;
    return removed;
}

bool ListDocument::Up()
{
    const bool moved = MoveUp(Ref());
    EditFlag = EditFlag || moved;
    return moved;
}

bool ListDocument::Down()
{
    const bool moved = MoveDown(Ref());
    EditFlag = EditFlag || moved;
    return moved;
}

bool ListDocument::Top()
{
    const bool moved = MoveTop(Ref());
    EditFlag = EditFlag || moved;
    return moved;
}

bool ListDocument::Bottom()
{
    const bool moved = MoveBottom(Ref());
    EditFlag = EditFlag || moved;
    return moved;
}

bool ListDocument::SetCategory(const std::string& cate)
{
    if (SelCount == 0)
        return false;
    // Qualified because the member of the same name hides the free function.
    sortena::SetCategory(Ref(), cate);
    EditFlag = true;
    return true;
}

bool ListDocument::Sort(const std::function<bool(std::size_t, std::size_t)>& less)
{
    const bool moved = SortEntries(Ref(), less);
    EditFlag = EditFlag || moved;
    return moved;
}

std::vector<std::size_t> ListDocument::SortPlaces() const
{
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < DataList.size(); ++i) {
        if (SelCount == 0 || (i < SelList.size() && SelList[i]))
            places.push_back(i);
    }
    return places;
}

bool ListDocument::Reorder(const std::vector<std::size_t>& newOrder)
{
    // The sorted copy gives the places to fill. For newOrder {5, 2, 3} they are {2, 3, 5}: place 2
    // takes entry 5, place 3 takes entry 2 and place 5 takes entry 3. An order already ascending,
    // or empty, equals its copy and moves nothing.
    std::vector<std::size_t> places = newOrder;
    std::sort(places.begin(), places.end());
    if (places == newOrder)
        return false;
    // Sorting has put duplicates side by side and the largest place last. This must pass before
    // newOrder is used as an index below.
    if (std::adjacent_find(places.begin(), places.end()) != places.end() ||
        (!places.empty() && places.back() >= DataList.size()))
        return false;
    // The flags are all read before one is written, since the same places are both source and
    // target. They are only permuted, so SelCount stays right.
    std::vector<bool> flags;
    flags.reserve(newOrder.size());
    for (std::size_t from : newOrder)
        flags.push_back(SelList[from]);
    DataList.Rearrange(places, newOrder);
    for (std::size_t k = 0; k < places.size(); ++k)
        SelList[places[k]] = flags[k];
    EditFlag = true;
    return true;
}

bool ListDocument::Reverse()
{
    const bool moved = ReverseEntries(Ref());
    EditFlag = EditFlag || moved;
    return moved;
}

void ListDocument::SelectAll()
{
    sortena::SelectAll(Ref());
}

void ListDocument::Press(PressButton button, bool ctrl, bool shift, std::int32_t row)
{
    // The anchor is passed separately, as Ref() holds only the list, the flags and their count.
    PressRow(Ref(), SelAnchor, button, ctrl, shift, row);
}

}  // namespace sortena
