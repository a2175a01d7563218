#include "core/ListFile.h"

#include "core/CRuntime.h"
#include "core/Encoding.h"
#include "core/ErrorText.h"
#include "platform/System.h"

#include <charconv>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SORTENA_UTF8_SSSE3 1
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sortena {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

void AppendNumber(std::string& out, std::int64_t value)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;  // 24 bytes always hold a 64-bit number
    out.append(buf, end);
}

#if SORTENA_UTF8_SSSE3
// The reader's own UTF-8 check, the same rule as IsValidUtf8 but fast enough that loading a large
// list stays close to the speed of reading its bytes: sixteen bytes at a time with table lookups.
// Each byte and the one before it are classified by three tables (the earlier byte's high and low
// nibble, this byte's high nibble); a bit that all three share names an error of that pair. Third
// and fourth bytes of a sequence are then required to be continuation bytes, and a sequence may not
// be cut off at the end.
enum : std::uint8_t {
    TooShort = 1 << 0,      // a lead byte not followed by a continuation byte
    TooLong = 1 << 1,       // ASCII followed by a continuation byte
    Overlong3 = 1 << 2,     // E0 80..9F
    TooLarge = 1 << 3,      // F4 90..BF, F5..FF 90..BF
    Surrogate = 1 << 4,     // ED A0..BF
    Overlong2 = 1 << 5,     // C0, C1
    TooLarge1000 = 1 << 6,  // F5..FF 80..8F
    Overlong4 = 1 << 6,     // F0 80..8F
    TwoConts = 1 << 7,      // two continuation bytes in a row
    Carry = TooShort | TooLong | TwoConts,
};

struct Utf8Blocks {
    __m128i Error;
    __m128i Prev;
    __m128i PrevIncomplete;
};

__attribute__((target("ssse3"))) inline void CheckUtf8Block(Utf8Blocks& st, __m128i block)
{
    if (_mm_movemask_epi8(block) == 0) {
        // All ASCII: only a sequence cut off at the end of the block before can be wrong.
        st.Error = _mm_or_si128(st.Error, st.PrevIncomplete);
    } else {
        const __m128i byte1High = _mm_setr_epi8(
            TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,    // 0_______
            char(TwoConts), char(TwoConts), char(TwoConts), char(TwoConts),            // 10______
            TooShort | Overlong2,                                                      // 1100____
            TooShort,                                                                  // 1101____
            TooShort | Overlong3 | Surrogate,                                          // 1110____
            TooShort | TooLarge | TooLarge1000 | Overlong4);                          // 1111____
        const __m128i byte1Low = _mm_setr_epi8(
            char(Carry | Overlong3 | Overlong2 | Overlong4),  // ____0000
            char(Carry | Overlong2),                          // ____0001
            char(Carry), char(Carry),                         // ____001_
            char(Carry | TooLarge),                           // ____0100
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000 | Surrogate),  // ____1101
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000));
        const __m128i byte2High = _mm_setr_epi8(
            TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,  // 0_______
            char(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4),      // 1000____
            char(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge),                      // 1001____
            char(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge),                      // 1010____
            char(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge),                      // 1011____
            TooShort, TooShort, TooShort, TooShort);                                          // 11______
        const __m128i nibble = _mm_set1_epi8(0x0F);
        const __m128i prev1 = _mm_alignr_epi8(block, st.Prev, 15);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(byte1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                          _mm_shuffle_epi8(byte1Low, _mm_and_si128(prev1, nibble))),
            _mm_shuffle_epi8(byte2High, _mm_and_si128(_mm_srli_epi16(block, 4), nibble)));
        // The high bit is set where the byte two back starts a three- or four-byte sequence, or the
        // byte three back a four-byte one: a continuation byte must stand here, and TwoConts marks
        // exactly the continuation bytes that follow another.
        const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(block, st.Prev, 14), _mm_set1_epi8(char(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(block, st.Prev, 13), _mm_set1_epi8(char(0xF0 - 0x80)));
        const __m128i must23 = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
        st.Error = _mm_or_si128(st.Error, _mm_xor_si128(must23, special));
    }
    // Bytes that may end a block: anything but a lead byte still waiting for its continuation.
    const __m128i maxEnd = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, char(0xEF),
                                         char(0xDF), char(0xBF));
    st.PrevIncomplete = _mm_subs_epu8(block, maxEnd);
    st.Prev = block;
}

__attribute__((target("ssse3"))) bool IsUtf8Ssse3(std::string_view text)
{
    Utf8Blocks st{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16)
        CheckUtf8Block(st, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)));
    // The last block always ends in at least one NUL of padding, on which a sequence cut off by the
    // end of the text fails.
    alignas(16) char tail[16] = {};
    if (text.size() > i)
        std::memcpy(tail, text.data() + i, text.size() - i);
    CheckUtf8Block(st, _mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(st.Error, _mm_setzero_si128())) == 0xFFFF;
}
#endif

bool IsUtf8(std::string_view text)
{
#if SORTENA_UTF8_SSSE3
    static const bool hasSsse3 = __builtin_cpu_supports("ssse3");
    if (hasSsse3)
        return IsUtf8Ssse3(text);
#endif
    return IsValidUtf8(text);
}

