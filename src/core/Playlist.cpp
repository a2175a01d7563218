#include "core/Playlist.h"

#include "core/Encoding.h"
#include "core/ErrorText.h"
#include "core/ListFile.h"
#include "core/ListPath.h"
#include "core/Translate.h"
#include "core/Utf8.h"
#include "platform/PlanProbe.h"
#include "platform/System.h"
#include "platform/Utf8Encode.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace sortena {

namespace {

// How deep playlists naming playlists are read; a deeper one is skipped and told.
constexpr int MaxNesting = 8;

// Works byte by byte; the cast to unsigned char is needed because tolower is undefined for the
// negative values a char above 0x7F can have.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

void AppendUtf8(char32_t c, std::string& out) { platform::AppendUtf8(out, c); }

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool littleEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return littleEndian ? (b << 8 | a) : (a << 8 | b);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF)
            return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= bytes.size())
                return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(c, out);
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    // 0x80 to 0x9F; the five bytes Windows leaves undefined stay the C1 controls, as Latin-1 has them.
    static constexpr char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        AppendUtf8(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : b, out);
    }
    return out;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether CP932's reading of the bytes is Japanese text rather than a Western one misread. The
// bytes of a Western 8-bit name often also decode as CP932: an accented letter followed by an
// ASCII letter is a valid double-byte kanji ("Ren\xE9e"). So CP932 is taken when its reading
// holds kana, which Japanese names nearly always do somewhere in a playlist; or, for names of
// kanji alone, when it holds nothing outside JIS X 0208 and its extensions (no user-defined
// character, which is how "\xF6y" in "R\xF6yksopp" decodes) and no byte above ASCII stands between
// two ASCII letters, as the accented letters and apostrophes of Western words do.
bool ReadsAsJapanese(std::string_view bytes, std::string_view cp932Text)
{
    bool kana = false;
    for (std::size_t i = 0; i < cp932Text.size();) {
        const auto b = static_cast<unsigned char>(cp932Text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < cp932Text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(cp932Text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        if (c >= 0x3041 && c <= 0x30FF)
            kana = true;
        else if ((c >= 0x80 && c < 0xA0) || (c >= 0xE000 && c <= 0xF8FF))
            return false;
    }
    if (kana)
        return true;
    for (std::size_t i = 1; i + 1 < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80 && IsAsciiLetter(bytes[i - 1]) && IsAsciiLetter(bytes[i + 1]))
            return false;
    }
    return true;
}

// The playlist's text as UTF-8. UTF-8 with or without a byte-order mark, UTF-16 with one; other
// bytes, where the playlist's kind allows them, are CP932 when they read as Japanese and CP1252
// otherwise, as the players of Windows wrote them. Nothing when the bytes cannot be read.
std::optional<std::string> DecodeText(std::string_view bytes, bool utf8Only)
{
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToUtf8(bytes.substr(2), true);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (IsUtf8(bytes))
        return std::string(bytes);
    if (utf8Only)
        return std::nullopt;
    if (std::optional<std::string> cp932 = Cp932ToUtf8(bytes); cp932 && ReadsAsJapanese(bytes, *cp932))
        return cp932;
    return Cp1252ToUtf8(bytes);
}

// What the text is: the content tells where it can, the file's name where it does not.
PlaylistKind Sniff(std::string_view text, PlaylistKind byName)
{
    text = Trim(text);
    if (StartsWithNoCase(text, "[playlist]"))
        return PlaylistKind::Pls;
    if (StartsWithNoCase(text, "#extm3u"))
        return byName == PlaylistKind::M3u8 ? byName : PlaylistKind::M3u;
    if (text.starts_with("<?xml") || text.starts_with("<playlist"))
        return PlaylistKind::Xspf;
    return byName;
}

PlaylistKind KindOfName(std::string_view path)
{
    const std::string lower = Lower(path);
    if (lower.ends_with(".pls"))
        return PlaylistKind::Pls;
    if (lower.ends_with(".xspf"))
        return PlaylistKind::Xspf;
    if (lower.ends_with(".m3u8"))
        return PlaylistKind::M3u8;
    return PlaylistKind::M3u;
}

// Answers -1 for a character that is no hex digit, which FileUrlPath tests before it decodes.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "file:///a%20b", "file://localhost/a%20b" and "file:/a%20b" → "/a b"; empty for an address that
// names no local file (another host's).
std::string FileUrlPath(std::string_view url)
{
    url.remove_prefix(5);  // "file:"
    if (url.starts_with("//")) {
        url.remove_prefix(2);
        if (StartsWithNoCase(url, "localhost"))
            url.remove_prefix(9);
    }
    if (url.empty() || url.front() != '/' || url.starts_with("//"))
        return {};
    return PercentDecoded(url);
}

bool IsWindowsDrivePath(std::string_view entry)
{
    return entry.size() >= 3 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':' &&
           (entry[2] == '\\' || entry[2] == '/');
}

// The local path an entry names, or empty when it names none (another host, another scheme, a
// Windows drive that has no place here). A URI reference (XSPF's) is percent-decoded.
std::string EntryPath(std::string_view entry, const std::string& folder, bool uri)
{
    if (StartsWithNoCase(entry, "file:"))
        return FileUrlPath(entry);
    const std::size_t scheme = entry.find("://");
    if (scheme != std::string_view::npos || IsWindowsDrivePath(entry))
        return {};
    std::string path = uri ? PercentDecoded(entry) : std::string(entry);
    // A line without '/' that holds '\' was written on Windows: its backslashes separate.
    if (!uri && path.find('/') == std::string::npos)
        std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return {};
    if (path.front() != '/')
        path = folder + path;
    return path;
}

template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn)
{
    // CR, LF and CRLF all end a line: iTunes wrote bare CRs.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        fn(Trim(text.substr(at, end - at)));
        at = end + 1;
        if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n')
            ++at;
    }
}

