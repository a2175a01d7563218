// libFuzzer target for the playlist parser: any bytes, read as each kind of playlist, must come out
// as entries or as a refusal, never both, and one that is no XML gives no more entries than it has lines.
#include "core/Playlist.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sortena;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (const char c : bytes)
        lines += c == '\n' || c == '\r';
    for (const PlaylistKind kind : {PlaylistKind::M3u, PlaylistKind::M3u8, PlaylistKind::Pls, PlaylistKind::Xspf}) {
        const PlaylistEntries read = ParsePlaylist(bytes, kind, "/f/", false);
        const std::size_t entries = read.Paths.size() + read.Missing.size();
        if (!read.Refusal.empty() && entries > 0) {
            std::fprintf(stderr, "a refused playlist gave entries\n");
            std::abort();
        }
        // UTF-16 halves the bytes, so the lines of its text are no more than the bytes' own; XML,
        // which the content may make of any kind, is left out.
        if (entries > lines && bytes.find('<') == std::string_view::npos) {
            std::fprintf(stderr, "more entries than lines\n");
            std::abort();
        }
        for (const std::string& path : read.Paths) {
            if (path.empty()) {
                std::fprintf(stderr, "an empty path\n");
                std::abort();
            }
        }
    }
    return 0;
}
