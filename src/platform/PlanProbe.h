// What is at a path, and what a plan needs to know of its sources and targets, looked at for the
// many entries of a plan at a low cost (PlanProbe).
#pragma once

#include "platform/FileId.h"

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sortena::platform {

enum class PathKind {
    Missing,     // nothing there (or a folder on the path is missing)
    Regular,     // a regular file, or a link to one
    NotRegular,  // a folder, FIFO, device, socket, or a link to one
    Unknown,     // cannot be told (no permission to look); a copy would report why
};

// What is at the path, following symbolic links. size receives a regular file's size.
PathKind ProbePath(const std::string& path, std::uint64_t* size = nullptr);

// What a plan needs to know of a source.
struct SourceFacts {
    PathKind Kind = PathKind::Missing;
    std::uint64_t Size = 0;
    FileId Id;                 // of the file read (links followed)
    FileId NameId;             // of the name itself (the link, where it is one)
    bool Readable = true;      // false when opening it for reading would be refused
};
SourceFacts ProbeSource(const std::string& path);

enum class TargetKind { Free, Taken, Folder };
struct TargetFacts {
    TargetKind Kind = TargetKind::Free;
    FileId Id;              // of what has the name (a link itself, not what it points to)
    std::uint64_t Size = 0; // the room a replacement gives back
};
TargetFacts ProbeTarget(const std::string& path);

// What ProbeSource and ProbeTarget tell, for the many entries of a plan at a lower cost: a source is
// looked at through its folder, a few of which are held open at a time (the entries of a folder
// mostly come together), and a target is looked at only when one listing of the output folder, read
// once a few names were looked at one by one, has its name (or where a listing cannot rule a name
// out: a case-insensitive folder).
class PlanProbe {
public:
    explicit PlanProbe(const std::string& outputDir);
    ~PlanProbe();
    PlanProbe(const PlanProbe&) = delete;
    PlanProbe& operator=(const PlanProbe&) = delete;

    SourceFacts Source(const std::string& path);
    // name in the output folder, whose path (the output folder's with the name) is path.
    TargetFacts Target(const std::string& name, const std::string& path);

private:
    struct Folder {
        std::string Path;
        int Fd = -1;  // -1: it could not be opened, and its sources are looked at by path
        std::uint64_t LastUse = 0;
    };
    int FolderFd(std::string_view folder);
    void ReadListing();
    bool Listed(std::string_view name) const;

    static constexpr std::size_t DirectLooks = 8;
    int outFd_ = -1;
    std::size_t looks_ = 0;
    bool listingTried_ = false;
    bool listed_ = false;                 // the listing rules out the names it lacks
    std::vector<std::uint64_t> names_;    // the listing as a set of hashes (0: an empty slot)
    std::vector<Folder> folders_;
    std::uint64_t uses_ = 0;
};

// The sources of a long plan looked at ahead of it by a few threads, while the plan does the rest
// of its work: the looks cost it more than all else it does. Each thread takes the next run of
// neighbouring paths (the entries of a folder mostly come together) through a PlanProbe of its own,
// at most a window of runs ahead of the path the plan asks for. What a path is, is what
// PlanProbe::Source tells; it is only looked at a moment earlier.
class SourceLookahead {
public:
    // Gives the k-th path into path; called on the looking threads at once.
    using PathOf = std::function<void(std::size_t k, std::string& path)>;

    SourceLookahead(std::size_t count, PathOf pathOf, std::size_t threads);
    ~SourceLookahead();
    SourceLookahead(const SourceLookahead&) = delete;
    SourceLookahead& operator=(const SourceLookahead&) = delete;

    // False where no thread could be started: then nothing is looked at ahead.
    bool Looking() const { return !threads_.empty(); }
    // What the k-th path is, waiting while it is being looked at. Asked for with k growing: the
    // paths before k are not asked for again.
    SourceFacts Take(std::size_t k);

private:
    void Look();

    static constexpr std::size_t RunLength = 64;  // paths a thread takes at a time
    static constexpr std::size_t Window = 32;     // runs looked at ahead of the one asked for
    const std::size_t count_;
    const PathOf pathOf_;
    std::vector<SourceFacts> facts_;    // run r in slot r % Window
    std::vector<std::size_t> holds_;    // per slot: the run it holds, + 1; 0 none yet
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t nextRun_ = 0;   // the next run a thread takes
    std::size_t askedRun_ = 0;  // the run of the path asked for last: the runs before it are done with
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// True when something, even a dangling symbolic link, has this name: the guard would keep it.
bool PathExists(const std::string& path);

// True when the path names a folder (following symbolic links).
bool IsDirectory(const std::string& path);

}  // namespace sortena::platform
