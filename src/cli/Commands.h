// The two things sortena-copy does: run a list file's numbered copy, and make a list file from
// paths. Each returns the program's exit code and writes its own messages.
#pragma once

#include "core/Naming.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sortena::cli {

enum ExitCode : int {
    ExitAllCopied = 0,    // every entry was copied (a dry run: every entry would be)
    ExitSomeNotCopied = 1,
    ExitBadInput = 2,     // bad arguments, a list file that cannot be read, a refused output folder
    // A run stopped by a signal exits with 128 + its number, as shells report it: 130 for SIGINT
    // (Ctrl-C), 143 for SIGTERM.
    ExitBySignal = 128,
};

struct RunOptions {
    std::string ListFile;
    std::optional<std::string> OutDir;  // in place of the list file's
    bool DryRun = false;
    bool Json = false;
    bool Quiet = false;
};

struct MakeListOptions {
    std::string ListFile;
    std::vector<std::string> Files;  // "-" stands for the paths read from standard input
    bool NulSeparated = false;       // standard input's paths end with NUL (find -print0), not a line feed
    std::string OutDir;
    NamingFormat Format;
    bool Force = false;  // replace a list file that exists
    bool Quiet = false;
};

int RunList(const RunOptions& options);
int MakeList(const MakeListOptions& options);

// "sortena-copy: " + text + "\n" on standard error.
void PrintError(const std::string& text);

}  // namespace sortena::cli
