// What the program asks of the operating system besides copying files: where the running executable
// lives, where the user's configuration goes, whether a folder takes new files, and a clock.
#pragma once

#include <cstdint>
#include <string>

namespace sortena::platform {

// Full path of the running executable; empty if the system cannot tell.
std::string ExecutablePath();

// $XDG_CONFIG_HOME, else ~/.config; empty when neither can be had.
std::string ConfigHome();

// True when new files can be created in the folder.
bool IsDirectoryWritable(const std::string& dir);
// Why new files cannot be created in the folder: EACCES, EROFS, ENOENT ...; 0 when they can.
int DirectoryWriteError(const std::string& dir);

bool CreateDirectories(const std::string& dir);

// Monotonic milliseconds: the unit in which auto-scroll steps are timed.
std::int64_t Clock();

// Replaces the file with the bytes, or leaves it untouched when that cannot be done.
// On failure errorNumber holds the errno of the step that failed.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, int* errorNumber = nullptr);

}  // namespace sortena::platform