std::string XmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t semi = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos || semi - i > 10) {
            out += text[i];
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.starts_with('#') && name.size() > 1) {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long c = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (digits.empty() || *end != '\0' || c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                out += text[i];
                continue;
            }
            AppendUtf8(static_cast<char32_t>(c), out);
        } else {
            out += text[i];
            continue;
        }
        i = semi;
    }
    return out;
}

// Where an element named tag starts at or after from ("<tag>" or "<tag " ..., not "<tagList>").
std::size_t FindElement(std::string_view xml, std::string_view tag, std::size_t from, std::size_t end)
{
    const std::string open = "<" + std::string(tag);
    for (std::size_t at = xml.find(open, from); at != std::string_view::npos && at < end; at = xml.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after < xml.size() && (xml[after] == '>' || xml[after] == '/' || std::isspace(static_cast<unsigned char>(xml[after]))))
            return at;
    }
    return std::string_view::npos;
}

// The <location> of each <track> in the <trackList>, in their order.
std::vector<std::string> XspfLocations(std::string_view xml)
{
    std::vector<std::string> out;
    const std::size_t list = FindElement(xml, "trackList", 0, xml.size());
    if (list == std::string_view::npos)
        return out;
    std::size_t listEnd = xml.find("</trackList>", list);
    if (listEnd == std::string_view::npos)
        listEnd = xml.size();
    for (std::size_t track = FindElement(xml, "track", list, listEnd); track != std::string_view::npos;
         track = FindElement(xml, "track", track + 1, listEnd)) {
        std::size_t trackEnd = xml.find("</track>", track);
        if (trackEnd == std::string_view::npos || trackEnd > listEnd)
            trackEnd = listEnd;
        const std::size_t location = FindElement(xml, "location", track, trackEnd);
        if (location == std::string_view::npos)
            continue;
        const std::size_t open = xml.find('>', location);
        const std::size_t close = xml.find("</location>", location);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open || xml[open - 1] == '/')
            continue;
        std::string_view text = Trim(xml.substr(open + 1, close - open - 1));
        if (text.starts_with("<![CDATA[") && text.ends_with("]]>"))
            out.emplace_back(text.substr(9, text.size() - 12));
        else
            out.push_back(XmlText(text));
    }
    return out;
}

class Reader {
public:
    explicit Reader(bool checkFiles) : check_(checkFiles) {}

    PlaylistEntries Out;