std::size_t CountLineFeeds(std::string_view text)
{
    std::size_t n = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Per-byte counters, summed up before any of them can pass 255.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= text.size()) {
        __m128i counts = zero;
        for (int k = 0; k < 255 && i + 16 <= text.size(); ++k, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(block, lf));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < text.size(); ++i)
        n += text[i] == '\n';
    return n;
}

// Hands out the lines of a text one by one, each without its line end (LF, or CR LF). A last line
// without a line end is a line; the empty piece after a final line end is not.
class LineReader {
public:
    LineReader(std::string_view text, bool mayHoldNul) : Text(text), MayHoldNul(mayHoldNul) {}

    bool Next(std::string_view& line)
    {
        if (Pos >= Text.size())
            return false;
        const char* begin = Text.data() + Pos;
        const std::size_t left = Text.size() - Pos;
        const void* lf = std::memchr(begin, '\n', left);
        std::size_t len;
        if (lf) {
            len = static_cast<const char*>(lf) - begin;
            Pos += len + 1;
            if (len > 0 && begin[len - 1] == '\r')
                --len;
        } else {
            len = left;
            Pos = Text.size();
        }
        if (MayHoldNul) {
            if (const void* nul = std::memchr(begin, '\0', len))
                len = static_cast<const char*>(nul) - begin;
        }
        line = std::string_view(begin, len);
        ++Number;
        return true;
    }

    std::string_view Rest() const { return Text.substr(Pos); }
    int LineNumber() const { return Number; }

private:
    std::string_view Text;
    bool MayHoldNul;
    std::size_t Pos = 0;
    int Number = 0;
};

// A value for a message: short enough to read, cut at a whole UTF-8 character.
std::string Quote(std::string_view value)
{
    constexpr std::size_t maxBytes = 40;
    std::string out = "「";
    if (value.size() <= maxBytes) {
        out.append(value);
    } else {
        std::size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(value.substr(0, cut));
        out.append("…");
    }
    out.append("」");
    return out;
}

ListFileReadResult Refuse(ListFileRefusal::Reason reason, int line, std::string message)
{
    ListFileReadResult r;
    r.Refusal.What = reason;
    r.Refusal.Line = line;
    r.Refusal.Message = std::move(message);
    return r;
}

// The first line of a text that is not valid CP932, counted from 1.
int FirstUndecodableLine(std::string_view bytes)
{
    LineReader lines(bytes, false);
    std::string_view line;
    while (lines.Next(line)) {
        if (!Cp932ToUtf8(line))
            return lines.LineNumber();
    }
    return lines.LineNumber();
}

}  // namespace

std::string WriteListFile(const ListHeader& header, const std::vector<TData>& entries)
{
    std::size_t size = header.OutDir.size() + header.Format.PreStr.size() + header.Format.PstStr.size() + 3 * 20 + 6 * 2;
    for (const TData& e : entries)
        size += e.Cate.size() + e.Name.size() + e.Path.size() + 2 + LineEnd.size();
    std::string out;
    out.reserve(size + 3);
    // The reader takes one byte-order mark off: a folder name that starts with one keeps it.
    if (header.OutDir.starts_with(Utf8Bom))
        out.append(Utf8Bom);

    out.append(header.OutDir).append(LineEnd);
    out.append(header.Format.PreStr).append(LineEnd);
    out.append(header.Format.PstStr).append(LineEnd);
    AppendNumber(out, header.Format.KetaNum);
    out.append(LineEnd);
    AppendNumber(out, header.Format.InitNum);
    out.append(LineEnd);
    out.append(header.FailIfExists ? "1" : "0").append(LineEnd);
    for (const TData& e : entries) {
        out.append(e.Cate).append(1, ',').append(e.Name).append(1, ',').append(e.Path).append(LineEnd);
    }
    return out;
}

namespace {

struct EntryFields {
    std::string_view Path, Name, Cate;
};

EntryFields SplitFields(std::string_view line)
{
    const std::size_t c1 = line.find(',');
    if (c1 == std::string_view::npos)
        return {line, line, line};
    // A file name holds no '/', so the last comma before the first '/' ends the name. A list file
    // made on Windows has backslashes instead: in a line without '/', the first '\\' counts.
    std::size_t limit = line.find('/', c1 + 1);
    if (limit == std::string_view::npos)
        limit = line.find('\\', c1 + 1);
    const std::size_t c2 = line.rfind(',', limit == std::string_view::npos ? limit : limit - 1);
    if (c2 == c1)
        return {line, line.substr(c1 + 1), line.substr(0, c1)};
    return {line.substr(c2 + 1), line.substr(c1 + 1, c2 - c1 - 1), line.substr(0, c1)};
}

}  // namespace

TData SplitEntryLine(std::string_view line)
{
    const EntryFields f = SplitFields(line);
    return TData(std::string(f.Path), std::string(f.Name), std::string(f.Cate));
}

