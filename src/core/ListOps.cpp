/*
 * Edits, reorders and selects rows of a file list whose entries and selection flags sit in two
 * parallel containers, with a running count of the set flags beside them. Whatever adds, moves or
 * removes an entry does the same to its flag, so a row number means the same file in both. The
 * reorderings leave the count alone, since they move flags without setting or clearing any. The
 * mouse, keyboard and scrolling functions mostly compute a row from plain numbers; the anchor, the
 * scroll position and the clock readings belong to the caller.
 */
#include "core/ListOps.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

namespace sortena {

namespace {

void Exchange(ListRef list, std::size_t i, std::size_t j)
{
    list.DataList.Swap(i, j);
    // Indexing a vector<bool> yields a temporary proxy, not a bool&, so the static member swap is
    // used to exchange the two bits.
    std::vector<bool>::swap(list.SelList[i], list.SelList[j]);
}

// Rebuilds the list with the entries whose flag equals `first` ahead of the others, both groups
// in their previous order.
void PartitionBy(ListRef list, bool first)
{
    const std::size_t n = list.DataList.size();
    const std::size_t kept = list.DataList.PartitionBy(list.SelList, first);
    // The flags are now two solid runs and are written afresh from the size of the leading group:
    // 0 1 0 1 with first true gives kept = 2 and then 1 1 0 0. This must follow the partition of
    // the entries, which reads the old flags.
    list.SelList.assign(n, !first);
    std::fill_n(list.SelList.begin(), kept, first);
}

}  // namespace

void AppendPaths(ListRef list, const std::vector<std::string>& paths)
{
    list.DataList.reserve(list.DataList.size() + paths.size());
    list.SelList.reserve(list.SelList.size() + paths.size());
    for (const std::string& path : paths) {
        list.DataList.AppendPath(path);
        // The new flag is clear, so SelCount stays right untouched.
        list.SelList.push_back(false);
    }
}

std::size_t RemoveSelected(ListRef list)
{
    // One compacting pass: the same result as removing the flagged entries one by one from the
    // end, without moving the tail once per removed entry.
    const std::size_t removed = list.DataList.RemoveFlagged(list.SelList);
    // Only unselected entries are left, so a run of false at the new length is exact. It must come
    // after RemoveFlagged, which reads the flags by the old rows.
    list.SelList.assign(list.DataList.size(), false);
    list.SelCount -= static_cast<std::int32_t>(removed);
    return removed;
}

bool MoveUp(ListRef list)
{
    if (list.SelCount == 0)
        return false;
    const std::size_t n = list.DataList.size();
    // Going downwards moves a whole block by one row: flags 0 1 1 become 1 0 1 at i = 1 and 1 1 0
    // at i = 2. Going upwards, only the block's first entry would move.
    for (std::size_t i = 1; i < n; ++i) {
        if (list.SelList[i] && !list.SelList[i - 1])
            Exchange(list, i - 1, i);
    }
    // Also true when the selected entries already stood at the top and nothing moved.
    return true;
}

bool MoveDown(ListRef list)
{
    if (list.SelCount == 0)
        return false;
    const std::size_t n = list.DataList.size();
    // The test sees i before the decrement, so a list of no or one entry never enters the loop,
    // and the unsigned counter cannot wrap inside it.
    for (std::size_t i = n; i-- > 1;) {
        // i - 1 runs from n - 2 down to 0.
        if (list.SelList[i - 1] && !list.SelList[i])
            Exchange(list, i - 1, i);
    }
    return true;
}

bool MoveTop(ListRef list)
{
    if (list.SelCount == 0)
        return false;
    PartitionBy(list, true);
    return true;
}

bool MoveBottom(ListRef list)
{
    if (list.SelCount == 0)
        return false;
    PartitionBy(list, false);
    return true;
}

std::array<std::string, 36> CategoryCodes()
{
    std::array<std::string, 36> codes;
    // Six first letters times six second letters fill the array exactly, so a change to either
    // range needs a new array length too. BC lands at 1 * 6 + 2 = 8.
    std::size_t k = 0;
    for (char first = 'A'; first <= 'F'; ++first) {
        for (char second = 'A'; second <= 'F'; ++second)
            codes[k++] = std::string{first, second};
    }
    return codes;
}

void SetCategory(ListRef list, const std::string& cate)
{
    const std::size_t n = list.DataList.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (list.SelList[i])
            list.DataList.SetCategory(i, cate);
    }
}