    // Reads the playlist's entries into Out. The reason it could not be read, empty when it was.
    std::string Parse(std::string_view bytes, PlaylistKind byName, const std::string& folder, int depth)
    {
        const std::optional<std::string> text = DecodeText(bytes, byName == PlaylistKind::M3u8);
        if (!text)
            return byName == PlaylistKind::M3u8
                       ? Tr("Playlist", "UTF-8 ではない文字があるため、プレイリストを読めませんでした。")
                       : Tr("Playlist", "UTF-16 として読めない文字があるため、プレイリストを読めませんでした。");
        switch (Sniff(*text, byName)) {
        case PlaylistKind::M3u:
        case PlaylistKind::M3u8:
            ForEachLine(*text, [&](std::string_view line) {
                if (!line.empty() && line.front() != '#')
                    Take(line, false, folder, depth);
            });
            break;
        case PlaylistKind::Pls: {
            // PLS numbers its entries (File1=, File2= ...): their order is the numbers', not the lines'.
            std::map<long, std::string> numbered;
            ForEachLine(*text, [&](std::string_view line) {
                const std::size_t eq = line.find('=');
                if (eq == std::string_view::npos || !StartsWithNoCase(line, "file"))
                    return;
                char* numberEnd = nullptr;
                const std::string key(Trim(line.substr(4, eq - 4)));
                const long number = std::strtol(key.c_str(), &numberEnd, 10);
                if (!key.empty() && *numberEnd == '\0')
                    numbered[number] = std::string(Trim(line.substr(eq + 1)));
            });
            for (const auto& [number, entry] : numbered)
                Take(entry, false, folder, depth);
            break;
        }
        case PlaylistKind::Xspf:
            if (FindElement(*text, "playlist", 0, text->size()) == std::string::npos)
                return Tr("Playlist", "XSPF ではない XML のため、プレイリストとして読めませんでした。");
            for (const std::string& location : XspfLocations(*text))
                Take(location, true, folder, depth);
            break;
        }
        return {};
    }

    // The playlist at path. The reason it could not be read, empty when it was.
    std::string Read(const std::string& path, int depth)
    {
        std::string bytes;
        int error = 0;
        switch (platform::ReadRegularFile(path, MaxListFileBytes, bytes, &error)) {
        case platform::ReadOutcome::Read: break;
        case platform::ReadOutcome::NotRegular: return Tr("Playlist", "通常のファイルではないため、プレイリストとして読めませんでした。");
        case platform::ReadOutcome::TooLarge: return Tr("Playlist", "1 GiB を超えるファイルは、プレイリストとして読めません。");
        case platform::ReadOutcome::Missing:
        case platform::ReadOutcome::Failed:
            return Substitute(Tr("Playlist", "プレイリストを読み込めませんでした (%1)。"), {ErrorText(error)});
        }
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
        reading_.push_back(platform::ProbeSource(path).Id);
        std::string refusal = Parse(bytes, KindOfName(path), folder, depth);
        reading_.pop_back();
        return refusal;
    }

private:
    void Take(std::string_view entry, bool uri, const std::string& folder, int depth)
    {
        entry = Trim(entry);
        if (entry.empty())
            return;
        const std::string path = EntryPath(entry, folder, uri);
        if (path.empty()) {
            Out.Missing.emplace_back(entry);
            return;
        }
        if (!check_) {
            Out.Paths.push_back(path);
            return;
        }
        std::string found = path;
        platform::PathKind kind = platform::ProbePath(found);
        bool likeNamed = false;
        if (kind == platform::PathKind::Missing) {
            if (std::optional<std::string> other = FindElsewhere(path, !uri, likeNamed)) {
                found = std::move(*other);
                kind = platform::ProbePath(found);
            }
        }
        if (kind != platform::PathKind::Regular) {
            Out.Missing.emplace_back(entry);
            return;
        }
        if (likeNamed)
            ++Out.LikeNamed;
        if (IsPlaylistName(found)) {
            TakePlaylist(paths_.Resolve(found), depth + 1);
            return;
        }
        Out.Paths.push_back(paths_.Resolve(found));
    }

