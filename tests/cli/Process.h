// Runs the built sortena-copy as a child process and collects what it wrote and how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sortena::testing {

struct ProcessResult {
    int ExitCode = -1;  // -1 when the process did not exit normally
    std::string Out;
    std::string Err;
};

struct ProcessOptions {
    std::string WorkDir;          // empty: the test's own
    bool ErrOnTerminal = false;   // standard error is a pseudo-terminal instead of a pipe
    std::string InputFile;        // standard input; empty: /dev/null
    // Called on a thread of its own once the process runs, with its id, while its output is read.
    std::function<void(int pid)> WhileRunning;
};

ProcessResult RunProcess(const std::string& exe, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

}  // namespace sortena::testing
