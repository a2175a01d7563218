// A model of the players the copies are made for, reading a medium the way such a device does:
// the folder's entries in the order the volume keeps them (read from its device or image, never
// through readdir), subfolders in that order too, at most so many files a folder, and, for a device
// that sorts, the title or the track number from the tags it can read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sortena::testing {

struct PlayerRules {
    enum class Order { Entries, Title, TrackNumber };
    Order By = Order::Entries;
    std::size_t FilesPerFolder = 0;  // the files of a folder past this many are never seen; 0: all
    bool Id3v23Only = false;         // reads ID3v1 and ID3v2.3, not ID3v2.4
};

// The files the device plays, as paths below folder, in the order it plays them. volume and folder
// are where the folder is on the volume (LocateOnVolume); mounted is the same folder mounted, from
// which the tags are read. Empty when the volume cannot be read.
std::vector<std::string> Play(const std::string& volume, const std::string& folder, const std::string& mounted,
                              const PlayerRules& rules);

}  // namespace sortena::testing
