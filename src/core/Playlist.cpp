#include "core/Playlist.h"

#include "core/Encoding.h"
#include "core/ErrorText.h"
#include "core/ListFile.h"
#include "core/Translate.h"
#include "core/Utf8.h"
#include "platform/PlanProbe.h"
#include "platform/System.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace sortena {

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "file:///a%20b" → "/a b"; empty for an address that names no local file.
std::string FileUrlPath(std::string_view url)
{
    url.remove_prefix(7);  // "file://"
    if (Lower(url.substr(0, 9)) == "localhost")
        url.remove_prefix(9);
    if (url.empty() || url.front() != '/')
        return {};  // another host's file
    std::string path;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}

bool IsWindowsDrivePath(std::string_view entry)
{
    return entry.size() >= 3 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':' &&
           (entry[2] == '\\' || entry[2] == '/');
}

// The local path an entry names, or empty when it names none (another host, another scheme, a
// Windows drive that has no place here).
std::string EntryPath(std::string_view entry, const std::string& folder)
{
    if (Lower(entry.substr(0, 7)) == "file://")
        return FileUrlPath(entry);
    if (entry.find("://") != std::string_view::npos || IsWindowsDrivePath(entry))
        return {};
    std::string path(entry);
    // A line without '/' that holds '\' was written on Windows: its backslashes separate.
    if (path.find('/') == std::string::npos)
        std::replace(path.begin(), path.end(), '\\', '/');
    if (path.front() != '/')
        path = folder + path;
    return path;
}

void Take(PlaylistEntries& out, std::string_view entry, const std::string& folder, bool checkFiles)
{
    entry = Trim(entry);
    if (entry.empty())
        return;
    const std::string path = EntryPath(entry, folder);
    if (path.empty() || (checkFiles && platform::ProbePath(path) != platform::PathKind::Regular))
        out.Missing.emplace_back(entry);
    else
        out.Paths.push_back(path);
}

}  // namespace

bool IsPlaylistName(std::string_view path)
{
    const std::string lower = Lower(path);
    return lower.ends_with(".m3u") || lower.ends_with(".m3u8") || lower.ends_with(".pls");
}

PlaylistEntries ParsePlaylist(std::string_view bytes, PlaylistKind kind, const std::string& folder, bool checkFiles)
{
    PlaylistEntries out;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string converted;
    if (!IsUtf8(bytes)) {
        std::optional<std::string> utf8 = Cp932ToUtf8(bytes);
        if (!utf8) {
            out.Refusal = Tr("Playlist", "UTF-8 でも Shift-JIS でもない文字があるため、プレイリストを読めませんでした。");
            return out;
        }
        converted = std::move(*utf8);
        bytes = converted;
    }
    // PLS numbers its entries (File1=, File2= ...): their order is the numbers', not the lines'.
    std::map<long, std::string> numbered;
    std::size_t at = 0;
    while (at <= bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = Trim(bytes.substr(at, end - at));
        at = end + 1;
        if (line.empty())
            continue;
        if (kind == PlaylistKind::M3u) {
            if (line.front() != '#')
                Take(out, line, folder, checkFiles);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || Lower(line.substr(0, 4)) != "file")
            continue;
        char* numberEnd = nullptr;
        const std::string key(line.substr(4, eq - 4));
        const long number = std::strtol(key.c_str(), &numberEnd, 10);
        if (key.empty() || *numberEnd != '\0')
            continue;
        numbered[number] = std::string(line.substr(eq + 1));
    }
    for (const auto& [number, entry] : numbered)
        Take(out, entry, folder, checkFiles);
    return out;
}

PlaylistEntries ReadPlaylist(const std::string& path)
{
    std::string bytes;
    int error = 0;
    switch (platform::ReadRegularFile(path, MaxListFileBytes, bytes, &error)) {
    case platform::ReadOutcome::Read: break;
    case platform::ReadOutcome::NotRegular: return {{}, {}, Tr("Playlist", "通常のファイルではないため、プレイリストとして読めませんでした。")};
    case platform::ReadOutcome::TooLarge: return {{}, {}, Tr("Playlist", "1 GiB を超えるファイルは、プレイリストとして読めません。")};
    case platform::ReadOutcome::Missing:
    case platform::ReadOutcome::Failed:
        return {{}, {}, Substitute(Tr("Playlist", "プレイリストを読み込めませんでした (%1)。"), {ErrorText(error)})};
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    const PlaylistKind kind = Lower(path).ends_with(".pls") ? PlaylistKind::Pls : PlaylistKind::M3u;
    return ParsePlaylist(bytes, kind, folder, true);
}

std::string WriteM3u8(const std::vector<std::string>& names)
{
    std::string out = "#EXTM3U\n";
    for (const std::string& name : names)
        out += name + "\n";
    return out;
}

}  // namespace sortena
