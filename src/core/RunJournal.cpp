#include "core/RunJournal.h"

#include "core/ErrorText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sortena {

namespace {

constexpr std::string_view Magic = "sortena run 1\n";

// $XDG_STATE_HOME/sortena/runs, else ~/.local/state/sortena/runs; made when missing.
std::string RunsFolder(bool make)
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.local/state";
    else
        return {};
    const std::string runs = base + "/sortena/runs";
    if (make) {
        for (std::size_t at = 1; at != std::string::npos;) {
            at = runs.find('/', at + 1);
            mkdir(runs.substr(0, at).c_str(), 0700);
        }
    }
    return runs;
}

std::int64_t NowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Text(const std::string& s)
{
    return std::to_string(s.size()) + "\n" + s + "\n";
}

// Reads "length\ntext\n" off the stream.
bool ReadText(std::istream& in, std::string& out)
{
    std::size_t length = 0;
    if (!(in >> length) || in.get() != '\n' || length > (1u << 20))
        return false;
    out.assign(length, '\0');
    return in.read(out.data(), static_cast<std::streamsize>(length)) && in.get() == '\n';
}

bool ReadJournal(const std::string& path, RunRecord& run)
{
    std::ifstream in(path, std::ios::binary);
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

RunJournal::RunJournal(const std::string& outputDir)
{
    const std::string folder = RunsFolder(true);
    if (folder.empty())
        return;
    // The oldest go, so that the folder keeps the last runs only.
    std::vector<std::string> old = JournalFiles(folder);
    std::sort(old.begin(), old.end());
    for (std::size_t i = 0; i + KeptRuns <= old.size(); ++i)
        unlink((folder + "/" + old[i]).c_str());

    const std::int64_t now = NowNs();
    char name[64];
    std::snprintf(name, sizeof name, "run-%020lld-%d.journal", static_cast<long long>(now), static_cast<int>(getpid()));
    path_ = folder + "/" + name;
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    if (!WriteAll(fd_, std::string(Magic) + "output " + Text(outputDir) + "started " + std::to_string(now) + "\n")) {
        close(fd_);
        fd_ = -1;
        unlink(path_.c_str());
    }
}

RunJournal::~RunJournal()
{
    if (fd_ >= 0)
        close(fd_);
}

void RunJournal::Note(const std::string& target, bool replaced)
{
    struct stat st;
    if (fd_ < 0 || lstat(target.c_str(), &st) != 0)
        return;
    const std::int64_t mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    (void)WriteAll(fd_, "copy " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                            std::to_string(st.st_size) + " " + std::to_string(mtime) + " " + (replaced ? "1" : "0") +
                            " " + Text(target));
}

void RunJournal::Finish()
{
    if (fd_ >= 0)
        (void)WriteAll(fd_, "finished\n");
}

std::vector<RunRecord> KnownRuns()
{
    std::vector<RunRecord> runs;
    const std::string folder = RunsFolder(false);
    if (folder.empty())
        return runs;
    for (const std::string& name : JournalFiles(folder)) {
        RunRecord run;
        if (ReadJournal(folder + "/" + name, run))
            runs.push_back(std::move(run));
    }
    std::sort(runs.begin(), runs.end(), [](const RunRecord& a, const RunRecord& b) {
        return a.StartedNs != b.StartedNs ? a.StartedNs > b.StartedNs : a.JournalPath > b.JournalPath;
    });
    return runs;
}

UndoResult UndoRun(const RunRecord& run, bool dryRun)
{
    UndoResult result;
    for (const JournalEntry& e : run.Entries) {
        struct stat st;
        if (lstat(e.Target.c_str(), &st) != 0) {
            result.Gone.push_back(e.Target);
            continue;
        }
        const std::int64_t mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        const bool unchanged = S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == e.Dev &&
                               static_cast<std::uint64_t>(st.st_ino) == e.Ino &&
                               static_cast<std::uint64_t>(st.st_size) == e.Size && mtime == e.MtimeNs;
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

}  // namespace sortena
