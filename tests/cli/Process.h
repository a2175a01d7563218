// Runs the built sortena-copy as a child process and collects what it wrote and how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sortena::testing {

struct ProcessResult {
    int ExitCode = -1;  // -1 when the process did not exit normally
    int Signal = 0;     // the signal that ended it, if one did
    std::string Out;
    std::string Err;
};

struct ProcessOptions {
    std::string WorkDir;          // empty: the test's own
    bool ErrOnTerminal = false;   // standard error is a pseudo-terminal instead of a pipe
    std::string InputFile;        // standard input; empty: /dev/null
    // Standard output, in place of the pipe read into Out: a file opened for writing ("/dev/full"),
    // "closed" for none at all, or "gone" for a pipe whose reader has left.
    std::string OutputTo;
    std::vector<int> IgnoredSignals;  // ignored when the program starts, as a background job's are
    // Called on a thread of its own once the process runs, with its id, while its output is read.
    std::function<void(int pid)> WhileRunning;
};

ProcessResult RunProcess(const std::string& exe, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

}  // namespace sortena::testing
