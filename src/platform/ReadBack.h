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
    ContentDigest Digest;
};

// Reads the regular file at path back past the caches. volumeSource, where not empty, is the
// device or image a FUSE program serves the file's volume from (VolumeSource).
ReadBackResult ReadBackPastCache(const std::string& path, const std::string& volumeSource = {});

namespace testing {
// Called with the file's path once it is flushed and before anything is dropped or read: a test
// changes the copy on the medium there, as a failing stick would. Empty to take it away.
void SetBeforeReadBack(std::function<void(const std::string& path)> hook);
}  // namespace testing

}  // namespace sortena::platform
