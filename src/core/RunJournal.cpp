#include "core/RunJournal.h"

#include "core/ErrorText.h"
#include "core/Translate.h"
#include "platform/FileCopy.h"
#include "platform/EntryReorder.h"
#include "platform/Medium.h"
#include "platform/RenameSet.h"
#include "platform/System.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena {

namespace {

constexpr std::string_view MagicV1 = "sortena run 1\n";  // no medium, no status-change time, no hash
constexpr std::string_view MagicV2 = "sortena run 2\n";  // copies only, without their sources
constexpr std::string_view Magic = "sortena run 3\n";

constexpr std::string_view KindWords[] = {"copy", "keep", "renaming", "rename", "remove"};

std::optional<JournalKind> KindOf(std::string_view word)
{
    for (std::size_t i = 0; i < std::size(KindWords); ++i) {
        if (word == KindWords[i])
            return static_cast<JournalKind>(i);
    }
    return std::nullopt;
}

// The journal's file is given room ahead of its records: a block at first, enough for a run of a few
// dozen files, then twice as much each time, by at most a megabyte, so that a long run grows it now
// and then only.
constexpr std::size_t FirstRoom = std::size_t(4) << 10;
constexpr std::size_t GrowStep = std::size_t(1) << 20;
// How long a record may wait in memory where the file cannot be mapped.
constexpr auto FlushEvery = std::chrono::milliseconds(250);

// The runs folder in the state folder; made when missing.
std::string RunsFolder(bool make)
{
    const std::string state = platform::StateFolder();
    if (state.empty())
        return {};
    const std::string runs = state + "/runs";
    if (make)
        mkdir(runs.c_str(), 0700);
    return runs;
}

// An undo may run from another folder than the run: the journal names paths from the root.
std::string Absolute(const std::string& path, const std::string& cwd)
{
    if (path.empty() || path.front() == '/' || cwd.empty())
        return path;
    return cwd + "/" + path;
}

std::string CurrentFolder()
{
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

std::int64_t NowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Text(const std::string& s)
{
    return std::to_string(s.size()) + "\n" + s + "\n";
}

// Reads "length\ntext\n" off the stream. A journal's file ends in zeros where a killed run had
// not written yet, and a record it was writing may have zeros in it: a path never has one.
bool ReadText(std::istream& in, std::string& out)
{
    std::size_t length = 0;
    if (!(in >> length) || in.get() != '\n' || length > (1u << 20))
        return false;
    out.assign(length, '\0');
    return in.read(out.data(), static_cast<std::streamsize>(length)) && in.get() == '\n' &&
           out.find('\0') == std::string::npos;
}

// A journal of a million copies takes about 200 MB; anything larger is not one of ours.
constexpr std::uint64_t LargestJournal = std::uint64_t(1) << 30;

bool ReadJournal(const std::string& path, RunRecord& run)
{
    // Read whole and without blocking: a FIFO or a device given a journal's name is passed over.
    std::string bytes;
    if (platform::ReadRegularFile(path, LargestJournal, bytes) != platform::ReadOutcome::Read)
        return false;
    const bool v1 = std::string_view(bytes).starts_with(MagicV1);
    const bool v2 = std::string_view(bytes).starts_with(MagicV2);
    if (!v1 && !v2 && !std::string_view(bytes).starts_with(Magic))
        return false;
    std::istringstream in(std::move(bytes));
    in.seekg(static_cast<std::streamoff>(Magic.size()));
    run.JournalPath = path;
    std::string word;
    if (!(in >> word) || word != "output" || in.get() != ' ' || !ReadText(in, run.OutputDir))
        return false;
    if (!v1 && (!(in >> word) || word != "medium" || in.get() != ' ' || !ReadText(in, run.Medium)))
        return false;
    if (!(in >> word >> run.StartedNs) || word != "started" || in.get() != '\n')
        return false;
    // Every whole record counts: a killed run's last one may be cut short.
    while (in >> word) {
        word.resize(std::min(word.size(), word.find('\0')));  // a word runs into the zeros after it
        if (word == "finished") {
            run.Finished = true;
            break;
        }
        if (word == "folder") {
            std::string folder;
            if (in.get() != ' ' || !ReadText(in, folder))
                break;
            run.Folders.push_back(std::move(folder));
            continue;
        }
        JournalEntry e;
        platform::MadeFile& m = e.Made;
        int replaced = 0;
        unsigned kind = 0;
        const std::optional<JournalKind> what = KindOf(word);
        if (!what || ((v1 || v2) && *what != JournalKind::Copy) || !(in >> m.Id.Dev >> m.Id.Ino >> m.Size >> m.MtimeNs))
            break;
        e.Kind = *what;
        if (!v1 && !(in >> m.CtimeNs >> kind >> m.Hash))
            break;
        if (!(in >> replaced) || kind > 2)
            break;
        if (!v1 && !v2) {
            int sourced = 0;
            core::SourceState source;
            if (!(in >> sourced >> source.Size >> source.MtimeNs))
                break;
            if (in.get() != ' ' || !ReadText(in, e.Target) || !ReadText(in, source.Path) || !ReadText(in, source.Recipe) ||
                !ReadText(in, e.From))
                break;
            if (sourced != 0)
                e.Source = std::move(source);
        } else if (in.get() != ' ' || !ReadText(in, e.Target)) {
            break;
        }
        m.Kind = static_cast<platform::HashKind>(kind);
        e.Replaced = replaced != 0;
        run.Entries.push_back(std::move(e));
    }
    return true;
}

// The output folder and the medium a journal's run went into, from its first lines alone: the
// head of a journal a run is still writing, or of an older kind (no medium), is read the same.
bool ReadJournalHead(const std::string& path, std::string& output, std::string& medium)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string bytes(2 * PATH_MAX + 256, '\0');
    struct stat st;
    const ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? pread(fd, bytes.data(), bytes.size(), 0) : -1;
    close(fd);
    if (n <= 0)
        return false;
    bytes.resize(static_cast<std::size_t>(n));
    const bool v1 = std::string_view(bytes).starts_with(MagicV1);
    if (!v1 && !std::string_view(bytes).starts_with(MagicV2) && !std::string_view(bytes).starts_with(Magic))
        return false;
    std::istringstream in(std::move(bytes));
    in.seekg(static_cast<std::streamoff>(Magic.size()));
    std::string word;
    if (!(in >> word) || word != "output" || in.get() != ' ' || !ReadText(in, output))
        return false;
    medium.clear();
    return v1 || ((in >> word) && word == "medium" && in.get() == ' ' && ReadText(in, medium));
}

// Which of the journals (oldest first) go so that count are left over. The oldest go first, but the
// newest journal of each output folder on its medium stays while older journals of other folders
// can go in its place: an update of that folder knows its copies by it, and a folder filled long
// ago would otherwise have its journal pushed out by runs into other folders.
std::vector<std::string> JournalsToRemove(const std::string& folder, const std::vector<std::string>& names,
                                          std::size_t count)
{
    std::vector<bool> newestOfFolder(names.size(), false);
    std::set<std::pair<std::string, std::string>> seen;
    for (std::size_t i = names.size(); i-- > 0;) {
        std::string output;
        std::string medium;
        if (ReadJournalHead(folder + "/" + names[i], output, medium))
            newestOfFolder[i] = seen.emplace(std::move(output), std::move(medium)).second;
    }
    // First the journals that are no folder's newest, oldest first; then, where that is not enough
    // (more folders than kept runs), the oldest folders' newest.
    std::vector<std::string> gone;
    for (const bool newest : {false, true}) {
        for (std::size_t i = 0; i < names.size() && gone.size() < count; ++i) {
            if (newestOfFolder[i] == newest)
                gone.push_back(names[i]);
        }
    }
    return gone;
}

// The journal's lock, taken without waiting: -1 (errno EWOULDBLOCK) while its run still goes.
int LockJournal(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool JournalInUse(const std::string& path)
{
    const int fd = LockJournal(path);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    return errno == EWOULDBLOCK;
}

std::vector<std::string> JournalFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name.starts_with("run-") && name.ends_with(".journal"))
                names.emplace_back(name);
        }
        closedir(dir);
    }
    return names;
}

}  // namespace