bool IsValidCategory(std::string_view cate)
{
    // Byte by byte: the multibyte characters of UTF-8 hold no ASCII bytes.
    constexpr std::string_view forbidden = ",\\/:*?\"<>|";
    for (const char ch : cate) {
        // Where char is signed, a byte of a multibyte character is negative and would pass for a
        // control character in the test below.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || forbidden.find(ch) != std::string_view::npos)
            return false;
    }
    return true;
}

std::int32_t RowAt(int y, int lineHeight, std::int32_t top, std::size_t count)
{
    // A negative y has to be refused before the division, which rounds towards zero: -3 / 20 is 0
    // and would hit the top row. With top 10 and lines of 20 pixels, y = 45 gives row 12.
    if (y < 0 || lineHeight <= 0 || top < 0)
        return -1;
    const auto row = static_cast<std::size_t>(top) + static_cast<std::size_t>(y / lineHeight);
    return row < count ? static_cast<std::int32_t>(row) : -1;
}

void PressRow(ListRef list, std::int32_t& selAnchor, PressButton button, bool ctrl, bool shift, std::int32_t row)
{
    std::vector<bool>& flags = list.SelList;
    const auto n = static_cast<std::int64_t>(flags.size());
    if (button != PressButton::Left) {
        flags.assign(flags.size(), false);
        list.SelCount = 0;
        selAnchor = -1;
        return;
    }
    if (row < 0 || row >= n)
        return;
    const auto r = static_cast<std::size_t>(row);
    if (ctrl) {
        // Ctrl only adds: a row already selected stays so, and is not counted twice.
        if (!flags[r]) {
            flags[r] = true;
            ++list.SelCount;
        }
    } else if (shift) {
        // Clipping lets a missing or outdated anchor serve: anchor -1 and row 3 select rows 0 to
        // 3; anchor 9 and row 2 in a list of five select rows 2 to 4. Flags outside the range are
        // kept.
        const std::int64_t lo = std::max<std::int64_t>(0, std::min<std::int64_t>(selAnchor, row));
        const std::int64_t hi = std::min<std::int64_t>(n - 1, std::max<std::int64_t>(selAnchor, row));
        for (std::int64_t k = lo; k <= hi; ++k) {
            if (!flags[static_cast<std::size_t>(k)]) {
                flags[static_cast<std::size_t>(k)] = true;
                ++list.SelCount;
            }
        }
    } else {
        flags.assign(flags.size(), false);
        flags[r] = true;
        list.SelCount = 1;
    }
    selAnchor = row;
}

void SelectAll(ListRef list)
{
    list.SelCount = static_cast<std::int32_t>(list.DataList.size());
    list.SelList.assign(list.DataList.size(), true);
}

std::int32_t KeyRow(ListKey key, std::int32_t current, std::size_t count, int page)
{
    if (count == 0)
        return -1;
    const auto last = static_cast<std::int64_t>(count) - 1;
    if (key == ListKey::End)
        return static_cast<std::int32_t>(last);
    if (current < 0 || current > last)
        return 0;
    // A page of zero or less still moves one row. PageUp from row 3 with a page of 10 gives -7,
    // which the clamp at the end turns into 0.
    const std::int64_t step = std::max(1, page);
    std::int64_t row = current;
    switch (key) {
    case ListKey::Up: row = current - 1; break;
    case ListKey::Down: row = current + 1; break;
    case ListKey::PageUp: row = current - step; break;
    case ListKey::PageDown: row = current + step; break;
    case ListKey::Home: row = 0; break;
    case ListKey::End: break;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, last));
}

void ToggleRow(ListRef list, std::int32_t& selAnchor, std::int32_t row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= list.SelList.size())
        return;
    const auto r = static_cast<std::size_t>(row);
    list.SelList[r] = !list.SelList[r];
    // Reads the flag after the flip: set means one more, clear one less.
    list.SelCount += list.SelList[r] ? 1 : -1;
    selAnchor = row;
}

