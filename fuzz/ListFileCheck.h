// What every reading of any bytes must give, checked by the fuzz target and by the regression test
// over the inputs the fuzzer keeps. Returns an empty text when all holds, else what failed.
#pragma once

#include "core/ListFile.h"
#include "core/Utf8.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace sortena {

namespace fuzzcheck {

// A field read from a file never holds a line feed or a NUL, and is UTF-8.
inline bool FieldIsSound(std::string_view t)
{
    return t.find('\n') == std::string::npos && t.find('\0') == std::string::npos && IsUtf8(t);
}

// IsUtf8 over pieces of the text, each cut before a byte that starts a character and shorter than
// one 16-byte block, so that each is checked byte by byte; the whole text goes through the blocks.
// A text is UTF-8 exactly when all such pieces are, so the two ways must agree.
inline bool IsUtf8InShortPieces(std::string_view t)
{
    constexpr std::size_t maxPiece = 15;
    std::size_t start = 0;
    while (start < t.size()) {
        std::size_t end = std::min(t.size(), start + maxPiece);
        while (end > start && end < t.size() && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80)
            --end;
        // Fifteen continuation bytes in a row: no UTF-8 text holds more than three.
        if (end == start)
            return false;
        if (!IsUtf8(t.substr(start, end - start)))
            return false;
        start = end;
    }
    return true;
}

// The character that ends the name of an entry's line: the first '/', or in a line that holds none
// (a list file from Windows), the first backslash.
inline char NameStop(const EntryView& e)
{
    return e.Name.find('/') != std::string::npos || e.Path.find('/') != std::string::npos ? '/' : '\\';
}

// True when the entry's line splits back into the same three fields: no comma in the category, no
// stop character in the name, no comma in the directory before its first stop character.
inline bool LineCarries(const EntryView& e)
{
    const char stop = NameStop(e);
    if (e.Cate.find(',') != std::string::npos || e.Name.find(stop) != std::string::npos)
        return false;
    for (char c : e.Path) {
        if (c == stop)
            break;
        if (c == ',')
            return false;
    }
    return true;
}

inline TData MakeCarried(TData e)
{
    std::erase(e.Cate, ',');
    std::erase(e.Name, '/');
    const char stop = NameStop(e);
    std::erase(e.Name, stop);
    std::string path;
    bool seenStop = false;
    for (char c : e.Path) {
        seenStop = seenStop || c == stop;
        if (seenStop || c != ',')
            path.push_back(c);
    }
    e.Path = path;
    return e;
}

}  // namespace fuzzcheck

inline std::string CheckListFileInvariants(std::string_view bytes)
{
    using namespace fuzzcheck;
    if (IsUtf8(bytes) != IsUtf8InShortPieces(bytes))
        return "the UTF-8 check of the whole text and that of its short pieces disagree";
    ListFileReadResult r = ReadListFile(bytes);
    if (!r) {
        const ListFileRefusal& f = r.Refusal;
        if (f.Message.empty() || !IsUtf8(f.Message))
            return "refusal without a readable message";
        switch (f.What) {
        case ListFileRefusal::Reason::TooShort:
            if (f.Line < 0 || f.Line >= ListHeaderLines)
                return "short file with a wrong line count";
            return "";
        case ListFileRefusal::Reason::DigitsOutOfRange:
            if (f.Line != 4)
                return "digits refused on a line other than 4";
            break;
        case ListFileRefusal::Reason::NumberOutOfRange:
            if (f.Line != 5)
                return "number refused on a line other than 5";
            break;
        case ListFileRefusal::Reason::Undecodable:
            if (f.Line < 1)
                return "undecodable line not named";
            break;
        case ListFileRefusal::Reason::Missing:
        case ListFileRefusal::Reason::NotRegular:
        case ListFileRefusal::Reason::TooLarge:
        case ListFileRefusal::Reason::Unreadable:
            return "a refusal of the file itself from bytes in memory";
        }
        if (f.Message.find(std::to_string(f.Line) + " 行目") == std::string::npos)
            return "message does not name the line";
        return "";
    }

    const ListState& s = *r.State;
    if (r.FromCp932 == IsUtf8(bytes))
        return "CP932 taken for a UTF-8 file, or the reverse";
    if (!FieldIsSound(s.Header.OutDir) || !FieldIsSound(s.Header.Format.PreStr) || !FieldIsSound(s.Header.Format.PstStr))
        return "header text holds a line end, a NUL or bad UTF-8";
    if (s.Header.Format.KetaNum < 0 || s.Header.Format.KetaNum > MaxKetaNum)
        return "digits out of range accepted";
    for (const EntryView e : s.Entries) {
        if (!FieldIsSound(e.Cate) || !FieldIsSound(e.Name) || !FieldIsSound(e.Path))
            return "entry field holds a line end, a NUL or bad UTF-8";
    }

    // Saving what was read and reading it again keeps the header, the number of entries and every
    // entry that a line can carry.
    const std::string written = WriteListFile(s);
    ListFileReadResult again = ReadListFile(written);
    if (!again)
        return "the writer's bytes were refused: " + again.Refusal.Message;
    if (again.FromCp932)
        return "the writer's bytes are not UTF-8";
    if (again.State->Header != s.Header)
        return "header changed by a save and reload";
    if (again.State->Entries.size() != s.Entries.size())
        return "number of entries changed by a save and reload";
    for (std::size_t i = 0; i < s.Entries.size(); ++i) {
        if (LineCarries(s.Entries[i]) && !(again.State->Entries[i] == s.Entries[i]))
            return "entry " + std::to_string(i) + " changed by a save and reload";
    }

    // Any entries whose fields a line can carry survive exactly.
    ListState carried = s;
    for (std::size_t i = 0; i < carried.Entries.size(); ++i)
        carried.Entries.Set(i, MakeCarried(carried.Entries[i].Data()));
    ListFileReadResult back = ReadListFile(WriteListFile(carried));
    if (!back || *back.State != carried)
        return "writer and reader disagree on entries a line can carry";
    return "";
}

}  // namespace sortena
