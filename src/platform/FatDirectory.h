// A folder's entries in the order a FAT or exFAT volume keeps them, read from the volume's device
// or image itself: the order a car stereo or a player that plays "in the order the files were
// written" goes by. Through FUSE, readdir need not show it (exfat-fuse lists what one mount made
// newest first), so what a run put on a stick is checked here, below the file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sortena::platform {

enum class FatReadOutcome {
    Read,
    NotFat,    // the device holds neither FAT12/16/32 nor exFAT
    NotFound,  // the folder is not on the volume, or is not a folder
    Failed,    // the device cannot be read, or its structures make no sense; Error says why
};

struct FatDirectory {
    FatReadOutcome Outcome = FatReadOutcome::Failed;
    // The names of the folder's entries, files and subfolders, in the medium's order, as UTF-8:
    // a long name where the entry has one, else its 8.3 name as Windows shows it. Deleted entries,
    // the volume label, "." and ".." are left out.
    std::vector<std::string> Names;
    int Error = 0;  // an errno with Failed; 0 for structures that make no sense
};

// Reads the folder at path on the volume in device (a block device or an image file), "/" or ""
// for its root, "Music/01" for a folder in it; each step of the path matches a name as FAT does,
// ASCII letters in either case.
FatDirectory ReadFatDirectory(const std::string& device, std::string_view path);

}  // namespace sortena::platform
