// Playlists in and out: M3U and M3U8 (plain or extended), PLS and XSPF files read into paths in the
// playlist's order, and an M3U8 of a run's copies written beside them, so that a player plays the
// stick's folder in the list's order wherever it is mounted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// What the file's name says it is; the reader looks at the content first and at this only when the
// content does not tell. M3u8 is UTF-8 (or UTF-16 with a byte-order mark) only.
enum class PlaylistKind { M3u, M3u8, Pls, Xspf };

struct PlaylistEntries {
    std::vector<std::string> Paths;    // the files found, in the playlist's order
    std::vector<std::string> Missing;  // the entries whose file is not there (or not a file), as written
    std::string Refusal;               // why the playlist itself could not be read; empty when it was
    std::vector<std::string> Skipped;  // a message for each playlist named in it that was not read
    std::size_t LikeNamed = 0;         // files found under a name differing in letter case or composition
};

// True for a name that ends in .m3u, .m3u8, .pls or .xspf (in any case).
bool IsPlaylistName(std::string_view path);

// Reads the playlist at path: comment lines (#EXTM3U, #EXTINF ...) passed over, a relative entry
// resolved against the playlist's folder, a Windows entry's backslashes taken as separators,
// file: addresses decoded, a playlist named in it read in its place. The paths are the list's
// (ListPaths::Resolve); an entry not there as written is looked for under its percent-decoded
// name, then under a name that differs in composition or letter case only.
PlaylistEntries ReadPlaylist(const std::string& path);

// The same from the playlist's bytes, its entries resolved against folder (with its trailing '/')
// by their letters alone. With checkFiles false every entry counts as found and names no playlist.
// For tests and for the reader above.
PlaylistEntries ParsePlaylist(std::string_view bytes, PlaylistKind kind, const std::string& folder, bool checkFiles);

// What the user is told besides the missing entries: the playlists skipped, and how many files
// were found under a like name.
std::vector<std::string> PlaylistNotes(const PlaylistEntries& read);

// An extended M3U8 of the names, one per line in the order given, each relative to the folder the
// playlist is written into.
std::string WriteM3u8(const std::vector<std::string>& names);

}  // namespace sortena
