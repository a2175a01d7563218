// Device profiles: what a car stereo, a player module, a photo frame or a phone needs of a run, in
// an INI file the user can write (NAME.ini in $XDG_CONFIG_HOME/sortena/devices) beside the ones the
// program ships (in its data folder's "devices"). A profile sets any of the run's device options;
// the ones given on the command line or in the window win over it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// The file system a device reads.
enum class DeviceFileSystem { Any, Fat32, ExFat, Ntfs };
// "FAT32", "exFAT", "NTFS"; empty for Any.
std::string_view DeviceFileSystemName(DeviceFileSystem fileSystem);

// What a run does for a device. Each option is unset until a profile or the user sets it.
struct DeviceOptions {
    std::optional<std::size_t> FolderSize;     // at most this many copies in a folder; 0: no limit
    std::optional<std::size_t> MaxFolders;     // at most this many folders (a module reads 01 to 99); 0: any
    std::optional<bool> TagTrack;              // the track number is the copy's place in the run
    std::optional<bool> TagTitle;              // the copy's number goes before its title
    std::optional<bool> Id3v23;                // MP3 tags as ID3v2.3 with ID3v1.1 beside them
    std::optional<bool> Verify;                // each copy is read back after the run
    std::optional<DeviceFileSystem> FileSystem;
    std::optional<std::size_t> MaxNameLength;  // the longest name the device shows, in characters; 0: any
    std::optional<bool> AsciiNames;            // names in ASCII alone
    std::optional<bool> NumberOnlyNames;       // a copy is named by its number alone: 001.mp3
    std::optional<bool> NumberPerFolder;       // each folder's copies are numbered from the first number
    std::optional<int> Digits;                 // the digit count of the numbers

    bool operator==(const DeviceOptions&) const = default;
};

// The options of over where it sets them, those of base elsewhere: the command line over a profile.
DeviceOptions Overlay(const DeviceOptions& base, const DeviceOptions& over);

struct DeviceProfile {
    std::string Name;         // as --device takes it: the file's name without ".ini"
    std::string File;         // where it was read
    std::string Description;  // one line, in the user's language where the profile has it
    DeviceOptions Options;
    // Kept for what comes later, read but not yet acted on: the extensions of the files the device
    // plays (lower case, no dot) and the size of a frame's pictures. Empty and 0 when not said.
    std::vector<std::string> Formats;
    std::size_t PictureWidth = 0;
    std::size_t PictureHeight = 0;
};

// A profile's name takes letters, digits and "-_." and starts with neither a dot nor a dash, so
// that it names a file in the profile folders and nothing else.
bool IsDeviceName(std::string_view name);

// The folders profiles are looked for in, the first winning: the user's
// ($XDG_CONFIG_HOME/sortena/devices), then "devices" beside the executable (a build or an unpacked
// copy), then the installed data folder's.
std::vector<std::string> DeviceProfileFolders(std::string_view exePath);

struct DeviceProfileRead {
    std::optional<DeviceProfile> Profile;
    std::string Problem;  // why there is none, for the user; empty with a profile
    bool NotFound = false;  // no folder has a profile of that name
};

// The profile of that name from the first folder that has it.
DeviceProfileRead FindDeviceProfile(std::string_view name, const std::vector<std::string>& folders);
// The profile in one file; its name is the file's without ".ini".
DeviceProfileRead ReadDeviceProfile(const std::string& file);
// The profiles of every folder, by name, the first folder's where two have one name; unreadable ones
// are given with their Problem (and the name in Profile->Name).
std::vector<DeviceProfileRead> ListDeviceProfiles(const std::vector<std::string>& folders);

}  // namespace sortena