RunJournal::RunJournal(const std::string& outputDir, bool mapped, const platform::MediumInfo* medium)
{
    const std::string folder = RunsFolder(true);
    if (folder.empty())
        return;
    // The oldest go, so that the folder keeps the last runs only; a few at a time, now and then, and
    // while the run copies: giving back a file's blocks can take milliseconds (a journaling file
    // system under load, a disk mounted with discard).
    std::vector<std::string> old = JournalFiles(folder);
    if (old.size() + 1 >= KeptRuns + KeptRunsSlack) {
        std::sort(old.begin(), old.end());
        const std::size_t count = old.size() - KeptRuns + 1;
        pruner_ = std::thread([folder, old = std::move(old), count] {
            for (const std::string& name : JournalsToRemove(folder, old, count))
                unlink((folder + "/" + name).c_str());
        });
    }

    const std::int64_t now = NowNs();
    char name[64];
    std::snprintf(name, sizeof name, "run-%020lld-%d.journal", static_cast<long long>(now), static_cast<int>(getpid()));
    path_ = folder + "/" + name;
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        path_.clear();
        return;
    }
    // Held while the run goes, so that no undo takes back a run that is still making copies; the
    // system lets it go when the process ends, however it ends.
    flock(fd_, LOCK_EX | LOCK_NB);
    cwd_ = CurrentFolder();
    outputDir_ = Absolute(outputDir, cwd_);
    // The folder as it is now, links resolved, and its medium: an undo takes back nothing reached
    // through a link made since, or on another medium put at the same place.
    char resolved[PATH_MAX];
    resolvedDir_ = realpath(outputDir_.c_str(), resolved) ? std::string(resolved) : outputDir_;
    dirFd_ = open(outputDir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string identity;
    if (dirFd_ >= 0) {
        identity = platform::MediumIdentity(dirFd_);
        rules_ = platform::RulesFor(medium ? *medium : platform::DescribeMedium(dirFd_, false));
    }
    if (!resolvedDir_.empty() && resolvedDir_.back() != '/')
        resolvedDir_ += '/';
    const std::string head = std::string(Magic) + "output " + Text(resolvedDir_) + "medium " + Text(identity) +
                             "started " + std::to_string(now) + "\n";
    // Mapped, the first room is written with the head, zeros after it, in the one call that would
    // write the head alone: written, it has its blocks as allocating them would give them.
    std::string first = head;
    if (mapped && first.size() < FirstRoom)
        first.resize(FirstRoom, '\0');
    if (platform::WriteAllAt(fd_, first, 0) != 0) {
        close(fd_);
        fd_ = -1;
        unlink(path_.c_str());
        path_.clear();
        return;
    }
    used_ = head.size();
    written_ = first.size();
    if (!mapped || !Grow(0))
        StartFlusher();
    if (!outputDir_.empty() && outputDir_.back() != '/')
        outputDir_ += '/';
}

