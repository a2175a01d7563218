#include "core/ListFile.h"

#include "core/CRuntime.h"
#include "core/Encoding.h"
#include "core/ErrorText.h"
#include "core/Translate.h"
#include "core/Utf8.h"
#include "platform/System.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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
std::string Excerpt(std::string_view value)
{
    constexpr std::size_t maxBytes = 40;
    std::string out;
    if (value.size() <= maxBytes) {
        out.append(value);
    } else {
        std::size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(value.substr(0, cut));
        out.append("…");
    }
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

namespace {

std::string HeaderBytes(const ListHeader& header)
{
    std::string out;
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
    return out;
}

std::size_t LineSize(const EntryView& e)
{
    return e.Cate.size() + e.Name.size() + e.Path.size() + 2 + LineEnd.size();
}

// The entry's line at out, which has room for LineSize(e) bytes; returns the end of it.
char* PutLine(char* out, const EntryView& e)
{
    auto put = [&out](std::string_view text) {
        if (text.empty())
            return;  // an empty text may have no bytes to point at
        std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    put(e.Cate);
    *out++ = ',';
    put(e.Name);
    *out++ = ',';
    put(e.Path);
    put(LineEnd);
    return out;
}

// Hands the list file's bytes to put in pieces of about this size: a piece made and written while
// it is still in the cache costs less than one string of the whole file.
constexpr std::size_t PieceBytes = std::size_t(1) << 20;

template <class Put>
void MakeListFile(const ListHeader& header, const EntryList& entries, Put&& put)
{
    std::string piece = HeaderBytes(header);
    std::size_t used = piece.size();
    piece.resize(std::max(PieceBytes, used));
    for (const EntryView e : entries) {
        const std::size_t line = LineSize(e);
        if (used + line > piece.size()) {
            put(std::string_view(piece.data(), used));
            used = 0;
            if (line > piece.size())
                piece.resize(line);  // a line longer than a piece is a piece of its own
        }
        used = static_cast<std::size_t>(PutLine(piece.data() + used, e) - piece.data());
    }
    put(std::string_view(piece.data(), used));
}

}  // namespace

std::string WriteListFile(const ListHeader& header, const EntryList& entries)
{
    std::string out = HeaderBytes(header);
    std::size_t size = out.size();
    for (const EntryView e : entries)
        size += LineSize(e);
    const std::size_t at = out.size();
    out.resize(size);
    char* end = out.data() + at;
    for (const EntryView e : entries)
        end = PutLine(end, e);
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

// Appends the entries of the lines of text, empty lines passed over.
void AppendEntries(std::string_view text, bool mayHoldNul, EntryList& entries)
{
    // The names take less room than the lines, so that the block for them never has to grow.
    entries.reserve(entries.size() + CountLineFeeds(text) + 1, text.size());
    LineReader lines(text, mayHoldNul);
    for (std::string_view line; lines.Next(line);) {
        if (!line.empty()) {
            const EntryFields f = SplitFields(line);
            entries.Append(f.Path, f.Name, f.Cate);
        }
    }
}

}  // namespace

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
                          Substitute(Tr("ListFile", "%1 行目の文字を読み取れなかったため、リストファイルを開けませんでした。\n"
                                                    "（UTF-8 でも Shift-JIS でもない文字があります。）"),
                                     {std::to_string(line)}));
        }
        converted = std::move(*utf8);
        bytes = converted;
        fromCp932 = true;
    }

    const bool mayHoldNul = std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
    LineReader lines(bytes, mayHoldNul);
    std::string_view header[ListHeaderLines];
    for (int i = 0; i < ListHeaderLines; ++i) {
        if (!lines.Next(header[i])) {
            return Refuse(ListFileRefusal::Reason::TooShort, i,
                          Tr("ListFile", "このファイルは %n 行しかないため、リストファイルとして開けませんでした。\n"
                                         "（リストファイルには 6 行以上が必要です。）", nullptr, i));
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
                      Substitute(Tr("ListFile", "4 行目の連番桁数「%1」が 0 から %2 の範囲にないため、"
                                                "リストファイルを開けませんでした。"),
                                 {Excerpt(header[3]), std::to_string(MaxKetaNum)}));
    }
    h.Format.KetaNum = static_cast<std::int32_t>(keta);

    if (!AtolFitsInt32(header[4])) {
        return Refuse(ListFileRefusal::Reason::NumberOutOfRange, 5,
                      Substitute(Tr("ListFile", "5 行目の連番初期値「%1」が扱える範囲を超えているため、"
                                                "リストファイルを開けませんでした。"),
                                 {Excerpt(header[4])}));
    }
    h.Format.InitNum = static_cast<std::int32_t>(Atol(header[4]));

    // Only a plain "0" turns the guard off: a typo, an empty line or any other word keeps it on.
    std::string_view guard = header[5];
    while (!guard.empty() && (guard.front() == ' ' || guard.front() == '\t'))
        guard.remove_prefix(1);
    while (!guard.empty() && (guard.back() == ' ' || guard.back() == '\t'))
        guard.remove_suffix(1);
    h.FailIfExists = guard != "0";

    AppendEntries(lines.Rest(), mayHoldNul, state.Entries);

    ListFileReadResult r;
    r.State = std::move(state);
    r.FromCp932 = fromCp932;
    return r;
}

ListFileReadResult OpenListFile(const std::string& path)
{
    platform::FileBytes bytes;
    int error = 0;
    using Reason = ListFileRefusal::Reason;
    switch (platform::ReadRegularFile(path, MaxListFileBytes, bytes, &error)) {
    case platform::ReadOutcome::Read: return ReadListFile(bytes.View());
    case platform::ReadOutcome::Missing: {
        ListFileReadResult r =
            Refuse(Reason::Missing, 0, Substitute(Tr("ListFile", "ファイルが見つかりません。\n（%1）"), {ErrorText(error)}));
        r.Refusal.Error = error;
        return r;
    }
    case platform::ReadOutcome::NotRegular:
        return Refuse(Reason::NotRegular, 0,
                      Tr("ListFile", "通常のファイルではないため、リストファイルとして開けませんでした。\n"
                                     "（フォルダ、デバイス、FIFO などは開けません。）"));
    case platform::ReadOutcome::TooLarge:
        return Refuse(Reason::TooLarge, 0, Tr("ListFile", "1 GiB を超えるファイルは、リストファイルとして開けません。"));
    case platform::ReadOutcome::Failed: break;
    }
    ListFileReadResult r =
        Refuse(Reason::Unreadable, 0, Substitute(Tr("ListFile", "ファイルを読み込めませんでした。\n（%1）"), {ErrorText(error)}));
    r.Refusal.Error = error;
    return r;
}

std::string SaveListFile(const std::string& path, const ListHeader& header, const EntryList& entries)
{
    int error = 0;
    platform::AtomicFileWriter file;
    platform::WriteOutcome outcome = file.Open(path, &error);
    if (outcome == platform::WriteOutcome::Written) {
        MakeListFile(header, entries, [&file](std::string_view piece) { file.Write(piece); });
        outcome = file.Commit(&error);
    }
    switch (outcome) {
    case platform::WriteOutcome::Written: return {};
    case platform::WriteOutcome::NotRegular:
        return Tr("ListFile", "保存先が通常のファイルではない（フォルダやデバイスなどの）ため、保存しませんでした。");
    case platform::WriteOutcome::Failed: break;
    }
    return Substitute(Tr("ListFile", "リストファイルを保存できませんでした。\n（%1）"), {ErrorText(error)});
}

}  // namespace sortena