    // The path of the file an entry names when it is not there as written: percent-decoded (VLC
    // writes "a%20b.mp3" without a scheme), with its backslashes as separators (a Windows entry
    // that also holds a '/'), then under a like name (likeNamed then set).
    std::optional<std::string> FindElsewhere(const std::string& path, bool plainEntry, bool& likeNamed)
    {
        std::vector<std::string> tries{path};
        auto tryAlso = [&](std::string other) {
            if (std::find(tries.begin(), tries.end(), other) != tries.end())
                return false;
            if (platform::ProbePath(other) != platform::PathKind::Missing) {
                tries = {std::move(other)};
                return true;
            }
            tries.push_back(std::move(other));
            return false;
        };
        if (plainEntry && path.find('%') != std::string::npos && tryAlso(PercentDecoded(path)))
            return tries.front();
        if (plainEntry && path.find('\\') != std::string::npos) {
            std::string separated = path;
            std::replace(separated.begin(), separated.end(), '\\', '/');
            if (tryAlso(std::move(separated)))
                return tries.front();
        }
        for (const std::string& attempt : tries) {
            std::optional<std::string> like = paths_.FindLikeNamed(attempt);
            if (!like) {
                const std::string normal = std::filesystem::path(attempt).lexically_normal().string();
                if (normal != attempt)
                    like = paths_.FindLikeNamed(normal);
            }
            if (like) {
                likeNamed = true;
                return like;
            }
        }
        return std::nullopt;
    }

    void TakePlaylist(const std::string& path, int depth)
    {
        if (depth > MaxNesting) {
            Out.Skipped.push_back(Substitute(
                Tr("Playlist", "プレイリスト「%1」は入れ子が %2 段より深いため、読みませんでした。"),
                {path, std::to_string(MaxNesting)}));
            return;
        }
        const platform::FileId id = platform::ProbeSource(path).Id;
        if (std::find(reading_.begin(), reading_.end(), id) != reading_.end()) {
            Out.Skipped.push_back(
                Substitute(Tr("Playlist", "プレイリスト「%1」は循環して自分自身を含むため、二度目は読みませんでした。"), {path}));
            return;
        }
        if (const std::string refusal = Read(path, depth); !refusal.empty())
            Out.Skipped.push_back(Substitute(Tr("Playlist", "プレイリスト「%1」: %2"), {path, refusal}));
    }

    bool check_;
    ListPaths paths_;
    std::vector<platform::FileId> reading_;  // the playlists being read, outermost first
};

}  // namespace

bool IsPlaylistName(std::string_view path)
{
    const std::string lower = Lower(path);
    return lower.ends_with(".m3u") || lower.ends_with(".m3u8") || lower.ends_with(".pls") || lower.ends_with(".xspf");
}

PlaylistEntries ParsePlaylist(std::string_view bytes, PlaylistKind kind, const std::string& folder, bool checkFiles)
{
    Reader reader(checkFiles);
    reader.Out.Refusal = reader.Parse(bytes, kind, folder, 0);
    if (!reader.Out.Refusal.empty())
        return {{}, {}, std::move(reader.Out.Refusal), {}, 0};
    return std::move(reader.Out);
}

PlaylistEntries ReadPlaylist(const std::string& path)
{
    Reader reader(true);
    reader.Out.Refusal = reader.Read(path, 0);
    if (!reader.Out.Refusal.empty())
        return {{}, {}, std::move(reader.Out.Refusal), {}, 0};
    return std::move(reader.Out);
}

std::vector<std::string> PlaylistNotes(const PlaylistEntries& read)
{
    std::vector<std::string> notes = read.Skipped;
    const std::size_t likeNamed = read.LikeNamed;
    if (likeNamed > 0)
        notes.push_back(Tr("Playlist", "プレイリストの %n 件は、大文字小文字や文字の合成の違いを見て見つけました。", nullptr, likeNamed));
    return notes;
}

std::string WriteM3u8(const std::vector<std::string>& names)
{
    std::string out = "#EXTM3U\n";
    for (const std::string& name : names)
        out += (name.starts_with('#') ? "./" : "") + name + "\n";  // a '#' line would be a comment
    return out;
}

}  // namespace sortena
