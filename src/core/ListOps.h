// The commands on the file list, as plain functions over the window's three pieces of list state.
// Every function keeps SelList as long as DataList and SelCount equal to the number of set flags,
// and runs in time linear in the length of the list.
#pragma once

#include "core/EntryList.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// The list as the main window holds it: the entries, one flag per entry, the number of set flags.
struct ListRef {
    EntryList& DataList;
    std::vector<bool>& SelList;
    std::int32_t& SelCount;
};

// --- adding and removing

// Appends one unselected entry per path, in the order given.
void AppendPaths(ListRef list, const std::vector<std::string>& paths);

// Removes every selected entry; the others keep their order. Returns how many were removed.
std::size_t RemoveSelected(ListRef list);

// --- reordering. Each returns false, changing nothing, when nothing is selected.

// One pass from the top: a selected entry below an unselected one changes places with it, the
// flags read as they stand after the exchanges already made. A run at the top stays.
bool MoveUp(ListRef list);
// The mirror image of MoveUp, from the bottom.
bool MoveDown(ListRef list);
// Selected entries first, then the others, each group in its previous order.
bool MoveTop(ListRef list);
// Unselected entries first, then the selected ones, each group in its previous order.
bool MoveBottom(ListRef list);

// --- categories

// The codes offered by the category dialog: "AA" to "FF", first letter major.
std::array<std::string, 36> CategoryCodes();

// Sets Cate of every selected entry.
void SetCategory(ListRef list, const std::string& cate);

// False for a text that would break a list file line or a copy's file name: a comma, one of
// \ / : * ? " < > |, or a control character. Every other text, the empty one included, is valid.
bool IsValidCategory(std::string_view cate);

// --- selection with the mouse

enum class PressButton { Left, Other };

// The row under a point y pixels below the top of the view, which shows row top first; -1 when
// the point lies on no row of the list.
std::int32_t RowAt(int y, int lineHeight, std::int32_t top, std::size_t count);

// A button pressed on the list. Any other button than the left clears the selection and the
// anchor. A left press on the row: with Ctrl adds the row, else with Shift adds the rows from the
// anchor to the row (clipped to the list), else selects the row alone; then the anchor moves to
// the row. A row outside the list changes nothing.
void PressRow(ListRef list, std::int32_t& selAnchor, PressButton button, bool ctrl, bool shift, std::int32_t row);

void SelectAll(ListRef list);

// --- the keyboard's current row

enum class ListKey { Up, Down, PageUp, PageDown, Home, End };

// The current row after a key that moves it: a row, a page of `page` rows (at least one), or to
// either end, kept within the list. With no current row (below 0, or past the end of a shortened
// list) every key goes to the first row, End to the last. -1 for an empty list.
std::int32_t KeyRow(ListKey key, std::int32_t current, std::size_t count, int page);

// Space on the current row: flips its flag, and the anchor moves there. A row outside the list
// changes nothing.
void ToggleRow(ListRef list, std::int32_t& selAnchor, std::int32_t row);

// A row's place within its group, the selected or the unselected entries. The reorderings keep the
// order within each group, so the place found before one of them names the same entry after it.
struct GroupPlace {
    bool Selected = false;
    std::size_t Index = 0;  // how many of the group stand above it
    bool Valid = false;     // false for a row outside the list
};
GroupPlace PlaceInGroup(const std::vector<bool>& flags, std::int32_t row);
// The row at that place now; -1 for an invalid place.
std::int32_t RowAtPlace(const std::vector<bool>& flags, GroupPlace place);

// The first row to show so that rows first to last come into a view of `page` whole rows that now
// starts at row top: unchanged when they are all in view; else the least move that shows them
// all, or the first row at the top when they do not fit.
std::int32_t ScrollToShow(std::int32_t top, int page, std::int32_t first, std::int32_t last);

// A press-drag over rows: the selection the press left (base) with the rows from the pressed row
// to row added, as Shift+click adds them; a drag back takes off the rows it leaves.
void DragRange(ListRef list, const std::vector<bool>& base, std::int32_t pressed, std::int32_t row);

// --- automatic scrolling while the left button is held

enum class ScrollDirection { None, Up, Down };

struct ScrollStep {
    ScrollDirection Direction = ScrollDirection::None;
    std::int32_t Top = 0;  // the new first row in view when Direction is not None
};

// Whether a pointer movement to y (pixels below the top of a view height pixels high) scrolls the
// list. The view starts at row top and holds `page` whole rows of the count; now is a reading of
// the clock and lastUp/lastDown the readings at the last step each way. A step is one row, kept
// within 0 and count - page; the caller records now for its direction.
ScrollStep AutoScrollStep(int y, int height, std::int32_t top, std::size_t count, int page, std::int64_t now,
                          std::int64_t lastUp, std::int64_t lastDown);
// The rows one tick of the auto-scroll timer moves while the pointer is held at y beyond the edge
// of a view height pixels high: one near it, more the farther out, at most a page; 0 inside.
int AutoScrollRows(int y, int height, int lineHeight, int page);

}  // namespace sortena
