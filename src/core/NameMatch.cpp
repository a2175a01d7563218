/*
 * Turns a file name into a key of code points, so that names can be compared by their keys. The
 * bytes go through Decode, which accepts malformed input too, then through Canonical, which
 * decomposes the characters and sorts their combining marks. CaselessKey lowers the case between
 * these two steps.
 */
#include "core/NameMatch.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace sortena {

namespace {

struct Decomposition {
    char32_t Char;
    std::uint16_t Offset;  // into DecompositionChars
    std::uint8_t Length;
};

struct CharValue {
    char32_t Char;
    std::uint32_t Value;
};

#include "core/UnicodeTables.inc"

// Binary search, so a table must ascend by Char or rows are missed. Null means no row: callers
// then take class 0 or keep the character.
template <typename Row, std::size_t N>
const Row* Find(const Row (&table)[N], char32_t c)
{
    const Row* row = std::lower_bound(std::begin(table), std::end(table), c,
                                      [](const Row& r, char32_t key) { return r.Char < key; });
    return row != std::end(table) && row->Char == c ? row : nullptr;
}

unsigned CombiningClass(char32_t c)
{
    const CharValue* row = Find(CombiningClasses, c);
    return row ? row->Value : 0;
}

// A byte that is not part of well-formed UTF-8 gets a place of its own past Unicode's last.
constexpr char32_t StrayByte = 0x110000;

std::u32string Decode(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so they
        // get length 0.
        const int length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        bool ok = length > 0 && i + length <= s.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms and surrogates are refused, so no two byte sequences decode to the same
        // character.
        if (ok && length > 1 && ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                                 (length == 4 && (c < 0x10000 || c > 0x10FFFF))))
            ok = false;
        if (!ok) {
            // Only one byte is consumed, so the bytes after it are decoded afresh: E3 41 gives
            // 0x1100E3, then 'A'.
            out.push_back(StrayByte + b);
            ++i;
        } else {
            out.push_back(c);
            i += static_cast<std::size_t>(length);
        }
    }
    return out;
}

void Decompose(char32_t c, std::u32string& out)
{
    // Hangul syllables decompose by arithmetic rather than by table.
    constexpr char32_t SBase = 0xAC00, LBase = 0x1100, VBase = 0x1161, TBase = 0x11A7;
    constexpr char32_t VCount = 21, TCount = 28, SCount = 19 * VCount * TCount;
    if (c >= SBase && c < SBase + SCount) {
        const char32_t s = c - SBase;
        out.push_back(LBase + s / (VCount * TCount));
        out.push_back(VBase + s % (VCount * TCount) / TCount);
        // A remainder of 0 means no final consonant. U+AC01 has s = 1 and gives 1100, 1161, 11A8;
        // U+AC00 gives only the first two.
        if (s % TCount != 0)
            out.push_back(TBase + s % TCount);
        return;
    }
    // The row is appended without another lookup, so it must hold the full decomposition.
    if (const Decomposition* row = Find(Decompositions, c))
        out.append(DecompositionChars + row->Offset, row->Length);
    else
        out.push_back(c);
}

std::u32string Canonical(const std::u32string& chars)
{
    std::u32string out;
    out.reserve(chars.size());
    for (char32_t c : chars)
        Decompose(c, out);
    // Canonical order: each run of combining marks sorted, stably, by combining class.
    for (std::size_t i = 0; i < out.size();) {
        if (CombiningClass(out[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < out.size() && CombiningClass(out[end]) != 0)
            ++end;
        // Stable because marks of one class must keep their order. U+0301 (230) before U+0323
        // (220) is swapped, so both typing orders give one key.
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t a, char32_t b) { return CombiningClass(a) < CombiningClass(b); });
        i = end;
    }
    return out;
}

}  // namespace

std::u32string CanonicalKey(std::string_view utf8)
{
    return Canonical(Decode(utf8));
}

std::u32string CaselessKey(std::string_view utf8)
{
    std::u32string chars = Decode(utf8);
    for (char32_t& c : chars) {
        // One character replaces one, so mappings to several characters are not covered.
        if (const CharValue* row = Find(LowerCase, c))
            c = row->Value;
    }
    return Canonical(chars);
}

}  // namespace sortena
