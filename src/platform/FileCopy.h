// Copying one file the way the numbered copy needs it: content, permission bits and times; the new
// file appears under its name only when it is complete; with the overwrite guard on, a name that
// exists (or comes to exist while the copy runs) is never replaced.
#pragma once

#include <cstdint>
#include <string>

namespace sortena::platform {

enum class CopyStatus {
    Copied,
    TargetExists,      // the guard is on and the target name is taken (or a folder is in the way)
    SourceMissing,     // the source, or a folder on its path, does not exist
    NotRegular,        // the source is a folder, a FIFO, a device or a socket
    NoPermission,      // reading the source or writing into the folder is not allowed
    DiskFull,          // no space, or the quota is used up
    NameNotAllowed,    // the file system refuses the target name (too long, bad characters)
    TargetDirMissing,  // the folder of the target does not exist
    Other,             // anything else; Error holds the errno
};

struct CopyResult {
    CopyStatus Status = CopyStatus::Other;
    int Error = 0;             // errno of the step that failed; 0 when copied
    std::uint64_t Bytes = 0;   // bytes written when copied

    bool Ok() const { return Status == CopyStatus::Copied; }
};

// Copies source to target. A symbolic link as the source copies what it points to. With
// failIfExists the target is created only if its name is free at the moment the copy is published;
// without it an existing target is replaced in one step. A copy that fails leaves nothing under the
// target name. The data is not synced to disk.
CopyResult CopyFile(const std::string& source, const std::string& target, bool failIfExists);

enum class PathKind {
    Missing,     // nothing there (or a folder on the path is missing)
    Regular,     // a regular file, or a link to one
    NotRegular,  // a folder, FIFO, device, socket, or a link to one
    Unknown,     // cannot be told (no permission to look); a copy would report why
};

// What is at the path, following symbolic links. size receives a regular file's size.
PathKind ProbePath(const std::string& path, std::uint64_t* size = nullptr);

// True when something, even a dangling symbolic link, has this name: the guard would keep it.
bool PathExists(const std::string& path);

// True when the path names a folder (following symbolic links).
bool IsDirectory(const std::string& path);

namespace detail {
// CopyFile by the way taken where the file system has no unnamed files: a hidden temporary name in
// the target's folder, renamed (without replacing, with the guard on) when complete. For tests.
CopyResult CopyFileViaTemporaryName(const std::string& source, const std::string& target, bool failIfExists);
}  // namespace detail

}  // namespace sortena::platform
