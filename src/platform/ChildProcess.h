// Other programs run as children (ffmpeg for conversions): found on PATH, started with an
// argument vector and no shell, waited for while their error output is kept, and ended at once
// when the run is cancelled.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace sortena::platform {

// A cancel that many waiting threads see at once: raised once, it stays raised. Raise is safe in
// a signal handler.
class CancelSignal {
public:
    CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;
    ~CancelSignal();

    void Raise() noexcept;
    bool IsRaised() const noexcept { return raised_.load(std::memory_order_acquire); }
    // Readable once raised, for poll().
    int Fd() const noexcept { return fd_; }

private:
    std::atomic<bool> raised_{false};
    int fd_ = -1;
};

// The full path of an executable named name in a folder of PATH (or of the system's default
// folders when PATH is unset); empty when there is none. Empty and relative entries of PATH are
// passed over: a program is never taken from the current folder.
std::string FindProgram(const std::string& name);

struct ChildOptions {
    // Given to the child as its descriptor 3 (where it can write a file it was handed), or none.
    int OutputFd = -1;
    // The child's standard output is kept in ChildResult::Output; otherwise it goes nowhere.
    bool KeepOutput = false;
};

enum class ChildOutcome {
    Exited,      // ExitCode says how
    Signalled,   // ended by Signal, not by us
    Cancelled,   // the cancel was raised and the child was killed
    NotStarted,  // Error says why (ENOENT: no such program, ...)
};

struct ChildResult {
    ChildOutcome Outcome = ChildOutcome::NotStarted;
    int ExitCode = 0;
    int Signal = 0;
    int Error = 0;
    std::string LastErrorLine;  // the last line the child wrote to its standard error, trimmed
    std::string Output;         // its standard output, when kept
    bool Succeeded() const { return Outcome == ChildOutcome::Exited && ExitCode == 0; }
};

// Runs the program at path (argv[0] is its name) and waits for it. The child reads nothing (its
// standard input is /dev/null), has a process group of its own, so that a terminal's Ctrl-C reaches
// only us, and dies with the thread that started it. When cancel is raised, the child is killed
// at once and reaped before this returns.
ChildResult RunChild(const std::string& path, const std::vector<std::string>& argv,
                     const ChildOptions& options = {}, const CancelSignal* cancel = nullptr);

}  // namespace sortena::platform