ListFileReadResult ReadListFile(std::string_view bytes)
{
    // Notepad and some editors start UTF-8 text with a byte-order mark; it is no part of the path.
    if (bytes.starts_with(Utf8Bom))
        bytes.remove_prefix(Utf8Bom.size());
    std::string converted;
    bool fromCp932 = false;
    if (!IsUtf8(bytes)) {
        std::optional<std::string> utf8 = Cp932ToUtf8(bytes);
        if (!utf8) {
            const int line = FirstUndecodableLine(bytes);
            return Refuse(ListFileRefusal::Reason::Undecodable, line,
                          std::to_string(line) +
                              " 行目の文字を読み取れなかったため、リストファイルを開けませんでした。\n"
                              "（UTF-8 でも Shift-JIS でもない文字があります。）");
        }
        converted = std::move(*utf8);
        bytes = converted;
        fromCp932 = true;
    }

    LineReader lines(bytes, std::memchr(bytes.data(), '\0', bytes.size()) != nullptr);
    std::string_view header[ListHeaderLines];
    for (int i = 0; i < ListHeaderLines; ++i) {
        if (!lines.Next(header[i])) {
            return Refuse(ListFileRefusal::Reason::TooShort, i,
                          "このファイルは " + std::to_string(i) +
                              " 行しかないため、リストファイルとして開けませんでした。\n"
                              "（リストファイルには 6 行以上が必要です。）");
        }
    }

    ListState state;
    ListHeader& h = state.Header;
    h.OutDir = std::string(header[0]);
    h.Format.PreStr = std::string(header[1]);
    h.Format.PstStr = std::string(header[2]);

    const std::int64_t keta = Atol(header[3]);
    if (keta < 0 || keta > MaxKetaNum) {
        return Refuse(ListFileRefusal::Reason::DigitsOutOfRange, 4,
                      "4 行目の連番桁数" + Quote(header[3]) + "が 0 から " + std::to_string(MaxKetaNum) +
                          " の範囲にないため、リストファイルを開けませんでした。");
    }
    h.Format.KetaNum = static_cast<std::int32_t>(keta);

    if (!AtolFitsInt32(header[4])) {
        return Refuse(ListFileRefusal::Reason::NumberOutOfRange, 5,
                      "5 行目の連番初期値" + Quote(header[4]) +
                          "が扱える範囲を超えているため、リストファイルを開けませんでした。");
    }
    h.Format.InitNum = static_cast<std::int32_t>(Atol(header[4]));

    // Only a plain "0" turns the guard off: a typo, an empty line or any other word keeps it on.
    std::string_view guard = header[5];
    while (!guard.empty() && (guard.front() == ' ' || guard.front() == '\t'))
        guard.remove_prefix(1);
    while (!guard.empty() && (guard.back() == ' ' || guard.back() == '\t'))
        guard.remove_suffix(1);
    h.FailIfExists = guard != "0";

    state.Entries.reserve(CountLineFeeds(lines.Rest()) + 1);
    std::string_view line;
    while (lines.Next(line)) {
        if (!line.empty()) {
            const EntryFields f = SplitFields(line);
            state.Entries.emplace_back(std::string(f.Path), std::string(f.Name), std::string(f.Cate));
        }
    }

    ListFileReadResult r;
    r.State = std::move(state);
    r.FromCp932 = fromCp932;
    return r;
}

ListFileReadResult OpenListFile(const std::string& path)
{
    std::string bytes;
    int error = 0;
    using Reason = ListFileRefusal::Reason;
    switch (platform::ReadRegularFile(path, MaxListFileBytes, bytes, &error)) {
    case platform::ReadOutcome::Read: return ReadListFile(bytes);
    case platform::ReadOutcome::Missing: {
        ListFileReadResult r = Refuse(Reason::Missing, 0, "ファイルが見つかりません。\n（" + ErrorText(error) + "）");
        r.Refusal.Error = error;
        return r;
    }
    case platform::ReadOutcome::NotRegular:
        return Refuse(Reason::NotRegular, 0,
                      "通常のファイルではないため、リストファイルとして開けませんでした。\n"
                      "（フォルダ、デバイス、FIFO などは開けません。）");
    case platform::ReadOutcome::TooLarge:
        return Refuse(Reason::TooLarge, 0, "1 GiB を超えるファイルは、リストファイルとして開けません。");
    case platform::ReadOutcome::Failed: break;
    }
    ListFileReadResult r = Refuse(Reason::Unreadable, 0, "ファイルを読み込めませんでした。\n（" + ErrorText(error) + "）");
    r.Refusal.Error = error;
    return r;
}

std::string SaveListFile(const std::string& path, const ListHeader& header, const std::vector<TData>& entries)
{
    int error = 0;
    switch (platform::WriteFileAtomically(path, WriteListFile(header, entries), &error)) {
    case platform::WriteOutcome::Written: return {};
    case platform::WriteOutcome::NotRegular:
        return "保存先が通常のファイルではない（フォルダやデバイスなどの）ため、保存しませんでした。";
    case platform::WriteOutcome::Failed: break;
    }
    return "リストファイルを保存できませんでした。\n（" + ErrorText(error) + "）";
}

}  // namespace sortena
