#include "core/RunJournal.h"

#include "core/ErrorText.h"
#include "core/Translate.h"
#include "platform/FileCopy.h"
#include "platform/Medium.h"
#include "platform/System.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena {

namespace {

constexpr std::string_view Magic = "sortena run 1\n";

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
    std::istringstream in(std::move(bytes));
    std::string magic(Magic.size(), '\0');
    if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) || magic != Magic)
        return false;
    run.JournalPath = path;
    std::string word;
    if (!(in >> word) || word != "output" || in.get() != ' ' || !ReadText(in, run.OutputDir))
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
        JournalEntry e;
        int replaced = 0;
        if (word != "copy" || !(in >> e.Dev >> e.Ino >> e.Size >> e.MtimeNs >> replaced) || in.get() != ' ' ||
            !ReadText(in, e.Target))
            break;
        e.Replaced = replaced != 0;
        run.Entries.push_back(std::move(e));
    }
    return true;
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

RunJournal::RunJournal(const std::string& outputDir, bool mapped)
{
    const std::string folder = RunsFolder(true);
    if (folder.empty())
        return;
    // The oldest go, so that the folder keeps the last runs only. Removed while the run copies:
    // giving back a file's blocks can take a millisecond or more (a disk mounted with discard).
    std::vector<std::string> old = JournalFiles(folder);
    std::sort(old.begin(), old.end());
    if (old.size() >= KeptRuns) {
        old.resize(old.size() - KeptRuns + 1);
        pruner_ = std::thread([folder, old = std::move(old)] {
            for (const std::string& name : old)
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
    const std::string head = std::string(Magic) + "output " + Text(outputDir_) + "started " + std::to_string(now) + "\n";
    if (platform::WriteAllAt(fd_, head, 0) != 0) {
        close(fd_);
        fd_ = -1;
        unlink(path_.c_str());
        path_.clear();
        return;
    }
    used_ = head.size();
    if (!mapped || !Grow(0))
        StartFlusher();
    if (!outputDir_.empty() && outputDir_.back() != '/')
        outputDir_ += '/';
    dirFd_ = open(outputDir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
    if (fallocate(fd_, 0, static_cast<off_t>(mapped_), static_cast<off_t>(size - mapped_)) != 0)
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

void RunJournal::Put(std::uint64_t dev, std::uint64_t ino, std::uint64_t size, std::int64_t mtimeNs, bool replaced,
                     const std::string& target)
{
    char head[128];
    const int n = std::snprintf(head, sizeof head, "copy %llu %llu %llu %lld %d %zu\n",
                                static_cast<unsigned long long>(dev), static_cast<unsigned long long>(ino),
                                static_cast<unsigned long long>(size), static_cast<long long>(mtimeNs),
                                replaced ? 1 : 0, target.size());
    record_.assign(head, static_cast<std::size_t>(n)).append(target).push_back('\n');
    Append(record_.data(), record_.size());
}

void RunJournal::Note(const std::string& target, bool replaced)
{
    if (fd_ < 0)
        return;
    const std::string path = Absolute(target, cwd_);
    const std::string_view name = std::string_view(path).substr(std::min(path.size(), outputDir_.size()));
    const bool inFolder = dirFd_ >= 0 && path.starts_with(outputDir_) && !name.empty() &&
                          name.find('/') == std::string_view::npos;
    struct stat st;
    if ((inFolder ? fstatat(dirFd_, path.c_str() + outputDir_.size(), &st, AT_SYMLINK_NOFOLLOW)
                  : lstat(path.c_str(), &st)) != 0)
        return;
    Put(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::uint64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, replaced, path);
}

void RunJournal::Note(const std::string& target, bool replaced, const platform::MadeFile& made)
{
    if (!made.Known) {
        Note(target, replaced);
        return;
    }
    if (fd_ >= 0)
        Put(made.Id.Dev, made.Id.Ino, made.Size, made.MtimeNs, replaced, Absolute(target, cwd_));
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

// How far a copy can be told from another file by what stat says of it, on the run's medium as it
// is now. A stick put back, or a FUSE mount made again, has another device number; FAT and exFAT
// have no inode numbers (the system makes them up at each mount) and keep times to two seconds,
// finer only in memory until the medium is mounted again. There a copy is known by its name, size
// and time.
struct CopyIdentity {
    bool Device = true;
    bool Inode = true;
    std::int64_t TimeSlackNs = 0;
};

CopyIdentity IdentityOn(const std::string& outputDir)
{
    CopyIdentity identity;
    const int fd = open(outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return identity;
    const platform::MediumInfo medium = platform::DescribeMedium(fd, false);
    close(fd);
    const bool fat = medium.Family == platform::FsFamily::Fat || medium.Family == platform::FsFamily::ExFat;
    identity.Device = !medium.Removable;
    identity.Inode = !fat;
    identity.TimeSlackNs = fat ? std::int64_t(2) * 1000000000 : 0;
    return identity;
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
    struct Unlock {
        int Fd;
        ~Unlock()
        {
            if (Fd >= 0)
                close(Fd);
        }
    } unlock{lock};
    const CopyIdentity identity = IdentityOn(run.OutputDir);
    for (const JournalEntry& e : run.Entries) {
        struct stat st;
        if (lstat(e.Target.c_str(), &st) != 0) {
            result.Gone.push_back(e.Target);
            continue;
        }
        const std::int64_t mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        const std::int64_t timeApart = mtime > e.MtimeNs ? mtime - e.MtimeNs : e.MtimeNs - mtime;
        const bool unchanged = S_ISREG(st.st_mode) &&
                               (!identity.Device || static_cast<std::uint64_t>(st.st_dev) == e.Dev) &&
                               (!identity.Inode || static_cast<std::uint64_t>(st.st_ino) == e.Ino) &&
                               static_cast<std::uint64_t>(st.st_size) == e.Size && timeApart <= identity.TimeSlackNs;
        if (!unchanged) {
            result.Changed.push_back(e.Target);
            continue;
        }
        if (e.Replaced) {
            result.Replaced.push_back(e.Target);
            continue;
        }
        if (dryRun || unlink(e.Target.c_str()) == 0)
            result.Removed.push_back(e.Target);
        else
            result.Failed.push_back(e.Target + " (" + ErrorText(errno) + ")");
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
    for (const JournalEntry& e : run.Entries)
        replaced += e.Replaced ? 1 : 0;
    std::string text = Substitute(Tr("RunJournal", "%1 に「%2」へ行ったコピーを取り消します。"),
                                  {RunTimeText(run.StartedNs), run.OutputDir}) + "\n";
    if (!run.Finished)
        text += Tr("RunJournal", "このコピーは最後まで終わっていません (中止されたか、途中で止まりました)。") + "\n";
    text += Tr("RunJournal", "コピーした %n 件のファイルのうち、その後変更されていないものを削除します。", nullptr,
               run.Entries.size() - replaced) + "\n";
    if (replaced > 0)
        text += Tr("RunJournal", "このコピーは既にあった %n 件のファイルを上書きしました。"
                                 "上書きされたファイルは元に戻せません。"
                                 "削除するのは、このコピーが新しく作ったファイルだけです。", nullptr,
                   replaced) + "\n";
    text += Tr("RunJournal", "取り消しますか?");
    return text;
}

std::string UndoResultText(const UndoResult& result)
{
    if (result.Running)
        return Tr("RunJournal", "実行中のコピーは取り消せません。終わってから、もう一度取り消してください。") + "\n";
    std::string text =
        Tr("RunJournal", "%n 件のファイルを削除しました。", nullptr, result.Removed.size()) + "\n";
    const std::size_t left = result.Changed.size() + result.Replaced.size() + result.Failed.size();
    if (left > 0) {
        text += Tr("RunJournal", "次の %n 件は残しました:", nullptr, left) + "\n";
        for (const std::string& path : result.Changed)
            text += Substitute(Tr("RunJournal", "%1 (コピーの後で変更されたか、別のファイルに置き換わっています)"), {path}) + "\n";
        for (const std::string& path : result.Replaced)
            text += Substitute(Tr("RunJournal", "%1 (既にあったファイルを上書きしたもので、元のファイルは戻せません)"), {path}) + "\n";
        for (const std::string& path : result.Failed)
            text += Substitute(Tr("RunJournal", "削除できませんでした: %1"), {path}) + "\n";
    }
    if (!result.Gone.empty())
        text += Tr("RunJournal", "%n 件のファイルは既にありませんでした。", nullptr, result.Gone.size()) + "\n";
    return text;
}

}  // namespace sortena
