// What the program asks of the operating system besides copying files: where the running executable
// lives, where the user's configuration goes, whether a folder takes new files, and a clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace sortena::platform {

// Full path of the running executable; empty if the system cannot tell.
std::string ExecutablePath();

// $XDG_CONFIG_HOME, else ~/.config; empty when neither can be had.
std::string ConfigHome();

// The program's state folder, $XDG_STATE_HOME/sortena, else ~/.local/state/sortena, made (for the
// user alone) when missing; empty when there is no home or it cannot be made. Journals live there.
std::string StateFolder();

// True when new files can be created in the folder.
bool IsDirectoryWritable(const std::string& dir);
// Why new files cannot be created in the folder: EACCES, EROFS, ENOENT ...; 0 when they can.
int DirectoryWriteError(const std::string& dir);

bool CreateDirectories(const std::string& dir);
// Makes the folder at path (its parent must exist) or takes the folder already there, links
// followed. 0, with made saying whether this call made it; or the errno (ENOTDIR: a file that is
// no folder has the name).
int MakeFolder(const std::string& path, bool& made);
// Removes the folder at path when it is empty; true when it did.
bool RemoveEmptyFolder(const std::string& path);

// The folder's path as the kernel resolves it: absolute, with no symbolic link, "." or "..";
// empty when it cannot be resolved (a part is missing or cannot be looked at).
std::string RealFolderPath(const std::string& dir);

// True when the path names a folder that is not a symbolic link (to one).
bool IsDirectoryNotLink(const std::string& path);

// The names in the folder, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& dir);

// The process's umask, learnt by setting it and setting it back: to be called only where no other
// thread can be creating a file (a program's start). Until then, or without it, KnownUmask is -1
// and the umask is read from /proc where it is needed.
void LearnUmask();
int KnownUmask();

// Monotonic milliseconds: the unit in which auto-scroll steps are timed.
std::int64_t Clock();

// Hands the heap's free pages back to the system, so that the process holds what it uses after a
// large piece of work is freed rather than the most it ever used.
void GiveBackFreedMemory();

enum class WriteOutcome {
    Written,
    NotRegular,  // the path names a folder, a device, a FIFO ...: it is left as it is
    Failed,      // errorNumber says why; the file is as it was
};

// Replaces the file with the bytes in one step, or leaves it untouched when that cannot be done.
// A symbolic link is followed to the file it names, which is the one replaced (the link stays).
// The new file and its folder are synced to disk before it counts as written.
WriteOutcome WriteFileAtomically(const std::string& path, const std::string& bytes, int* errorNumber = nullptr);

// The same for bytes made a piece at a time: Open, Write each piece, Commit. They go to a
// temporary file beside the one replaced, which is removed unless Commit puts it in place.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Written when the temporary file is open; NotRegular and Failed as WriteFileAtomically.
    WriteOutcome Open(const std::string& path, int* errorNumber = nullptr);
    // A failure is kept for Commit, which then reports it; later pieces are dropped.
    void Write(std::string_view bytes);
    WriteOutcome Commit(int* errorNumber = nullptr);

private:
    void Discard();
    WriteOutcome Fail(int* errorNumber);

    std::string file_;  // the file replaced, its links followed
    std::string tmp_;
    int fd_ = -1;
    int error_ = 0;
};

enum class ReadOutcome {
    Read,
    Missing,     // nothing has the name
    NotRegular,  // a folder, a FIFO, a device ...: never opened for reading
    TooLarge,    // larger than the limit
    Failed,      // errorNumber says why
};

// Writes all size bytes at the offset, however many calls it takes; 0, or the errno that stopped it.
int WriteAllAt(int fd, std::string_view bytes, off_t offset);

// Reads a whole regular file of at most maxBytes bytes into bytes. Never blocks: what is not a
// regular file is refused before it is read.
ReadOutcome ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes,
                            int* errorNumber = nullptr);

// A file's bytes in a block of their own that is not cleared before it is read into: for files of
// many megabytes, where clearing costs as much as reading.
class FileBytes {
public:
    std::string_view View() const { return std::string_view(data_.get(), size_); }
    std::size_t Size() const { return size_; }

    // Room for at least n bytes, the ones held kept.
    void Reserve(std::size_t n);
    char* Data() { return data_.get(); }
    std::size_t Capacity() const { return capacity_; }
    void SetSize(std::size_t n) { size_ = n; }
    void Clear();

private:
    struct Free {
        Free() : Mapped(0) {}
        explicit Free(std::size_t mapped) : Mapped(mapped) {}
        void operator()(char* p) const;
        std::size_t Mapped;  // the bytes of a block mapped from the system; 0 for one from the heap
    };
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

ReadOutcome ReadRegularFile(const std::string& path, std::uint64_t maxBytes, FileBytes& bytes,
                            int* errorNumber = nullptr);

}  // namespace sortena::platform
