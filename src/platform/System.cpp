/*
 * Wraps Linux calls for folders, memory and whole files, mostly turning failure into a return
 * value: an empty string, false, an errno number or an outcome. A file is replaced through
 * AtomicFileWriter: Open makes a temporary file beside the target, Write fills it, and Commit
 * syncs it and renames it over the target, while Discard drops whatever was not committed. Both
 * ReadRegularFile overloads run the same ReadInto, which differs only in the buffer adapter it is
 * given. The one state shared across calls is the umask, which LearnUmask stores for KnownUmask.
 */
#include "platform/System.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <filesystem>
#include <new>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena::platform {

std::string ExecutablePath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// Gives the absolute path with links resolved, or an empty string when the path cannot be
// resolved, for example because it does not exist.
std::string RealFolderPath(const std::string& dir)
{
    char resolved[PATH_MAX];
    return realpath(dir.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsDirectoryNotLink(const std::string& path)
{
    // lstat, not stat: a link to a folder must answer false here.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty result means either an empty folder or one that could not be opened. The names come in
// the order readdir gives them, unsorted.
std::vector<std::string> FolderNames(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* folder = opendir(dir.c_str());
    if (!folder)
        return names;
    while (const dirent* e = readdir(folder)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(folder);
    return names;
}

std::string ConfigHome()
{
    // A relative XDG_CONFIG_HOME is ignored, so that the result does not hang on the working
    // directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // pw_dir points into storage that the library reuses, so it is copied into the returned
        // string before any further lookup.
        if (const passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir;
    }
    if (!home || !*home)
        return {};
    return std::string(home) + "/.config";
}

namespace {

// Unlike the fallback in ConfigHome, a home that is not an absolute path counts as none.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir;
    }
    return home && *home == '/' ? std::string(home) : std::string();
}

}  // namespace

std::string StateFolder()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const std::string home = HomeFolder(); !home.empty())
        base = home + "/.local/state";
    else
        return {};
    const std::string dir = base + "/sortena";
    // Made at the first run only: the folders above it are walked when it is missing.
    if (mkdir(dir.c_str(), 0700) != 0 && errno == ENOENT) {
        // Makes each prefix that ends before a slash, then the whole path once find returns npos:
        // /home/u/.local/state/sortena is tried as /home, /home/u, /home/u/.local and so on.
        // Starting after the first character skips the root. Results are ignored, since most
        // prefixes exist already; the stat below decides.
        for (std::size_t at = 1; at != std::string::npos;) {
            at = dir.find('/', at + 1);
            mkdir(dir.substr(0, at).c_str(), 0700);
        }
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : std::string();
}

bool IsDirectoryWritable(const std::string& dir)
{
    return DirectoryWriteError(dir) == 0;
}

int DirectoryWriteError(const std::string& dir)
{
    if (dir.empty() || dir.find('\0') != std::string::npos)
        return ENOENT;
    // The effective ids decide, as they will when the files are created.
    return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Returns 0 both for a new folder and for one already there; made tells them apart, so that a
// caller can know which folders are its own. Something else under that name gives ENOTDIR.
int MakeFolder(const std::string& path, bool& made)
{
    made = false;
    if (path.find('\0') != std::string::npos)
        return EINVAL;
    if (mkdir(path.c_str(), 0777) == 0) {
        made = true;
        return 0;
    }
    // Kept before the stat below, which may overwrite errno.
    const int error = errno;
    struct stat st;
    if (error == EEXIST)
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    return error;
}

bool RemoveEmptyFolder(const std::string& path)
{
    // rmdir refuses a folder that still has entries. A path with a NUL inside is turned away
    // first, because c_str() would end there and name another, shorter path.
    return path.find('\0') == std::string::npos && rmdir(path.c_str()) == 0;
}

bool CreateDirectories(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Asks for the end state, because create_directories returns false for a folder that existed
    // already, which is no failure here.
    return std::filesystem::is_directory(dir, ec);
}

namespace {
// Stays -1 until LearnUmask has run.
std::atomic<int> umaskKnown = -1;
}  // namespace

void LearnUmask()
{
    // The umask can only be read by setting it. With 0077 in the meantime, a file that another
    // thread creates in that gap comes out too private rather than too open.
    const mode_t mask = umask(0077);
    umask(mask);
    umaskKnown = static_cast<int>(mask & 0777);
}

int KnownUmask()
{
    return umaskKnown;
}

std::int64_t Clock()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so only differences between two
    // values mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void GiveBackFreedMemory()
{
    malloc_trim(0);
}

namespace {

// The file a path finally names, its symbolic links followed (a dangling one to where it points).
std::string FollowLinks(std::string path)
{
    // The bound ends the walk when links form a cycle.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // st_size is the length of the link's text, but some file systems, such as /proc, report 0
        // for it; PATH_MAX is the room then.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0)
            return path;
        target.resize(static_cast<std::size_t>(n));
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/b/link pointing to ../c becomes /a/b/../c.
        if (target.front() != '/') {
            const std::size_t slash = path.rfind('/');
            target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    return path;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

// May be called at any time and more than once: the descriptor and the name are both reset, so
// nothing is closed or unlinked twice.
void AtomicFileWriter::Discard()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!tmp_.empty())
        unlink(tmp_.c_str());
    tmp_.clear();
}

WriteOutcome AtomicFileWriter::Fail(int* errorNumber)
{
    // Taken before Discard, whose close and unlink may change errno. An error stored by Write
    // comes first, as errno may have moved on since.
    const int e = error_ != 0 ? error_ : errno;
    Discard();
    if (errorNumber)
        *errorNumber = e;
    return WriteOutcome::Failed;
}

// Drops any unfinished file first, so one writer can serve several files in turn. Written here
// means only that the temporary file is ready; NotRegular leaves errorNumber untouched.
WriteOutcome AtomicFileWriter::Open(const std::string& path, int* errorNumber)
{
    Discard();
    error_ = 0;
    if (path.empty() || path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return Fail(errorNumber);
    }
    // Replacing a link would leave the file it names as it was: the one the user meant to update.
    file_ = FollowLinks(path);
    struct stat st {};
    const bool exists = stat(file_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return WriteOutcome::NotRegular;
    // In the target's own folder, since rename cannot cross file systems.
    std::string tmp = file_ + ".XXXXXX";
    fd_ = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd_ < 0)
        return Fail(errorNumber);
    // Set only once the file exists, so that Discard never unlinks a name this writer did not
    // create.
    tmp_ = std::move(tmp);
    // Keep the permissions an existing file had; a new one gets the usual 0666 less the umask.
    if (exists) {
        fchmod(fd_, st.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        // mkostemp creates the file as 0600 and fchmod does not apply the umask, so it is taken
        // off by hand: a mask of 022 gives 0644.
        fchmod(fd_, 0666 & ~mask);
    }
    return WriteOutcome::Written;
}

// Keeps the first error and turns later calls into no-ops; the caller learns of it from Commit.
// The loop carries on after a partial write.
void AtomicFileWriter::Write(std::string_view bytes)
{
    if (fd_ < 0 || error_ != 0)
        return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// The data is synced before the rename, so that after a crash the name does not lead to a new file
// whose contents never reached the disk.
WriteOutcome AtomicFileWriter::Commit(int* errorNumber)
{
    if (fd_ < 0 || error_ != 0)
        return Fail(errorNumber);
    // The data and what it takes to read it back; the rest of the metadata may follow later.
    if (fdatasync(fd_) != 0)
        return Fail(errorNumber);
    const int fd = fd_;
    // Cleared before close, so that Discard, reached through Fail, does not close the same number
    // again; by then it could belong to another file.
    fd_ = -1;
    if (close(fd) != 0 || rename(tmp_.c_str(), file_.c_str()) != 0)
        return Fail(errorNumber);
    tmp_.clear();
    // The rename is only on disk once the folder is.
    const std::size_t slash = file_.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : file_.substr(0, slash + 1);
    // From here the new file is in place, so failing to open or sync the folder does not change
    // the result.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)fsync(dirFd);
        close(dirFd);
    }
    return WriteOutcome::Written;
}

WriteOutcome WriteFileAtomically(const std::string& path, const std::string& bytes, int* errorNumber)
{
    AtomicFileWriter writer;
    const WriteOutcome opened = writer.Open(path, errorNumber);
    if (opened != WriteOutcome::Written)
        return opened;
    writer.Write(bytes);
    return writer.Commit(errorNumber);
}

namespace {

// A large block is mapped from the system, so that it goes back to it when freed (the heap might
// keep it), and in huge pages where the system gives them on request: a list file of many
// megabytes is then read into a few hundred pages instead of tens of thousands.
constexpr std::size_t HugePage = std::size_t(2) << 20;

// Bytes aligned to a huge page, or nullptr.
char* MapHuge(std::size_t bytes)
{
    // One huge page more than asked for leaves room to align. If the map begins at 5 MiB, aligned
    // is 6 MiB: 1 MiB is unmapped in front and 1 MiB after the block. bytes must be a multiple of
    // the page size for the second munmap, which Reserve sees to.
    void* map = mmap(nullptr, bytes + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(map);
    const std::uintptr_t aligned = (begin + HugePage - 1) & ~(HugePage - 1);
    if (aligned > begin)
        munmap(map, aligned - begin);
    if (const std::uintptr_t tail = begin + HugePage - aligned; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    (void)madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

}  // namespace

// Mapped is the length of a block from MapHuge and must match it exactly; otherwise the block came
// from new[].
void FileBytes::Free::operator()(char* p) const
{
    if (Mapped > 0)
        munmap(p, Mapped);
    else
        delete[] p;
}

void FileBytes::Reserve(std::size_t n)
{
    if (n <= capacity_)
        return;
    std::size_t room = n;
    std::unique_ptr<char, Free> grown;
    if (n >= HugePage) {
        // Rounded up to whole huge pages: 5 MiB becomes 6 MiB. The deleter gets the same figure,
        // as that is what has to be unmapped.
        room = (n + HugePage - 1) / HugePage * HugePage;
        grown = std::unique_ptr<char, Free>(MapHuge(room), Free(room));
        if (!grown)
            throw std::bad_alloc();
    } else {
        grown = std::unique_ptr<char, Free>(new char[n]);
    }
    if (size_)
        std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = room;
}

void FileBytes::Clear()
{
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

namespace {

// The buffers ReadRegularFile reads into: a string, grown by resizing it, or FileBytes.
struct StringBuffer {
    std::string& Bytes;
    void Clear() { Bytes.clear(); }
    void Reserve(std::size_t n)
    {
        if (n > Bytes.size())
            Bytes.resize(n);
    }
    char* Data() { return Bytes.data(); }
    std::size_t Capacity() const { return Bytes.size(); }
    void SetSize(std::size_t n) { Bytes.resize(n); }
};

struct BlockBuffer {
    FileBytes& Bytes;
    void Clear() { Bytes.Clear(); }
    void Reserve(std::size_t n) { Bytes.Reserve(n); }
    char* Data() { return Bytes.Data(); }
    std::size_t Capacity() const { return Bytes.Capacity(); }
    void SetSize(std::size_t n) { Bytes.SetSize(n); }
};

// Buffer is passed by value but holds a reference, so the caller's object is filled. errorNumber
// is set only for Missing and Failed. A file of exactly maxBytes is still accepted.
template <class Buffer>
ReadOutcome ReadInto(const std::string& path, std::uint64_t maxBytes, Buffer bytes, int* errorNumber)
{
    bytes.Clear();
    auto failed = [&](int e) {
        if (errorNumber)
            *errorNumber = e;
        return e == ENOENT || e == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
    };
    if (path.empty() || path.find('\0') != std::string::npos)
        return failed(ENOENT);
    // Looking before opening keeps a FIFO from blocking and a device from being opened at all.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return ReadOutcome::NotRegular;
    // The path may have come to name something else since the stat: O_NONBLOCK keeps a FIFO from
    // waiting for a writer, O_NOCTTY a terminal from becoming the controlling one. The fstat then
    // checks what was really opened.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed(errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadOutcome::NotRegular;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return ReadOutcome::TooLarge;
    }
    // A byte more than the file holds: a file that has grown since fstat is noticed without moving
    // what was read.
    bytes.Reserve(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.Capacity()) {
            // The file has grown since fstat: read on, up to the limit.
            if (done > maxBytes) {
                close(fd);
                bytes.Clear();
                return ReadOutcome::TooLarge;
            }
            bytes.Reserve(std::min<std::uint64_t>(maxBytes + 1, done + 65536));
        }
        const ssize_t n = read(fd, bytes.Data() + done, bytes.Capacity() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            close(fd);
            bytes.Clear();
            return failed(e);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    // FileBytes rounds large room up to whole huge pages, so a file that grew can pass the limit
    // without filling the buffer and tripping the check in the loop.
    if (done > maxBytes) {
        bytes.Clear();
        return ReadOutcome::TooLarge;
    }
    bytes.SetSize(done);
    return ReadOutcome::Read;
}

}  // namespace

// Returns 0 or an errno number. pwrite leaves the descriptor's own position alone; on failure, the
// bytes already written stay in the file.
int WriteAllAt(int fd, std::string_view bytes, off_t offset)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and would repeat forever, so it is reported as EIO.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

ReadOutcome ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes, int* errorNumber)
{
    return ReadInto(path, maxBytes, StringBuffer{bytes}, errorNumber);
}

ReadOutcome ReadRegularFile(const std::string& path, std::uint64_t maxBytes, FileBytes& bytes, int* errorNumber)
{
    return ReadInto(path, maxBytes, BlockBuffer{bytes}, errorNumber);
}

}  // namespace sortena::platform
