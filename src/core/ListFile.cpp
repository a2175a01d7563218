#include "ListFile.h"

#include "CRuntime.h"
#include "Encoding.h"

#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sortena {

namespace {

constexpr std::string_view LineEnd = "\r\n";

void AppendNumber(std::string& out, std::int64_t value)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;  // 24 bytes always hold a 64-bit number
    out.append(buf, end);
}

// The reader's own UTF-8 check, the same rule as IsValidUtf8 but fast on long runs of ASCII and on
// the three-byte characters of Japanese text: loading a large list must stay close to the speed of
// reading its bytes.
bool IsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
#if defined(__SSE2__)
        // Skip ASCII sixteen bytes at a time.
        while (end - p >= 16) {
            const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            if (high != 0) {
                p += __builtin_ctz(static_cast<unsigned>(high));
                break;
            }
            p += 16;
        }
        if (p >= end)
            break;
#endif
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !cont(p[1]))
                return false;
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || !cont(p[1]) || !cont(p[2]))
                return false;
            // E0 needs A0..BF after it (no overlong form), ED needs 80..9F (no surrogate).
            if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F))
                return false;
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3]))
                return false;
            // F0 needs 90..BF (no overlong form), F4 needs 80..8F (nothing past U+10FFFF).
            if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F))
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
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
    std::size_t size = header.OutDir.size() + header.PreStr.size() + header.PstStr.size() + 3 * 20 + 6 * 2;
    for (const TData& e : entries)
        size += e.Cate.size() + e.Name.size() + e.Path.size() + 2 + LineEnd.size();
    std::string out;
    out.reserve(size);

    out.append(header.OutDir).append(LineEnd);
    out.append(header.PreStr).append(LineEnd);
    out.append(header.PstStr).append(LineEnd);
    AppendNumber(out, header.KetaNum);
    out.append(LineEnd);
    AppendNumber(out, header.InitNum);
    out.append(LineEnd);
    out.append(header.FailIfExists ? "1" : "0").append(LineEnd);
    for (const TData& e : entries) {
        out.append(e.Cate).append(1, ',').append(e.Name).append(1, ',').append(e.Path).append(LineEnd);
    }
    return out;
}

TData SplitEntryLine(std::string_view line)
{
    const std::size_t c1 = line.find(',');
    if (c1 == std::string_view::npos) {
        std::string whole(line);
        return TData(whole, whole, whole);
    }
    // Of the commas after the category, the last one before the first separator ends the name.
    std::size_t c2 = std::string_view::npos;
    for (std::size_t i = c1 + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ',')
            c2 = i;
        else if (c == '\\' || c == '/')
            break;
    }
    if (c2 == std::string_view::npos)
        return TData(std::string(line), std::string(line.substr(c1 + 1)), std::string(line.substr(0, c1)));
    return TData(std::string(line.substr(c2 + 1)), std::string(line.substr(c1 + 1, c2 - c1 - 1)),
                 std::string(line.substr(0, c1)));
}

ListFileReadResult ReadListFile(std::string_view bytes)
{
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
    h.PreStr = std::string(header[1]);
    h.PstStr = std::string(header[2]);

    const std::int64_t keta = Atol(header[3]);
    if (keta < 0 || keta > MaxKetaNum) {
        return Refuse(ListFileRefusal::Reason::DigitsOutOfRange, 4,
                      "4 行目の連番桁数" + Quote(header[3]) + "が 0 から " + std::to_string(MaxKetaNum) +
                          " の範囲にないため、リストファイルを開けませんでした。");
    }
    h.KetaNum = static_cast<std::int32_t>(keta);

    if (!AtolFitsInt32(header[4])) {
        return Refuse(ListFileRefusal::Reason::NumberOutOfRange, 5,
                      "5 行目の連番初期値" + Quote(header[4]) +
                          "が扱える範囲を超えているため、リストファイルを開けませんでした。");
    }
    h.InitNum = static_cast<std::int32_t>(Atol(header[4]));

    if (!AtolFitsInt32(header[5])) {
        return Refuse(ListFileRefusal::Reason::NumberOutOfRange, 6,
                      "6 行目の上書き禁止の指定" + Quote(header[5]) +
                          "が扱える範囲を超えているため、リストファイルを開けませんでした。");
    }
    h.FailIfExists = Atol(header[5]) == 1;

    state.Entries.reserve(CountLineFeeds(lines.Rest()) + 1);
    std::string_view line;
    while (lines.Next(line)) {
        if (!line.empty())
            state.Entries.push_back(SplitEntryLine(line));
    }

    ListFileReadResult r;
    r.State = std::move(state);
    r.FromCp932 = fromCp932;
    return r;
}

}  // namespace sortena
