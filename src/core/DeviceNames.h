// Names as a device shows them: the subfolders a run with a folder limit fills, a copy's name cut
// to the longest name the device shows, a name that is only the copy's number, and names in ASCII
// alone (DeviceAscii.h, through ICU, in a library of its own).
#pragma once

#include "core/DeviceProfile.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sortena {

// The most copies a subfolder may be set to take: no device reads more.
inline constexpr std::size_t MaxFolderSize = 1000000;

// Writes a name in ASCII alone (AsciiName, DeviceAscii.h, or the module's).
using AsciiNamer = std::string (*)(std::string_view text);

// How a run lays its copies out for a device: into subfolders of at most FolderSize copies, under
// names the device shows; and what the device takes, for the warnings of a plan that breaks it.
struct DeviceLayout {
    std::size_t FolderSize = 0;     // copies a subfolder (01, 02, ...); 0: all in the output folder
    bool NumberPerFolder = false;   // with FolderSize, each folder's copies numbered from the first number
    bool NumberOnlyNames = false;   // a copy is named by its number and extension alone
    std::size_t MaxNameLength = 0;  // names cut to this many characters; 0: as they are
    AsciiNamer Ascii = nullptr;     // names in ASCII alone through this; null: as they are
    // The device's own limits (its profile's), which the layout above may not keep to.
    std::string Device;                       // the profile's name; empty for none
    std::size_t DeviceFolderSize = 0;         // the most files a folder of the device shows; 0: any
    std::size_t MaxFolders = 0;               // the most folders it reads; 0: any
    DeviceFileSystem FileSystem = DeviceFileSystem::Any;

    // True when a copy's name is made other than the naming rule makes it.
    bool ChangesNames() const { return NumberOnlyNames || MaxNameLength > 0 || Ascii != nullptr; }
};

// --- subfolders of at most folderSize copies
// The folder of the copy at this place in the run (0-based), counted from 0.
std::size_t FolderIndex(std::size_t copyIndex, std::size_t folderSize);
// How many folders count copies fill.
std::size_t FolderCount(std::size_t count, std::size_t folderSize);
// The name of the folder at this index: its number from 1, zero-padded to the width the count of
// folders needs and never narrower than two digits ("01", "02", ... "100"), as devices that read
// numbered folders expect.
std::string FolderName(std::size_t folderIndex, std::size_t folderCount);

// --- names cut to what a device shows
// The number of characters of a UTF-8 name; each byte that does not start or continue a
// well-formed sequence counts as one.
std::size_t NameChars(std::string_view name);

// The extension of a file name, its dot included ("song.mp3" -> ".mp3"); empty when it has none.
// A name's leading dot starts no extension (".profile").
std::string_view NameExtension(std::string_view name);

// The name cut to at most maxChars characters. The characters of [numberBegin, numberEnd) (the
// copy's number) and the extension are kept whole: what follows the number is cut first, then what
// goes before it, always at the end of a whole character. When the number and the extension alone
// are longer, those are what is left. A name that fits, or maxChars 0 (no limit), comes back as it is.
std::string FitNameLength(std::string_view name, std::size_t numberBegin, std::size_t numberEnd,
                          std::size_t maxChars);

// The name of a copy that is only its number: the number text and the source's extension
// ("001" and "曲.MP3" -> "001.MP3").
std::string NumberOnlyName(std::string_view numberText, std::string_view sourceName);

}  // namespace sortena
