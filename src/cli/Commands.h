// What sortena-copy does: run a list file's numbered copy, make a list file from paths and
// playlists, and undo a run or list the runs it can undo. Each returns the program's exit code and
// writes its own messages.
#pragma once

#include "core/Conversion.h"
#include "core/CopyTags.h"
#include "core/DeviceProfile.h"

#include "core/Naming.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena::cli {

enum ExitCode : int {
    ExitAllCopied = 0,    // every entry was copied (a dry run: every entry would be)
    ExitSomeNotCopied = 1,  // or a made list left out a file it cannot hold
    ExitBadInput = 2,     // bad arguments, a list file that cannot be read, a refused output folder,
                          // output that could not be written
    // RunList's answer for a run stopped by a signal: 128 + its number. main ends the program by
    // the signal itself (StopSignal), so that a shell's loop stops too.
    ExitBySignal = 128,
};

struct RunOptions {
    std::string ListFile;  // "-" for standard input
    std::optional<std::string> OutDir;  // in place of the list file's
    bool DryRun = false;
    bool Json = false;
    bool Quiet = false;
    bool PerCategory = false;   // each category counts on its own, for this run
    std::string PlaylistName;   // an M3U8 of the copies written into the output folder; empty for none
    DeviceFormats Device;       // the formats the device plays, and what the other songs become
    CopyTagOptions Tags;        // what the copies' tags get
    bool Verify = false;        // read each copy back after the run, and the medium's order
    std::string DeviceName;     // the device profile to apply (--device); empty for none
    DeviceOptions DeviceByHand; // the device options given on the command line, over the profile's
    bool Update = false;        // bring the output folder up to date: copy only what is new, rename the rest
    bool KeepRemoved = false;   // with Update: the copies whose entry left the list stay
};

// The orders a made list can be put in.
enum class ListOrder { AsGiven, Natural, Track, Taken, Modified };

struct MakeListOptions {
    std::string ListFile;
    std::vector<std::string> Playlists;  // their entries come first, in their order
    std::vector<std::string> Files;  // "-" stands for the paths read from standard input
    ListOrder Order = ListOrder::AsGiven;
    bool NulSeparated = false;       // standard input's paths end with NUL (find -print0), not a line feed
    std::string OutDir;
    NamingFormat Format;
    bool Force = false;  // replace a list file that exists
    bool Quiet = false;
};

struct UndoOptions {
    bool List = false;    // list the runs known instead
    bool DryRun = false;
    bool Json = false;
    bool Quiet = false;
};

int RunList(const RunOptions& options);
// The signal (SIGINT, SIGTERM) that stopped the run, or 0.
int StopSignal();
int MakeList(const MakeListOptions& options);
int Undo(const UndoOptions& options);
// Lists the device profiles, a line each: the name and what it is for.
int ListDevices();

// "sortena-copy: " + text + "\n" on standard error.
void PrintError(const std::string& text);
// text + "\n" on standard error, in one write.
void Tell(std::string_view text);

}  // namespace sortena::cli