RunJournal::~RunJournal()
{
    Close();
    if (pruner_.joinable())
        pruner_.join();
    if (dirFd_ >= 0)
        close(dirFd_);
}

// Maps room for needed bytes more. The room is allocated, not only made part of the file: a page
// of a mapping the disk has no room for would kill the process when it is written to.
bool RunJournal::Grow(std::size_t needed)
{
    std::size_t size = mapped_ ? mapped_ : FirstRoom;
    while (size < used_ + needed + 1 || size == mapped_)
        size += std::min(size, GrowStep);
    const std::size_t from = std::max(mapped_, written_);
    if (size > from && fallocate(fd_, 0, static_cast<off_t>(from), static_cast<off_t>(size - from)) != 0)
        return false;
    void* map = map_ ? mremap(map_, mapped_, size, MREMAP_MAYMOVE)
                     : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED)
        return false;
    map_ = static_cast<char*>(map);
    mapped_ = size;
    return true;
}

void RunJournal::Unmap()
{
    if (map_)
        munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
}

void RunJournal::StartFlusher()
{
    Unmap();
    flusher_ = std::thread([this] {
        std::string batch;
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            wake_.wait_for(held, FlushEvery, [this] { return stopping_; });
            const bool stop = stopping_;
            batch.swap(pending_);
            held.unlock();
            if (!batch.empty() && platform::WriteAllAt(fd_, batch, static_cast<off_t>(used_)) == 0)
                used_ += batch.size();
            batch.clear();
            if (stop)
                return;
            held.lock();
        }
    });
}

