// Real file systems for the media tests: an image made with mkfs and mounted by the kernel (through a
// loop device) or by a FUSE program, and taken down again when the object goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sortena::testing {

enum class FsKind { Ext4, Xfs, Btrfs, Tmpfs, Fat32, ExFat, Ntfs };

// The programs a command needs, looked up on PATH and in the sbin folders; empty when not found.
std::string FindTool(const std::string& name);

// Why this machine cannot make and mount the kind; empty when it can.
std::string WhyNotMountable(FsKind kind);

// Runs a tool to its end; false with what it printed in error when it fails.
bool RunTool(const std::string& tool, const std::vector<std::string>& args, std::string* output,
             std::string* error);

class MountedFs {
public:
    // Image and mount point go into workDir, which must exist and is not removed here.
    MountedFs(FsKind kind, const std::string& workDir);
    ~MountedFs();
    MountedFs(const MountedFs&) = delete;
    MountedFs& operator=(const MountedFs&) = delete;

    // Makes and mounts the file system. The size is the image's, or for tmpfs its size= option.
    // False with Error() saying what failed.
    bool Mount(std::uint64_t sizeMiB);
    // Options given to mkfs before the image (ext4 only: "-O", "^dir_index" for a folder that lists
    // its files in the order they were made). Set before Mount.
    void SetMkfsOptions(std::vector<std::string> options) { mkfsOptions_ = std::move(options); }
    // The same at the size that holds the ordinary tests' files.
    bool Mount() { return Mount(DefaultSizeMiB(kind_)); }
    // Takes the file system down and mounts its image again, as a stick pulled out and put back;
    // whileOut runs while it is out.
    bool Remount(const std::function<void()>& whileOut = {});
    // Sizes that hold the ordinary tests' files and that each mkfs accepts.
    static std::uint64_t DefaultSizeMiB(FsKind kind);

    const std::string& Dir() const { return dir_; }      // the mount point, no trailing slash
    const std::string& Image() const { return image_; }  // empty for tmpfs
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what);
    bool AttachLoop();
    bool MountImage(std::uint64_t sizeMiB);
    void Unmount();

    FsKind kind_;
    std::string dir_;
    std::string image_;
    std::string loop_;
    bool mounted_ = false;
    std::string error_;
    std::vector<std::string> mkfsOptions_;
};

}  // namespace sortena::testing
