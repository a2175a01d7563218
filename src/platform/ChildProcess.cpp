/*
 * Runs a program in a forked child and gathers its output, its exit and any failure to start it.
 * RunChild prepares everything that allocates, forks, and lets StartInChild set up descriptors and
 * signals before the exec. A report pipe tells the parent whether the exec worked. The parent then
 * polls the output pipes together with the cancel's descriptor, waits for the exit, kills the
 * child if cancelled, and reaps it last. The pid stays reserved until that reaping, so the kills
 * must come before it.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sortena::platform {

// Non-blocking, so that a write in Raise cannot hang a signal handler. If no eventfd is to be had,
// fd_ is negative and RunChild looks at the flag at intervals instead.
CancelSignal::CancelSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelSignal::~CancelSignal()
{
    if (fd_ >= 0)
        close(fd_);
}

void CancelSignal::Raise() noexcept
{
    // The flag is set before the descriptor becomes readable, so a thread woken by poll already
    // finds IsRaised true. Nothing here reads the counter back, which keeps it readable for every
    // waiter.
    raised_.store(true, std::memory_order_release);
    if (fd_ >= 0) {
        // A signal handler can run between a failed call and the look at its errno, so the
        // interrupted code must find the value unchanged.
        const int saved = errno;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
        errno = saved;
    }
}

std::string FindProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The bound includes path.size() so that an empty last entry is still visited. For
    // "/usr/bin:/bin" start goes 0, 9, 14, and 14 is past the length of 13.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
        struct stat st {};
        // A folder can pass the X_OK test as well, hence the check for a regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

namespace {

// Through the system calls: glibc 2.36's header declares these without C linkage for C++.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int SignalPidFd(int fd, int sig) { return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0)); }

// Closes a descriptor when it goes out of scope.
struct Fd {
    int Value = -1;
    Fd() = default;
    explicit Fd(int value) : Value(value) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    void Reset()
    {
        if (Value >= 0)
            close(Value);
        Value = -1;
    }
};

// The child's ends are moved above the descriptors it is given (0 to 3), so that setting those
// up cannot overwrite one of them.
bool Lift(Fd& fd)
{
    // A negative value is an open or a duplication that failed, and errno still says why for the
    // caller.
    if (fd.Value < 0)
        return false;
    if (fd.Value >= 10)
        return true;
    const int high = fcntl(fd.Value, F_DUPFD_CLOEXEC, 10);
    fd.Reset();
    fd.Value = high;
    return high >= 0;
}

bool MakePipe(Fd& read, Fd& write)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    read.Value = fds[0];
    write.Value = fds[1];
    // Only the write end goes to the child's setup. The read end stays with the parent, so its
    // number does not matter there.
    return Lift(write);
}

// Between fork and exec only calls that are safe after a fork of a process with threads.
[[noreturn]] void StartInChild(const char* path, char* const* argv, pid_t parent, int devNull, int out, int err,
                               int file, int report)
{
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl took effect, and then no death signal would come. A
    // changed parent pid shows it.
    if (getppid() != parent)
        _exit(127);
    // The signal mask and ignored signals survive an exec, so without this the program would start
    // with whatever this thread had blocked or the process ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        signal(sig, SIG_DFL);
    // The file goes to 3 first, so that setting up the standard descriptors cannot overwrite it;
    // past those nothing but the report pipe (above 10) stays open.
    if (file >= 0) {
        // dup2 of 3 onto itself does nothing and would leave a close-on-exec flag set, so the flag
        // is cleared by hand.
        if (file == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (dup2(file, 3) != 3) {
            goto failed;
        }
    }
    if (dup2(devNull, 0) != 0 || dup2(out, 1) != 1 || dup2(err, 2) != 2)
        goto failed;
    // With a file and report at 12, this closes 4 to 11 and the next call 13 upwards. The report
    // pipe is close-on-exec, so a successful exec closes it too.
    close_range(file >= 0 ? 4 : 3, static_cast<unsigned>(report) - 1, 0);
    close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
    execve(path, argv, environ);
failed:
    const int error = errno;
    [[maybe_unused]] const ssize_t n = write(report, &error, sizeof error);
    _exit(127);
}

void KeepTail(std::string& text, const char* data, std::size_t size, std::size_t limit)
{
    // Trims only past twice the limit, so that a chatty child does not cost a move of the text at
    // each read. With a limit of 8192, 16000 bytes plus 4096 make 20096, over 16384, and the last
    // 8192 stay.
    text.append(data, size);
    if (text.size() > 2 * limit)
        text.erase(0, text.size() - limit);
}

// A carriage return ends a line too, so of a progress line rewritten in place only the latest
// state counts. "one\n two \n" gives "two".
std::string LastLine(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0) {
        while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' ||
                           text[end - 1] == '\t'))
            --end;
        std::size_t begin = text.find_last_of("\r\n", end == 0 ? 0 : end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
            ++begin;
        if (begin < end)
            return text.substr(begin, end - begin);
        end = begin;
    }
    return {};
}

}  // namespace

ChildResult RunChild(const std::string& path, const std::vector<std::string>& argv, const ChildOptions& options,
                     const CancelSignal* cancel)
{
    ChildResult result;
    if (cancel && cancel->IsRaised()) {
        result.Outcome = ChildOutcome::Cancelled;
        return result;
    }
    // The pointers lead into argv's own strings, which must stay unchanged until the exec. The
    // list is built before the fork because the child must not allocate.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    Fd devNull(open("/dev/null", O_RDWR | O_CLOEXEC));
    Fd errRead, errWrite, outRead, outWrite, reportRead, reportWrite;
    // On failure the outcome keeps its default, NotStarted, and the Fd objects close what was
    // opened. Without KeepOutput outRead stays at -1, and the loop below skips it.
    if (!Lift(devNull) || !MakePipe(errRead, errWrite) || !MakePipe(reportRead, reportWrite) ||
        (options.KeepOutput && !MakePipe(outRead, outWrite))) {
        result.Error = errno;
        return result;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        result.Error = errno;
        return result;
    }
    if (pid == 0)
        StartInChild(path.c_str(), args.data(), parent, devNull.Value,
                     options.KeepOutput ? outWrite.Value : devNull.Value, errWrite.Value, options.OutputFd,
                     reportWrite.Value);
    setpgid(pid, pid);  // the child does the same: whichever comes first, a kill of its group reaches it
    // The parent gives up its write ends, or its reads would never see the end of the pipes.
    errWrite.Reset();
    outWrite.Reset();
    reportWrite.Reset();
    Fd process(OpenPidFd(pid));

    int startError = 0;
    ssize_t got;
    // Blocks until the exec closes the pipe (0 bytes) or the child reports its errno. For a
    // missing program got is the size of an int and startError is ENOENT, so started is false.
    do
        got = read(reportRead.Value, &startError, sizeof startError);
    while (got < 0 && errno == EINTR);
    const bool started = got != static_cast<ssize_t>(sizeof startError);

    bool cancelled = false;
    std::string err;
    char buffer[4096];
    while (started && (errRead.Value >= 0 || outRead.Value >= 0)) {
        pollfd fds[3];
        nfds_t n = 0;
        // Places in fds shift as pipes close, so each is noted anew, with -1 for one not polled.
        // Once errors have ended, output is at 0 and the cancel at 1.
        int errAt = -1, outAt = -1, cancelAt = -1;
        if (errRead.Value >= 0) {
            errAt = static_cast<int>(n);
            fds[n++] = {errRead.Value, POLLIN, 0};
        }
        if (outRead.Value >= 0) {
            outAt = static_cast<int>(n);
            fds[n++] = {outRead.Value, POLLIN, 0};
        }
        if (cancel && cancel->Fd() >= 0) {
            cancelAt = static_cast<int>(n);
            fds[n++] = {cancel->Fd(), POLLIN, 0};
        }
        // Without a descriptor to wait on, the cancel is looked at ten times a second.
        const int timeout = cancel && cancel->Fd() < 0 ? 100 : -1;
        if (poll(fds, n, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((cancelAt >= 0 && fds[cancelAt].revents) || (cancel && cancel->IsRaised())) {
            cancelled = true;
            break;
        }
        // A hang-up sets revents as well. The read then returns 0 and Reset makes the value
        // negative, which takes the pipe out of the next poll.
        if (errAt >= 0 && fds[errAt].revents) {
            const ssize_t r = read(errRead.Value, buffer, sizeof buffer);
            if (r > 0)
                KeepTail(err, buffer, static_cast<std::size_t>(r), 8192);
            else if (r == 0 || errno != EINTR)
                errRead.Reset();
        }
        if (outAt >= 0 && fds[outAt].revents) {
            const ssize_t r = read(outRead.Value, buffer, sizeof buffer);
            if (r > 0)
                result.Output.append(buffer, static_cast<std::size_t>(r));
            else if (r == 0 || errno != EINTR)
                outRead.Reset();
        }
    }
    // The child may have closed its pipes and still run: its exit is waited for with the cancel.
    while (started && !cancelled && process.Value >= 0 && cancel) {
        // A pidfd becomes readable when its process ends, so one poll can wait for the exit and
        // the cancel together.
        pollfd fds[2] = {{process.Value, POLLIN, 0}, {cancel->Fd(), POLLIN, 0}};
        const int r = poll(fds, cancel->Fd() >= 0 ? 2 : 1, cancel->Fd() >= 0 ? -1 : 100);
        if (r < 0 && errno != EINTR)
            break;
        if (cancel->IsRaised()) {
            cancelled = true;
            break;
        }
        if (r > 0 && fds[0].revents)
            break;
    }
    if (cancelled) {
        if (process.Value < 0 || SignalPidFd(process.Value, SIGKILL) != 0)
            kill(pid, SIGKILL);
        kill(-pid, SIGKILL);  // and anything it started in its group
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.LastErrorLine = LastLine(err);
    // A failed start comes first, because that child ends with code 127 and would pass for a
    // normal exit. Cancelled comes before the status, or our own SIGKILL would be reported as
    // Signalled.
    if (!started) {
        result.Outcome = ChildOutcome::NotStarted;
        result.Error = startError;
    } else if (cancelled) {
        result.Outcome = ChildOutcome::Cancelled;
    } else if (WIFEXITED(status)) {
        result.Outcome = ChildOutcome::Exited;
        result.ExitCode = WEXITSTATUS(status);
    } else {
        result.Outcome = ChildOutcome::Signalled;
        result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return result;
}

}  // namespace sortena::platform