void RunJournal::StopFlusher()
{
    if (!flusher_.joinable())
        return;
    {
        std::lock_guard<std::mutex> held(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    flusher_.join();
}

void RunJournal::Append(const char* data, std::size_t size)
{
    if (!flusher_.joinable()) {
        if (used_ + size <= mapped_ || Grow(size)) {
            // In one piece: a process killed while copying it leaves a record cut short, which
            // the reader drops, never one that reads as another.
            std::memcpy(map_ + used_, data, size);
            used_ += size;
            return;
        }
        StartFlusher();
    }
    std::lock_guard<std::mutex> held(lock_);
    pending_.append(data, size);
}

// The room beyond the records stays, as zeros, which a reader passes over: no more than the records
// hold, or a megabyte, and giving its blocks back would cost every run.
void RunJournal::Close()
{
    if (fd_ < 0)
        return;
    StopFlusher();
    Unmap();
    close(fd_);
    fd_ = -1;
}

namespace {

// A number and the blank or line end after it, as "%llu " or "%lld\n" would write it.
template <class Number>
void AppendNumber(std::string& out, Number n, char after = ' ')
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, n).ptr;
    out.append(text, static_cast<std::size_t>(end - text)).push_back(after);
}

// "length\ntext\n", as Text makes it, added to out.
void AppendText(std::string& out, const std::string& s)
{
    AppendNumber(out, s.size(), '\n');
    out.append(s).push_back('\n');
}

}  // namespace

// Made in place, without formatting or temporaries: the publishing thread notes every copy, and
// what it does per copy bounds the run.
void RunJournal::Put(JournalKind kind, const platform::MadeFile& made, bool replaced, const std::string& target,
                     const core::SourceState* source, const std::string& from)
{
    record_.assign(KindWords[static_cast<std::size_t>(kind)]).push_back(' ');
    AppendNumber(record_, static_cast<unsigned long long>(made.Id.Dev));
    AppendNumber(record_, static_cast<unsigned long long>(made.Id.Ino));
    AppendNumber(record_, static_cast<unsigned long long>(made.Size));
    AppendNumber(record_, static_cast<long long>(made.MtimeNs));
    AppendNumber(record_, static_cast<long long>(made.CtimeNs));
    AppendNumber(record_, static_cast<unsigned>(made.Kind));
    AppendNumber(record_, static_cast<unsigned long long>(made.Hash));
    AppendNumber(record_, replaced ? 1 : 0);
    AppendNumber(record_, source ? 1 : 0);
    AppendNumber(record_, static_cast<unsigned long long>(source ? source->Size : 0));
    AppendNumber(record_, static_cast<long long>(source ? source->MtimeNs : 0));
    AppendNumber(record_, target.size(), '\n');
    record_.append(target).push_back('\n');
    static const std::string none;
    AppendText(record_, source ? source->Path : none);
    AppendText(record_, source ? source->Recipe : none);
    AppendText(record_, from);
    Append(record_.data(), record_.size());
}

void RunJournal::Note(const std::string& target, bool replaced)
{
    Note(target, replaced, platform::MadeFile{});
}

void RunJournal::NoteUpdate(JournalKind kind, const std::string& name, const platform::MadeFile& made,
                            const core::SourceState* source, const std::string& from)
{
    if (fd_ < 0)
        return;
    Put(kind, made, false, resolvedDir_ + name, source, from.empty() ? from : resolvedDir_ + from);
}

