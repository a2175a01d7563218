// A copy read back from the medium itself, not from the page cache that still holds what was just
// written: cheap sticks and card readers fail silently, and only bytes read from the medium tell.
// The file is flushed (fsync, which a FUSE program is asked to do too), its cached pages dropped
// (posix_fadvise DONTNEED) and then read and hashed; for a FUSE volume the device or image the
// program reads is flushed and dropped as well, or the program would be served from its cache.
#pragma once

#include "platform/ContentHash.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sortena::platform {

struct ReadBackResult {
    bool Read = false;  // false: Error says why the file could not be flushed or read
    int Error = 0;
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;  // ContentHash of what was read
};

// The read-back of a run's copies. volumeSource, where not empty, is the device or image a FUSE
// program serves their volume from (LocateOnVolume): it is flushed and dropped once, before the first
// copy is read, so that everything read after comes from the medium. flushed says the run's final
// flush has written the volume out and told its FUSE program to flush (syncfs, an fsync of the
// folder): each copy is then not flushed again, which costs a FUSE program a flush of its device
// per file.
class ReadBack {
public:
    explicit ReadBack(std::string volumeSource = {}, bool flushed = false);
    // Reads the regular file at path back past the caches.
    ReadBackResult File(const std::string& path);

private:
    std::string volumeSource_;
    bool flushed_;
    bool volumeDropped_ = false;
};

// One file, flushed and read back on its own.
ReadBackResult ReadBackPastCache(const std::string& path, const std::string& volumeSource = {});

namespace testing {
// Called with the file's path once it is flushed and before anything is dropped or read: a test
// changes the copy on the medium there, as a failing stick would. Empty to take it away.
void SetBeforeReadBack(std::function<void(const std::string& path)> hook);
}  // namespace testing

}  // namespace sortena::platform
