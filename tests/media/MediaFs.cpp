/*
 * Runs the system's mkfs, mount and FUSE programs to put a real file system on an image file, or a
 * tmpfs, under a test's work folder. Mount creates the mount point and the image, formats it and
 * goes on to MountImage; Remount takes the mount down and enters MountImage again with the same
 * image, so the files survive. Programs are found by FindTool and run by RunTool, whose report
 * becomes the text in error_ when a step fails. loop_ and mounted_ record what is still in place,
 * and Unmount goes by them, whether called from Remount or the destructor.
 */
#include "MediaFs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

namespace sortena::testing {

namespace {

using namespace std::chrono_literals;

bool IsFuse(FsKind kind)
{
    return kind == FsKind::Fat32 || kind == FsKind::ExFat || kind == FsKind::Ntfs;
}

// exFAT is in this list and in IsFuse's: its FUSE program is given a loop device, while fusefat
// and ntfs-3g take the image file itself.
bool NeedsLoop(FsKind kind)
{
    return kind == FsKind::Ext4 || kind == FsKind::Xfs || kind == FsKind::Btrfs || kind == FsKind::ExFat;
}

// Must name each program that Mount, MountImage and Unmount run for the kind, or a test fails
// where it should skip. mdir and mcopy are for the tests, which read the FAT image with them.
std::vector<std::string> ToolsFor(FsKind kind)
{
    switch (kind) {
    case FsKind::Ext4: return {"mkfs.ext4", "losetup", "mount", "umount"};
    case FsKind::Xfs: return {"mkfs.xfs", "losetup", "mount", "umount"};
    case FsKind::Btrfs: return {"mkfs.btrfs", "losetup", "mount", "umount"};
    case FsKind::Tmpfs: return {"mount", "umount"};
    case FsKind::Fat32: return {"mkfs.vfat", "fusefat", "mdir", "mcopy", "umount"};
    case FsKind::ExFat: return {"mkfs.exfat", "mount.exfat-fuse", "losetup", "umount"};
    case FsKind::Ntfs: return {"mkfs.ntfs", "ntfs-3g", "umount"};
    }
    return {};
}

std::string Joined(const std::string& tool, const std::vector<std::string>& args)
{
    std::string s = tool;
    for (const std::string& a : args)
        s += " " + a;
    return s;
}

std::string Contents(int fd)
{
    std::string text;
    char buffer[4096];
    // The child wrote through the same open file, which moved its offset, so reading goes by
    // explicit offsets from 0. A descriptor of -1 just gives empty text.
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool IsMountPoint(const std::string& dir)
{
    // At the root of a mount, ".." leads to the folder outside it, so a file system mounted on dir
    // shows as a device number unlike its parent's.
    struct stat self;
    struct stat parent;
    return stat(dir.c_str(), &self) == 0 && stat((dir + "/..").c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

// Parallel tests asking for a free loop device at once can be handed the same one; the loser
// retries after a pause that differs between processes.
void PauseBeforeRetry(int attempt)
{
    static std::minstd_rand rng(static_cast<unsigned>(getpid()));
    // Attempt 0 waits 50 to 149 ms, attempt 9 waits 500 to 599 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50 * (attempt + 1) + rng() % 100));
}

}  // namespace

std::string FindTool(const std::string& name)
{
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    dirs += ":/usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
        if (dir.empty())
            continue;
        const std::string path = dir + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

std::string WhyNotMountable(FsKind kind)
{
    if (geteuid() != 0)
        return "mounting file systems needs root";
    if (IsFuse(kind) && access("/dev/fuse", R_OK | W_OK) != 0)
        return "no /dev/fuse on this machine";
    // A chroot whose /dev is the bare one debootstrap makes has no loop devices.
    if (NeedsLoop(kind) && access("/dev/loop-control", R_OK | W_OK) != 0)
        return "no /dev/loop-control on this machine";
    for (const std::string& tool : ToolsFor(kind)) {
        if (FindTool(tool).empty())
            return tool + " is not installed (scripts/deps.sh installs it)";
    }
    return {};
}

bool RunTool(const std::string& tool, const std::vector<std::string>& args, std::string* output,
             std::string* error)
{
    const std::string path = FindTool(tool);
    if (path.empty()) {
        if (error)
            *error = tool + " not found";
        return false;
    }
    // Into memory files, not pipes: a FUSE program's daemon keeps what it inherited open for as long
    // as the mount lives, so reading a pipe to its end would wait for the unmount.
    const int out = memfd_create("tool-out", MFD_CLOEXEC);
    const int err = memfd_create("tool-err", MFD_CLOEXEC);
    // Built before the fork, so the child allocates nothing between fork and execv. No shell is
    // involved: each argument arrives as it is, spaces included.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = out >= 0 && err >= 0 ? fork() : -1;
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        // The copies dup2 makes lack close-on-exec, so the tool keeps these three while the memory
        // files' own descriptors close at execv.
        dup2(devnull, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (output)
        *output = Contents(out);
    if (!ok && error) {
        const std::string how = pid > 0 && WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                                             : std::string("did not run or end");
        *error = Joined(tool, args) + " " + how + ":\n" + Contents(out) + Contents(err);
    }
    for (int fd : {out, err}) {
        if (fd >= 0)
            close(fd);
    }
    return ok;
}

MountedFs::MountedFs(FsKind kind, const std::string& workDir)
    : kind_(kind), dir_(workDir + "/mnt")
{
    if (kind != FsKind::Tmpfs)
        image_ = workDir + "/fs.img";
}

MountedFs::~MountedFs()
{
    // Comes first: rmdir fails on a folder that is still a mount point, and the image is in use
    // until then.
    Unmount();
    if (!image_.empty())
        unlink(image_.c_str());
    rmdir(dir_.c_str());
}

std::uint64_t MountedFs::DefaultSizeMiB(FsKind kind)
{
    switch (kind) {
    case FsKind::Xfs: return 320;    // mkfs.xfs refuses less than 300 MiB
    case FsKind::Btrfs: return 128;  // and mkfs.btrfs less than about 110 MiB
    default: return 64;
    }
}

bool MountedFs::Fail(const std::string& what)
{
    error_ = what;
    return false;
}

bool MountedFs::AttachLoop()
{
    std::string out;
    std::string err;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (RunTool("losetup", {"-f", "--show", image_}, &out, &err)) {
            // losetup prints the device's path and a newline, which is cut off here. Set only on
            // success, since Unmount detaches whatever this names.
            loop_ = out.substr(0, out.find('\n'));
            return true;
        }
        PauseBeforeRetry(attempt);
    }
    return Fail(err);
}

bool MountedFs::Mount(std::uint64_t sizeMiB)
{
    // Fails when the folder exists, as O_EXCL below does for the image, so Mount works once per
    // object; Remount is the way to mount again.
    if (mkdir(dir_.c_str(), 0755) != 0)
        return Fail("cannot make the mount point " + dir_);
    std::string err;
    if (!image_.empty()) {
        const int fd = open(image_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // MiB to bytes: 64 << 20 is 67108864. ftruncate only sets the length, so no data is
        // written here.
        const bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(sizeMiB << 20)) == 0;
        if (fd >= 0)
            close(fd);
        if (!sized)
            return Fail("cannot make the image " + image_);
    }

    bool made = true;
    switch (kind_) {
    case FsKind::Ext4: {
        std::vector<std::string> args{"-q", "-F"};
        args.insert(args.end(), mkfsOptions_.begin(), mkfsOptions_.end());
        args.push_back(image_);
        made = RunTool("mkfs.ext4", args, nullptr, &err);
        break;
    }
    case FsKind::Xfs: made = RunTool("mkfs.xfs", {"-q", "-f", image_}, nullptr, &err); break;
    case FsKind::Btrfs: made = RunTool("mkfs.btrfs", {"-q", "-f", image_}, nullptr, &err); break;
    // -F 32 picks the FAT width here, whereas -F for ext4 and NTFS forces the format onto
    // something that is not a block device.
    case FsKind::Fat32: made = RunTool("mkfs.vfat", {"-F", "32", image_}, nullptr, &err); break;
    case FsKind::ExFat: made = RunTool("mkfs.exfat", {image_}, nullptr, &err); break;
    case FsKind::Ntfs: made = RunTool("mkfs.ntfs", {"-F", "-Q", image_}, nullptr, &err); break;
    case FsKind::Tmpfs: break;
    }
    if (!made)
        return Fail(err);
    return MountImage(sizeMiB);
}

bool MountedFs::Remount(const std::function<void()>& whileOut)
{
    if (image_.empty())
        return Fail("a tmpfs keeps nothing to mount again");
    Unmount();
    if (whileOut)
        whileOut();
    // Only tmpfs reads the size, and it was turned away above.
    return MountImage(0);
}

bool MountedFs::MountImage(std::uint64_t sizeMiB)
{
    std::string err;
    // When the mount fails later on, loop_ stays set, so Unmount still detaches the device.
    if (NeedsLoop(kind_) && !AttachLoop())
        return false;

    bool ok = false;
    switch (kind_) {
    case FsKind::Ext4:
    case FsKind::Xfs:
    case FsKind::Btrfs: ok = RunTool("mount", {loop_, dir_}, nullptr, &err); break;
    case FsKind::Tmpfs:
        ok = RunTool("mount", {"-t", "tmpfs", "-o", "size=" + std::to_string(sizeMiB) + "m", "tmpfs", dir_},
                     nullptr, &err);
        break;
    // The kernel here has no vfat driver, so FAT goes through FUSE as well.
    case FsKind::Fat32: ok = RunTool("fusefat", {"-o", "rw+", image_, dir_}, nullptr, &err); break;
    case FsKind::ExFat: ok = RunTool("mount.exfat-fuse", {loop_, dir_}, nullptr, &err); break;
    case FsKind::Ntfs: ok = RunTool("ntfs-3g", {image_, dir_}, nullptr, &err); break;
    }
    if (!ok)
        return Fail(err);
    // Set before the wait, so that a mount which does not show up in the 5 seconds below (100
    // times 50 ms) is still unmounted later.
    mounted_ = true;
    // A FUSE program may return a moment before its mount answers.
    for (int i = 0; i < 100 && !IsMountPoint(dir_); ++i)
        std::this_thread::sleep_for(50ms);
    if (!IsMountPoint(dir_))
        return Fail(dir_ + " is not a mount point after mounting it");
    return true;
}

void MountedFs::Unmount()
{
    // Both parts clear their field whatever came of it, so calling this again with nothing mounted
    // in between does nothing.
    if (mounted_) {
        // A FUSE program may still be busy with the last requests for a moment.
        bool done = false;
        for (int attempt = 0; attempt < 50 && !done; ++attempt) {
            done = RunTool("umount", {dir_}, nullptr, nullptr);
            if (!done)
                std::this_thread::sleep_for(100ms);
        }
        // Never leave it mounted, even if something still holds it.
        if (!done)
            RunTool("umount", {"-l", dir_}, nullptr, nullptr);
        mounted_ = false;
    }
    // After the umount, because a device with a mounted file system on it is in use. Tried 20
    // times, 100 ms apart, then given up.
    if (!loop_.empty()) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (RunTool("losetup", {"-d", loop_}, nullptr, nullptr))
                break;
            std::this_thread::sleep_for(100ms);
        }
        loop_.clear();
    }
}

}  // namespace sortena::testing
