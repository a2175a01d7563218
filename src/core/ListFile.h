// The list file: one whole working set as plain text. Six header lines (output directory, prefix,
// suffix, number of digits, initial number, overwrite guard as 1 or 0), then one
// "category,name,directory" line per entry. Lines end with CR LF when written; the reader takes
// CR LF or LF. Files are written in UTF-8; a file that is not valid UTF-8 is read as CP932, the
// encoding of list files made on Japanese Windows.
//
// ReadListFile and WriteListFile turn bytes into state and back; OpenListFile and SaveListFile are
// the one way the window and sortena-copy read and write the file itself.
#pragma once

#include "core/EntryList.h"
#include "core/Naming.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// The six header values. The defaults are those of a new list.
struct ListHeader {
    std::string OutDir;
    NamingFormat Format;  // lines 2 to 5
    bool FailIfExists = true;

    bool operator==(const ListHeader&) const = default;
};

// Everything a list file holds.
struct ListState {
    ListHeader Header;
    EntryList Entries;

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
        NumberOutOfRange,  // fifth line outside the 32-bit range
        Undecodable,       // neither UTF-8 nor CP932
        Missing,           // no file of that name
        NotRegular,        // a folder, a FIFO, a device ...
        TooLarge,          // larger than MaxListFileBytes
        Unreadable,        // the system refused to read it; Error says why
    };
    Reason What = Reason::TooShort;
    int Line = 0;         // counted from 1: the line at fault, or the number of lines for TooShort
    int Error = 0;        // with Missing and Unreadable: the errno
    std::string Message;  // for the user, in their language; names the line or the reason
};

// The largest file taken as a list file: a million entries take some 100 MB.
inline constexpr std::uint64_t MaxListFileBytes = std::uint64_t(1) << 30;

struct ListFileReadResult {
    std::optional<ListState> State;  // set when the bytes were a list file
    ListFileRefusal Refusal;         // why not, when State is empty
    bool FromCp932 = false;          // the bytes were CP932 and have been converted to UTF-8

    explicit operator bool() const { return State.has_value(); }
};

// The file's bytes: every line whole and ended by CR LF.
std::string WriteListFile(const ListHeader& header, const EntryList& entries);
inline std::string WriteListFile(const ListState& state)
{
    return WriteListFile(state.Header, state.Entries);
}

// Reads the bytes of a list file. A UTF-8 byte-order mark at the start is taken off, and only a line
// end off a line; empty lines among the entries are passed over; a NUL byte ends the text of its line.
//
// An entry line's category ends at the first comma. A file name never holds a '/', so the name ends
// at the last comma that comes before the first '/' after the category (in a line without '/', as
// list files from Windows are, the first '\\'); the directory is the rest. A line without such a
// comma keeps the old reading: with one comma, the category and the rest as the name, and the whole
// line as the directory; with no comma, the whole line in all three fields.
ListFileReadResult ReadListFile(std::string_view bytes);

// Reads the list file at the path: only a regular file of at most MaxListFileBytes.
ListFileReadResult OpenListFile(const std::string& path);

// Writes the list file in one step (a symbolic link is followed to the file it names). Empty when
// saved; otherwise why not, in the user's language, and the file is as it was.
std::string SaveListFile(const std::string& path, const ListHeader& header, const EntryList& entries);

}  // namespace sortena
