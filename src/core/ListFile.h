// The list file: one whole working set as plain text. Six header lines (output directory, prefix,
// suffix, number of digits, initial number, overwrite guard as 1 or 0), then one
// "category,name,directory" line per entry. Lines end with CR LF when written; the reader takes
// CR LF or LF. Files are written in UTF-8; a file that is not valid UTF-8 is read as CP932, the
// encoding of list files made on Japanese Windows.
//
// These functions only turn bytes into state and back; reading and writing the file itself is the
// caller's business, so that a save can go through a temporary file and a rename.
#pragma once

#include "TData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// The six header values. The defaults are those of a new list.
struct ListHeader {
    std::string OutDir;
    std::string PreStr;
    std::string PstStr = "_";
    std::int32_t KetaNum = 3;
    std::int32_t InitNum = 1;
    bool FailIfExists = true;

    bool operator==(const ListHeader&) const = default;
};

// Everything a list file holds.
struct ListState {
    ListHeader Header;
    std::vector<TData> Entries;

    bool operator==(const ListState&) const = default;
};

inline constexpr int ListHeaderLines = 6;
// A wider number than 19 digits has no meaning: no 64-bit value needs more.
inline constexpr std::int32_t MaxKetaNum = 19;

// Why some bytes were not taken as a list file.
struct ListFileRefusal {
    enum class Reason {
        TooShort,          // fewer than the six header lines
        DigitsOutOfRange,  // fourth line outside 0 to MaxKetaNum
        NumberOutOfRange,  // fifth or sixth line outside the 32-bit range
        Undecodable,       // neither UTF-8 nor CP932
    };
    Reason What = Reason::TooShort;
    int Line = 0;         // counted from 1: the line at fault, or the number of lines for TooShort
    std::string Message;  // for the user, in Japanese; names the line
};

struct ListFileReadResult {
    std::optional<ListState> State;  // set when the bytes were a list file
    ListFileRefusal Refusal;         // why not, when State is empty
    bool FromCp932 = false;          // the bytes were CP932 and have been converted to UTF-8

    explicit operator bool() const { return State.has_value(); }
};

// The file's bytes: every line whole and ended by CR LF.
std::string WriteListFile(const ListHeader& header, const std::vector<TData>& entries);
inline std::string WriteListFile(const ListState& state)
{
    return WriteListFile(state.Header, state.Entries);
}

// Reads the bytes of a list file. Only a line end is taken off a line; empty lines among the
// entries are passed over; a NUL byte ends the text of its line.
ListFileReadResult ReadListFile(std::string_view bytes);

// Splits one entry line, its line end already taken off. The category ends at the first comma.
// A file name never holds a path separator, so the name ends at the last comma that comes before
// the first separator after the category; the directory is the rest. A line without such a comma
// keeps the old reading: with one comma, the category and the rest as the name, and the whole line
// as the directory; with no comma, the whole line in all three fields.
TData SplitEntryLine(std::string_view line);

}  // namespace sortena
