// The naming rule of the numbered copy: every entry of a run gets the name
// prefix + category + number + suffix + file name, in the output directory, where the number is the
// initial number plus the entry's index in the list (whether that entry is copied or not), or, with
// the counter per category, plus its place among the list's entries of its category.
#pragma once

#include "core/EntryList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// Prefix, suffix, digit count and initial number of the names, with the defaults of a new list:
// the one place these four live (the window, the list file and sortena-copy all hold this value).
struct NamingFormat {
    std::string PreStr;           // the prefix
    std::string PstStr = "_";     // the suffix
    std::int32_t KetaNum = 3;     // the digit count ("keta")
    std::int32_t InitNum = 1;     // the initial number
    // Each category counts from InitNum on its own (AA001, AA002, BA001 ...). A program option
    // kept in the settings, never in the list file, whose header other programs read.
    bool PerCategory = false;

    bool operator==(const NamingFormat&) const = default;
};

// A file name cannot be longer than this, so a wider number could only make a name the file
// system refuses; the width is capped here so that no text grows without bound.
inline constexpr std::int32_t MaxNumberWidth = 255;

// The number of the entry at this index. In 64 bits: an initial number near the top of the 32-bit
// range goes on counting instead of wrapping.
std::int64_t EntryNumber(std::int32_t initNum, std::size_t index);

// The numbers of a list's entries under a format, counted over the whole list (an entry's number
// does not depend on which entries a run copies). Holds one count per entry with PerCategory only.
class ListNumbering {
public:
    ListNumbering() = default;
    ListNumbering(const NamingFormat& format, const EntryList& list);
    // The number of the entry at this list index.
    std::int64_t Number(std::size_t index) const
    {
        return EntryNumber(initNum_, places_.empty() ? index : places_[index]);
    }
    // How many numbers the list takes from InitNum on: its length, or with PerCategory the length
    // of its longest category. What the order of the names is checked against.
    std::size_t Span() const { return span_; }

private:
    std::int32_t initNum_ = 1;
    std::vector<std::size_t> places_;  // with PerCategory, each entry's place in its category
    std::size_t span_ = 0;
};

// The number as "%0*d" writes it: zero-padded to at least digits characters, a minus sign first and
// counted in the width, a longer number written in full; a digit count of 0 or less pads nothing.
std::string NumberText(std::int64_t number, std::int32_t digits);

// --- numbers that break the order of the names
// Names sort by their characters: the copies keep the list's order only while every number text
// is as wide as the first one's and none is negative ("100" sorts before "98"; "-01" before "-05").

// The width of the number text: the digit count, or more for a number that outgrows it.
std::size_t NumberWidth(std::int64_t number, std::int32_t digits);
// True when the copy numbered number breaks the order of a run whose first copy is numbered first.
bool BreaksOrder(std::int64_t number, std::int64_t first, std::int32_t digits);
// Why, for the entry's status: "並び順が崩れます: 番号 100 は 2 桁に収まりません" ...
std::string BreaksOrderText(std::int64_t number, std::int64_t first, std::int32_t digits);
// For the format dialog: what a run of count entries would break, or empty when it keeps the order.
// With PerCategory, count is the longest category's (ListNumbering::Span). When the numbers need
// more digits than maxDigits, the dialog's widest choice, it asks for a smaller start instead.
std::string OrderWarningText(const NamingFormat& format, std::size_t count, std::int32_t maxDigits = MaxNumberWidth);

// prefix + category + number text + suffix + file name: the copy's name without the directory.
std::string TargetName(const NamingFormat& format, const EntryView& entry, std::string_view numberText);

// The platform's path separator.
inline constexpr char PlatformSeparator = '/';

// The output directory text with the separator appended when it does not end in '/' (an empty
// text included). A backslash at the end is the last character of a folder's name.
std::string OutputDirectory(std::string_view outDirText, char separator = PlatformSeparator);

// True when the name can stand as one file name inside the output directory: it holds no '/' and
// no NUL byte, and is neither "." nor "..". A backslash is an ordinary character of a name here.
bool IsAllowedFileName(std::string_view name);

}  // namespace sortena