// A copy in the output folder is named by the folder as resolved when the run started; where the
// copy could not tell what it is, it is looked at by its name.
void RunJournal::Note(const std::string& target, bool replaced, const platform::MadeFile& made,
                      const core::SourceState* source)
{
    if (fd_ < 0)
        return;
    // Made in buffers kept for the run: the publishing thread notes every copy.
    if (target.empty() || target.front() == '/' || cwd_.empty())
        notedPath_.assign(target);
    else
        notedPath_.assign(cwd_).append("/").append(target);
    const std::string& path = notedPath_;
    const std::string_view name = std::string_view(path).substr(std::min(path.size(), outputDir_.size()));
    // A copy in a subfolder of the run's is in the folder too: "01/001_a.mp3".
    const std::size_t slash = name.find('/');
    const bool inFolder = dirFd_ >= 0 && path.starts_with(outputDir_) && !name.empty() &&
                          (slash == std::string_view::npos ||
                           (slash > 0 && name.find('/', slash + 1) == std::string_view::npos && slash + 1 < name.size()));
    std::string& recorded = recordedPath_;
    if (inFolder)
        recorded.assign(resolvedDir_).append(name);
    else
        recorded.assign(path);
    if (made.Known) {
        Put(JournalKind::Copy, made, replaced, recorded, source, {});
        return;
    }
    // A copy that could not tell its hash either is read for it.
    const int fd = inFolder ? openat(dirFd_, path.c_str() + outputDir_.size(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                            : open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    platform::MadeFile seen = made;
    const bool looked = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (looked) {
        platform::TakeStat(st, rules_, seen);
        if (seen.Kind == platform::HashKind::None && platform::HashOfFile(fd, seen.Size, platform::HashKind::Whole, seen.Hash))
            seen.Kind = platform::HashKind::Whole;
    }
    if (fd >= 0)
        close(fd);
    if (looked)
        Put(JournalKind::Copy, seen, replaced, recorded, source, {});
}

void RunJournal::NoteFolder(const std::string& folder)
{
    if (fd_ < 0)
        return;
    std::string path = Absolute(folder, cwd_);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::string_view name = std::string_view(path).substr(std::min(path.size(), outputDir_.size()));
    if (path.starts_with(outputDir_) && !name.empty() && name.find('/') == std::string_view::npos)
        path = resolvedDir_ + std::string(name);
    record_ = "folder " + Text(path);
    Append(record_.data(), record_.size());
}

void RunJournal::Finish()
{
    if (fd_ < 0)
        return;
    Append("finished\n", 9);
    Close();
}

void RunJournal::Discard()
{
    if (dirFd_ >= 0) {
        close(dirFd_);
        dirFd_ = -1;
    }
    if (fd_ < 0)
        return;
    Close();
    unlink(path_.c_str());
    path_.clear();
}

std::size_t TakenBackCount(const RunRecord& run)
{
    std::size_t copies = 0;
    std::set<std::string_view> renamed;
    for (const JournalEntry& e : run.Entries) {
        copies += e.Kind == JournalKind::Copy ? 1 : 0;
        if (e.Kind == JournalKind::Rename || e.Kind == JournalKind::Renaming)
            renamed.insert(e.Target);
    }
    return copies + renamed.size();
}

std::vector<RunRecord> KnownRuns()
{
    std::vector<RunRecord> runs;
    const std::string folder = RunsFolder(false);
    if (folder.empty())
        return runs;
    for (const std::string& name : JournalFiles(folder)) {
        RunRecord run;
        if (ReadJournal(folder + "/" + name, run)) {
            run.Running = JournalInUse(run.JournalPath);
            runs.push_back(std::move(run));
        }
    }
    std::sort(runs.begin(), runs.end(), [](const RunRecord& a, const RunRecord& b) {
        return a.StartedNs != b.StartedNs ? a.StartedNs > b.StartedNs : a.JournalPath > b.JournalPath;
    });
    return runs;
}

namespace {

// The name of a copy in the run's folder, or nothing for a path that is not one there.
std::optional<std::string_view> NameInFolder(std::string_view target, std::string_view folder)
{
    if (folder.empty() || !target.starts_with(folder))
        return std::nullopt;
    target.remove_prefix(folder.size());
    if (folder.back() != '/') {
        if (!target.starts_with('/'))
            return std::nullopt;
        target.remove_prefix(1);
    }
    if (target.empty() || target == "." || target == ".." || target.find('/') != std::string_view::npos)
        return std::nullopt;
    return target;
}

// A copy in a subfolder of the run's folder: the subfolder's name and the copy's ("01", "001_a.mp3").
std::optional<std::pair<std::string, std::string>> NameInSubfolder(std::string_view target, std::string_view folder)
{
    if (folder.empty() || !target.starts_with(folder))
        return std::nullopt;
    std::string prefix(folder);
    if (prefix.back() != '/')
        prefix += '/';
    if (!target.starts_with(prefix))
        return std::nullopt;
    target.remove_prefix(prefix.size());
    const std::size_t slash = target.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view sub = target.substr(0, slash);
    const std::string_view name = target.substr(slash + 1);
    const auto plain = [](std::string_view part) {
        return !part.empty() && part != "." && part != ".." && part.find('/') == std::string_view::npos;
    };
    if (!plain(sub) || !plain(name))
        return std::nullopt;
    return std::make_pair(std::string(sub), std::string(name));
}

}  // namespace

UndoResult UndoRun(const RunRecord& run, bool dryRun)
{
    UndoResult result;
    // Held to the end: a run that is still going is refused, and no second undo runs beside this one.
    const int lock = LockJournal(run.JournalPath);
    if (lock < 0 && errno == EWOULDBLOCK) {
        result.Running = true;
        return result;
    }
    struct Closer {
        int Fd;
        ~Closer()
        {
            if (Fd >= 0)
                close(Fd);
        }
    } unlock{lock};
    // The folder by the path the run resolved, through no link: one made since (the folder moved
    // away and a link to another put in its place) leads to files the run never made.
    Closer folder{platform::OpenFolderWithoutLinks(run.OutputDir.c_str())};
    if (folder.Fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        result.LinkedFolder = run.OutputDir;
        return result;
    }
    platform::IdentityRules rules;
    if (folder.Fd >= 0) {
        if (!run.Medium.empty() && !platform::SameMedium(platform::MediumIdentity(folder.Fd), run.Medium)) {
            result.OtherMedium = true;
            return result;
        }
        rules = platform::RulesFor(platform::DescribeMedium(folder.Fd, false));
    }
    // The run's subfolders, each opened through no link and on the folder's own medium, as the folder.
    std::map<std::string, int> subfolders;
    struct SubfolderCloser {
        std::map<std::string, int>& Fds;
        ~SubfolderCloser()
        {
            for (const auto& [name, fd] : Fds) {
                if (fd >= 0)
                    close(fd);
            }
        }
    } closeSubfolders{subfolders};
    const auto subfolderFd = [&](const std::string& sub) {
        auto it = subfolders.find(sub);
        if (it == subfolders.end()) {
            int fd = folder.Fd >= 0 ? openat(folder.Fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
            struct stat top;
            struct stat inner;
            if (fd >= 0 && (fstat(folder.Fd, &top) != 0 || fstat(fd, &inner) != 0 || top.st_dev != inner.st_dev)) {
                close(fd);
                fd = -1;
            }
            it = subfolders.emplace(sub, fd).first;
        }
        return it->second;
    };
    // An update's renames, each by the last record of its file: the one made after the rename, or
    // only the one before it where the update was killed between the two.
    std::map<std::string, const JournalEntry*> renamed;
    for (const JournalEntry& e : run.Entries) {
        if (e.Kind == JournalKind::Keep || e.Kind == JournalKind::Remove)
            continue;
        if (e.Kind == JournalKind::Renaming || e.Kind == JournalKind::Rename) {
            const JournalEntry*& last = renamed[e.Target];
            if (!last || e.Kind == JournalKind::Rename)
                last = &e;
            continue;
        }
        int dirFd = folder.Fd;
        std::string file;
        if (const std::optional<std::string_view> name = NameInFolder(e.Target, run.OutputDir)) {
            file = *name;
        } else if (const auto inSub = NameInSubfolder(e.Target, run.OutputDir)) {
            dirFd = subfolderFd(inSub->first);
            file = inSub->second;
        } else {
            result.Outside.push_back(e.Target);
            continue;
        }
        struct stat st;
        if (dirFd < 0 || fstatat(dirFd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result.Gone.push_back(e.Target);
            continue;
        }
        if (e.Made.Kind == platform::HashKind::None) {
            result.Unproven.push_back(e.Target);
            continue;
        }
        bool same = false;
        if (S_ISREG(st.st_mode)) {
            const int fd = openat(dirFd, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            struct stat opened;
            same = fd >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
                   platform::StillAsMade(fd, opened, e.Made, rules);
            if (fd >= 0)
                close(fd);
        }
        if (!same) {
            result.Changed.push_back(e.Target);
            continue;
        }
        if (e.Replaced) {
            result.Replaced.push_back(e.Target);
            continue;
        }
        if (dryRun || unlinkat(dirFd, file.c_str(), 0) == 0)
            result.Removed.push_back(e.Target);
        else
            result.Failed.push_back(e.Target + " (" + ErrorText(errno) + ")");
    }
    // The renames go back once the copies are gone, whose names they may take back.
    std::vector<platform::RenameRequest> back;
    std::vector<std::string> backTargets;
    for (const auto& [target, e] : renamed) {
        const std::optional<std::string_view> name = NameInFolder(e->Target, run.OutputDir);
        const std::optional<std::string_view> from = NameInFolder(e->From, run.OutputDir);
        if (!name || !from) {
            result.Outside.push_back(e->Target);
            continue;
        }
        const std::string file(*name);
        struct stat st;
        // Not there: a killed update had not renamed it yet, and it has its old name still.
        if (folder.Fd < 0 || fstatat(folder.Fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Before the rename its status-change time was not known yet.
        platform::IdentityRules held = rules;
        held.Ctime = held.Ctime && e->Kind == JournalKind::Rename;
        bool same = false;
        if (S_ISREG(st.st_mode) && e->Made.Kind != platform::HashKind::None) {
            const int fd = openat(folder.Fd, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            struct stat opened;
            same = fd >= 0 && fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino &&
                   platform::StillAsMade(fd, opened, e->Made, held);
            if (fd >= 0)
                close(fd);
        }
        if (!same) {
            result.NotRenamedBack.push_back(e->Target);
            continue;
        }
        back.push_back({file, std::string(*from)});
        backTargets.push_back(e->Target);
    }
    if (dryRun) {
        result.RenamedBack = std::move(backTargets);
    } else if (!back.empty()) {
        const std::vector<platform::RenameResult> done = platform::RenameAll(folder.Fd, back);
        for (std::size_t i = 0; i < done.size(); ++i) {
            if (done[i].Outcome == platform::RenameOutcome::Done)
                result.RenamedBack.push_back(backTargets[i]);
            else
                result.NotRenamedBack.push_back(backTargets[i]);
        }
    }
    // A run killed while it made a copy under its own name may have left it part-written: removed
    // where it is provably that run's, as the next run into the folder would.
    if (!dryRun && !run.Finished && folder.Fd >= 0) {
        platform::OutputFolder output(run.OutputDir);
        // A killed update's renames and reordering end first: their files under our temporary
        // names are the user's copies, not leftovers.
        platform::FinishRenames(output.Fd());
        platform::FinishOrder(output.Fd());
        for (const std::string& partial : output.RemoveLeftovers().Partial)
            result.Partial.push_back(run.OutputDir + (run.OutputDir.ends_with('/') ? "" : "/") + partial);
        for (const std::string& made : run.Folders) {
            if (!NameInFolder(made, run.OutputDir))
                continue;
            platform::OutputFolder sub(made);
            for (const std::string& partial : sub.RemoveLeftovers().Partial)
                result.Partial.push_back(made + "/" + partial);
        }
    }
    // A subfolder the run made goes once it is empty; one that holds anything (a copy left, a file
    // of the user's) stays, and rmdir removes nothing but an empty folder.
    if (!dryRun && folder.Fd >= 0) {
        for (auto made = run.Folders.rbegin(); made != run.Folders.rend(); ++made) {
            const std::optional<std::string_view> name = NameInFolder(*made, run.OutputDir);
            if (name && unlinkat(folder.Fd, std::string(*name).c_str(), AT_REMOVEDIR) == 0)
                result.FoldersRemoved.push_back(*made);
        }
    }
    if (!dryRun)
        unlink(run.JournalPath.c_str());
    return result;
}

std::string RunTimeText(std::int64_t startedNs)
{
    const std::time_t seconds = static_cast<std::time_t>(startedNs / 1000000000);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return text;
}

std::string UndoConfirmText(const RunRecord& run)
{
    std::size_t replaced = 0;
    std::size_t copies = 0;
    std::set<std::string_view> renames;
    for (const JournalEntry& e : run.Entries) {
        replaced += e.Replaced ? 1 : 0;
        copies += e.Kind == JournalKind::Copy ? 1 : 0;
        if (e.Kind == JournalKind::Rename || e.Kind == JournalKind::Renaming)
            renames.insert(e.Target);
    }
    std::string text = Substitute(Tr("RunJournal", "%1 に「%2」へ行ったコピーを取り消します。"),
                                  {RunTimeText(run.StartedNs), run.OutputDir}) + "\n";
    if (!run.Finished)
        text += Tr("RunJournal", "このコピーは最後まで終わっていません (中止されたか、途中で止まりました)。") + "\n";
    text += Tr("RunJournal", "コピーした %n 件のファイルのうち、その後変更されていないものを削除します。", nullptr,
               copies - replaced) + "\n";
    if (!renames.empty())
        text += Tr("RunJournal", "名前を変更した %n 件のファイルは、元の名前に戻します。", nullptr, renames.size()) + "\n";
    if (replaced > 0)
        text += Tr("RunJournal", "このコピーは既にあった %n 件のファイルを上書きしました。"
                                 "上書きされたファイルは元に戻せません。"
                                 "削除するのは、このコピーが新しく作ったファイルだけです。", nullptr,
                   replaced) + "\n";
    text += Tr("RunJournal", "取り消しますか?");
    return text;
}

std::string NoRunToUndoText()
{
    return Tr("RunJournal", "取り消せるコピーはありません。");
}

std::string NotOurRunText()
{
    return Tr("RunJournal", "これはこのウィンドウが行ったコピーではありません (sortena-copy か別のウィンドウが行ったものです)。");
}

std::string UndoResultText(const UndoResult& result)
{
    if (result.Running)
        return Tr("RunJournal", "実行中のコピーは取り消せません。終わってから、もう一度取り消してください。") + "\n";
    if (result.OtherMedium)
        return Tr("RunJournal", "出力先には、コピーしたときとは別の媒体があります。何も削除しませんでした。") + "\n";
    if (!result.LinkedFolder.empty())
        return Substitute(Tr("RunJournal", "出力先「%1」はコピーの後でシンボリックリンクに置き換わっています。"
                                           "何も削除しませんでした。"), {result.LinkedFolder}) + "\n";
    std::string text =
        Tr("RunJournal", "%n 件のファイルを削除しました。", nullptr, result.Removed.size()) + "\n";
    if (!result.RenamedBack.empty())
        text += Tr("RunJournal", "%n 件のファイルを元の名前に戻しました。", nullptr, result.RenamedBack.size()) + "\n";
    if (!result.Partial.empty())
        text += Tr("RunJournal", "途中で止まったコピーの書きかけのファイル %n 件も削除しました。", nullptr,
                   result.Partial.size()) + "\n";
    const std::size_t left = result.Changed.size() + result.Replaced.size() + result.Failed.size() +
                             result.Outside.size() + result.Unproven.size() + result.NotRenamedBack.size();
    if (left > 0) {
        text += Tr("RunJournal", "次の %n 件は残しました:", nullptr, left) + "\n";
        for (const std::string& path : result.Changed)
            text += Substitute(Tr("RunJournal", "%1 (コピーの後で変更されたか、別のファイルに置き換わっています)"), {path}) + "\n";
        for (const std::string& path : result.Replaced)
            text += Substitute(Tr("RunJournal", "%1 (既にあったファイルを上書きしたもので、元のファイルは戻せません)"), {path}) + "\n";
        for (const std::string& path : result.Outside)
            text += Substitute(Tr("RunJournal", "%1 (コピーした出力先フォルダの外にあります)"), {path}) + "\n";
        for (const std::string& path : result.Unproven)
            text += Substitute(Tr("RunJournal", "%1 (古い形式の記録のため、コピーしたときのままか確かめられません)"), {path}) + "\n";
        for (const std::string& path : result.NotRenamedBack)
            text += Substitute(Tr("RunJournal", "%1 (名前を変更した後で変更されたか、元の名前が使われているため、そのままです)"), {path}) + "\n";
        for (const std::string& path : result.Failed)
            text += Substitute(Tr("RunJournal", "削除できませんでした: %1"), {path}) + "\n";
    }
    if (!result.Gone.empty())
        text += Tr("RunJournal", "%n 件のファイルは既にありませんでした。", nullptr, result.Gone.size()) + "\n";
    return text;
}

}  // namespace sortena
