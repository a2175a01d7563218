// A copy read back from the medium itself, not from the page cache that still holds what was just
// written: cheap sticks and card readers fail silently, and only bytes read from the medium tell.
// Below a FUSE program whose device or image can be read, a copy's bytes are read from there
// directly (FatVolume, in the medium's cluster order), past the page cache and the program's own.
// Elsewhere, and wherever the copy's entry is not found there with the size written, the file is
// flushed (fsync, which a FUSE program is asked to do too), its cached pages dropped (posix_fadvise
// DONTNEED) and then read and hashed through its file system; for a FUSE volume the device or image
// the program reads is flushed and dropped as well, or the program would be served from its cache.
#pragma once

#include "platform/ContentHash.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sortena::platform {

class FatVolume;

struct ReadBackResult {
    bool Read = false;  // false: Error says why the file could not be flushed or read
    int Error = 0;
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;     // ContentHash of what was read
    bool FromDevice = false;    // read from the volume's device directly, not through its file system
};

// A copy as it was written, to be read back.
struct WrittenCopy {
    std::string Path;          // through its file system
    std::string VolumeFolder;  // its folder on the volume ("/", "/Music/01"); empty where not known
    std::string Name;          // its name in that folder
    bool Whole = false;        // Size and Hash are of every byte written
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
};

// The read-back of a run's copies. volumeSource, where not empty, is the device or image a FUSE
// program serves their volume from (LocateOnVolume): copies are read from it directly where they can
// be; before the first copy is read through the file system, it is flushed and dropped once, so that
// everything read after comes from the medium. flushed says the run's final flush has written the
// volume out and told its FUSE program to flush (syncfs, an fsync of the folder): each copy is then
// not flushed again, which costs a FUSE program a flush of its device per file. May be used from
// several threads at once.
class ReadBack {
public:
    explicit ReadBack(std::string volumeSource = {}, bool flushed = false);
    ~ReadBack();
    // Reads the regular file at path back past the caches, through its file system.
    ReadBackResult File(const std::string& path);
    // Reads the copy back: from the volume's device where its entry is found there with the size
    // written and its bytes can be read (FromDevice), else as File does.
    ReadBackResult Copy(const WrittenCopy& copy);

private:
    ReadBackResult Through(const std::string& path, bool hooked);

    std::string volumeSource_;
    bool flushed_;
    std::once_flag volumeDropped_;
    std::once_flag deviceOpened_;
    std::unique_ptr<FatVolume> device_;
    std::atomic<bool> deviceWorks_{false};
};

// Reads every copy back with readers threads at once, whose waits for the medium overlap; the
// results in the copies' order.
std::vector<ReadBackResult> ReadBackCopies(ReadBack& readBack, const std::vector<WrittenCopy>& copies,
                                           unsigned readers = 4);

// One file, flushed and read back on its own.
ReadBackResult ReadBackPastCache(const std::string& path, const std::string& volumeSource = {});

namespace testing {
// Called with the file's path once it is flushed and before anything is dropped or read: a test
// changes the copy on the medium there, as a failing stick would. Empty to take it away.
void SetBeforeReadBack(std::function<void(const std::string& path)> hook);
}  // namespace testing

}  // namespace sortena::platform
