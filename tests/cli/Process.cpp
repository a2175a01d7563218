/*
 * Starts a program with fork and execv, reads its standard output and standard error side by side,
 * and turns the wait status into an exit code or a signal. The pipes, or a pseudo-terminal for
 * standard error, are made before the fork; the child moves its ends onto the standard
 * descriptors, and the parent reads through Drain until both streams end or poll gives up. Only
 * then does it join the watcher thread and reap the child.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace sortena::testing {

namespace {

// Reads what is there; false when the other end is closed (a pty master then reports EIO).
bool Drain(int fd, std::string& into)
{
    // One read per call, so a busy stream cannot keep the other waiting. An interrupted read
    // counts as still open, and the caller polls again.
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

ProcessResult RunProcess(const std::string& exe, const std::vector<std::string>& args,
                         const ProcessOptions& options)
{
    ProcessResult result;
    int out[2];
    int err[2];
    if (pipe(out) != 0)
        return result;
    if (options.ErrOnTerminal) {
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 24;
        if (openpty(&err[0], &err[1], nullptr, nullptr, &size) != 0)
            return result;
    } else if (pipe(err) != 0) {
        return result;
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (!options.WorkDir.empty() && chdir(options.WorkDir.c_str()) != 0)
            _exit(127);
        const int in = open(options.InputFile.empty() ? "/dev/null" : options.InputFile.c_str(), O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (options.OutputTo == "closed") {
            close(STDOUT_FILENO);
        } else if (options.OutputTo == "gone") {
            // With the only read end closed, a write to standard output raises SIGPIPE, or fails
            // with EPIPE where that signal is ignored.
            int gone[2];
            if (pipe(gone) != 0)
                _exit(127);
            close(gone[0]);
            dup2(gone[1], STDOUT_FILENO);
            close(gone[1]);
        } else if (!options.OutputTo.empty()) {
            const int file = open(options.OutputTo.c_str(), O_WRONLY);
            if (file < 0)
                _exit(127);
            dup2(file, STDOUT_FILENO);
            close(file);
        } else {
            dup2(out[1], STDOUT_FILENO);
        }
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        for (const int signal : options.IgnoredSignals)
            std::signal(signal, SIG_IGN);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    // The parent's copies of the write ends must go, or the pipes would never report their end.
    close(out[1]);
    close(err[1]);
    std::thread watcher;
    if (options.WhileRunning && pid > 0)
        watcher = std::thread(options.WhileRunning, static_cast<int>(pid));

    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        // poll skips a negative descriptor and leaves its revents at 0, so a finished stream is
        // not read again.
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, 60000) <= 0)
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            outOpen = Drain(out[0], result.Out);
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            errOpen = Drain(err[0], result.Err);
    }
    close(out[0]);
    close(err[0]);
    // The child is not reaped yet, so its id cannot pass to another process while WhileRunning
    // still uses it.
    if (watcher.joinable())
        watcher.join();

    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            result.ExitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.Signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace sortena::testing
