// A folder's entries in the order a FAT or exFAT volume keeps them, read from the volume's device
// or image itself: the order a car stereo or a player that plays "in the order the files were
// written" goes by. Through FUSE, readdir need not show it (exfat-fuse lists what one mount made
// newest first), so what a run put on a stick is checked here, below the file system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// Where a file's bytes are on its volume: byte ranges of the device, in the file's order, whose sum
// is the file's clusters (the last one's rest is not the file's).
struct FatExtent {
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
};
struct FatFile {
    std::uint64_t Size = 0;
    std::vector<FatExtent> Extents;
};

// A FAT or exFAT volume read from its device or image past the page cache (a file's bytes dropped
// from it and read through it where none of them stays, else with O_DIRECT) and past the cache of
// any FUSE program serving it: what it gives is what the medium holds. What it has not written out
// is not there yet. Locate and Read may be called from several threads.
class FatVolume {
public:
    ~FatVolume();
    // Nothing when the device cannot be opened for direct reads or holds neither FAT nor exFAT.
    static std::unique_ptr<FatVolume> Open(const std::string& device);
    // The file name in the folder at folder (a path as ReadFatDirectory takes it), matched exactly,
    // else as FAT does if only one entry matches so: where its bytes are. Nothing when it is not
    // there, is a folder, its name is given twice, or its entry or cluster chain does not add up
    // (an exFAT file whose valid length is not its length, a chain longer or shorter than its size).
    std::optional<FatFile> Locate(std::string_view folder, std::string_view name);
    // Reads the file's bytes from the device in order, a piece at a time; 0 or an errno.
    int Read(const FatFile& file, const std::function<void(const char* data, std::size_t size)>& take);

private:
    FatVolume();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace sortena::platform
