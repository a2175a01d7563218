// Playlists in and out: M3U and M3U8 (plain or extended) and PLS files read into paths in the
// playlist's order, and an M3U8 of a run's copies written beside them, so that a player plays the
// stick's folder in the list's order wherever it is mounted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sortena {

enum class PlaylistKind { M3u, Pls };

struct PlaylistEntries {
    std::vector<std::string> Paths;    // the files found, in the playlist's order
    std::vector<std::string> Missing;  // the entries whose file is not there (or not a file), as written
    std::string Refusal;               // why the playlist itself could not be read; empty when it was
};

// True for a name that ends in .m3u, .m3u8 or .pls (in any case).
bool IsPlaylistName(std::string_view path);

// Reads the playlist at path: UTF-8 or CP932 as a list file is (a byte-order mark taken off),
// comment lines (#EXTM3U, #EXTINF ...) passed over, a relative entry resolved against the
// playlist's folder, a Windows entry's backslashes taken as separators, file:// addresses decoded.
PlaylistEntries ReadPlaylist(const std::string& path);

// The same from the playlist's bytes, its entries resolved against folder (with its trailing '/').
// With checkFiles false every entry counts as found. For tests and for the reader above.
PlaylistEntries ParsePlaylist(std::string_view bytes, PlaylistKind kind, const std::string& folder, bool checkFiles);

// An extended M3U8 of the names, one per line in the order given, each relative to the folder the
// playlist is written into.
std::string WriteM3u8(const std::vector<std::string>& names);

}  // namespace sortena