GroupPlace PlaceInGroup(const std::vector<bool>& flags, std::int32_t row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= flags.size())
        return {};
    const auto r = static_cast<std::size_t>(row);
    const bool selected = flags[r];
    // For flags 0 1 1 0 1, row 4 has two selected rows above it, so its place is selected, index
    // 2. After MoveTop the flags are 1 1 1 0 0 and RowAtPlace finds that entry at row 2.
    const auto above = std::count(flags.begin(), flags.begin() + static_cast<std::ptrdiff_t>(r), selected);
    return {selected, static_cast<std::size_t>(above), true};
}

std::int32_t RowAtPlace(const std::vector<bool>& flags, GroupPlace place)
{
    if (!place.Valid)
        return -1;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] != place.Selected)
            continue;
        if (seen == place.Index)
            return static_cast<std::int32_t>(i);
        ++seen;
    }
    // The group now has no entry at that index, as can happen after a removal.
    return -1;
}

std::int32_t ScrollToShow(std::int32_t top, int page, std::int32_t first, std::int32_t last)
{
    if (first < 0 || last < first)
        return top;
    const std::int64_t rows = std::max(1, page);
    // With top 10 and a page of 5, rows 14 to 16 give min(14, 12) = 12, which puts row 16 last in
    // view. Rows 12 to 17 are too many, and min(12, 13) keeps the first one at the top.
    std::int64_t target = top;
    if (first < top)
        target = first;
    else if (last >= top + rows)
        target = std::min<std::int64_t>(first, last + 1 - rows);
    return static_cast<std::int32_t>(std::max<std::int64_t>(target, 0));
}

ScrollStep AutoScrollStep(int y, int height, std::int32_t top, std::size_t count, int page, std::int64_t now,
                          std::int64_t lastUp, std::int64_t lastDown)
{
    // The pointer must be this many pixels beyond an edge, so that a drag along it does not scroll.
    constexpr int Margin = 5;
    const auto n = static_cast<std::int64_t>(count);
    const std::int64_t maxTop = std::max<std::int64_t>(0, n - std::max(1, page));
    auto kept = [maxTop](std::int64_t row) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, maxTop)); };
    if (y < -Margin && top > 0) {
        // The clock must have advanced since the last step this way, so several movements within
        // one reading scroll a single row.
        if (now - lastUp >= 1)
            return {ScrollDirection::Up, kept(std::int64_t{top} - 1)};
    } else if (static_cast<std::int64_t>(y) > static_cast<std::int64_t>(height) + Margin && top < n) {
        if (now - lastDown >= 1)
            return {ScrollDirection::Down, kept(std::int64_t{top} + 1)};
    }
    return {};
}

int AutoScrollRows(int y, int height, int lineHeight, int page)
{
    constexpr int Margin = 5;  // as for a step of the pointer's movement
    // The distance counts from the margin, not the edge: with height 300, y = 350 and lines of 20
    // pixels, beyond is 45 and the result 1 + 45 / 20 = 3 rows.
    const int beyond = y < -Margin ? -Margin - y : (y > height + Margin ? y - height - Margin : 0);
    if (beyond == 0)
        return 0;
    return std::clamp(1 + beyond / std::max(1, lineHeight), 1, std::max(1, page));
}

void DragRange(ListRef list, const std::vector<bool>& base, std::int32_t pressed, std::int32_t row)
{
    const auto n = static_cast<std::int64_t>(list.SelList.size());
    if (base.size() != list.SelList.size() || pressed < 0 || pressed >= n || row < 0 || row >= n)
        return;
    // Each call starts again from base, which is what gives rows the drag has left their former
    // flags back. The size check above refuses a base taken from a list of another length.
    list.SelList = base;
    const auto lo = static_cast<std::size_t>(std::min(pressed, row));
    const auto hi = static_cast<std::size_t>(std::max(pressed, row));
    std::fill(list.SelList.begin() + static_cast<std::ptrdiff_t>(lo), list.SelList.begin() + static_cast<std::ptrdiff_t>(hi) + 1, true);
    // Counted afresh because the range may cover rows that base had already selected.
    list.SelCount = static_cast<std::int32_t>(std::count(list.SelList.begin(), list.SelList.end(), true));
}

}  // namespace sortena
