// The settings file: an INI file named after the executable, read at start and written at exit.
#pragma once

#include "core/Conversion.h"
#include "core/CopyTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sortena {

// An INI file held in memory: read at construction, written by UpdateFile. Sections and keys that
// the program does not know are kept as they were. Only a regular file of at most MaxSettingsBytes
// is read; anything else there (a folder, a FIFO, a huge file, one that cannot be read) gives the
// defaults and is never written over.
class TIniFile {
public:
    static constexpr std::uint64_t MaxSettingsBytes = std::uint64_t(1) << 20;

    explicit TIniFile(std::string fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // A stored integer: 0 is false, any other number true; the default when the key is missing.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteBool(const std::string& section, const std::string& key, bool value);  // as 1 or 0
    void DeleteKey(const std::string& section, const std::string& key);

    // Writes the file, creating it and its folder if needed. False when that failed, or when the
    // file was left alone.
    bool UpdateFile();

    // Why the file there was not read and will be left alone, in the user's language; empty when it was read
    // or there was none.
    const std::string& Problem() const { return problem_; }

private:
    std::string fileName_;
    std::string problem_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The list files used last, most recent first: kept in the settings file's section "Recent" as
// File1 to File8, apart from the "OUT" section of the output folder.
inline constexpr std::size_t MaxRecentFiles = 8;
std::vector<std::string> ReadRecentFiles(const TIniFile& ini);
void WriteRecentFiles(TIniFile& ini, const std::vector<std::string>& files);
// The list with path put first, once, cut to MaxRecentFiles.
std::vector<std::string> WithRecentFile(std::vector<std::string> files, const std::string& path);

// The program's own options, in the settings file's section "Options" (the "OUT" section, which
// other programs read, stays as it is).
struct ProgramOptions {
    bool PerCategory = false;    // each category counts its numbers on its own
    bool WritePlaylist = false;  // a run writes an M3U8 of its copies into the output folder
    // For a device, as typed: the formats it plays ("mp3,m4a"; empty: all), what the other songs
    // become ("mp3"), the size pictures are fitted to ("1920x1080"; empty: as they are).
    std::string Plays;
    std::string ConvertTo;
    std::string Fit;
    // The copies' tags: the track number in list order, the number before the title, ID3v2.3.
    bool TagTrack = false;
    bool TagTitle = false;
    bool Id3v23 = false;
    bool Verify = false;  // each copy is read back after a run (the main window's box)
    // The device profile a run applies ("car-stereo"; empty: none), and the most copies a subfolder
    // of the output folder takes (0: no subfolders).
    std::string Device;
    std::size_t FolderSize = 0;
    bool operator==(const ProgramOptions&) const = default;
};
ProgramOptions ReadOptions(const TIniFile& ini);
void WriteOptions(TIniFile& ini, const ProgramOptions& options);
// The device's formats the options name; what does not parse counts as not given.
DeviceFormats DeviceFormatsOf(const ProgramOptions& options);
// What the options write into the copies' tags.
CopyTagOptions CopyTagsOf(const ProgramOptions& options);

// Where the main window was and how its columns were split when it last closed, in the section
// "MainWnd". Known is false when the file holds none (a first start) or values that make no sense.
struct WindowPlacement {
    bool Known = false;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Maximized = false;
    int CateWidth = 0;    // the category column in pixels; 0 for the designed width
    int NameShare = 450;  // the name column's share of the rest, in thousandths
    bool operator==(const WindowPlacement&) const = default;
};
WindowPlacement ReadWindowPlacement(const TIniFile& ini);
void WriteWindowPlacement(TIniFile& ini, const WindowPlacement& placement);

// The executable's path with its extension replaced by ".ini" (an extension is added when it has none).
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);

// Where the settings file lives: for an installed program (its executable under /usr or /opt) always
// in the user's configuration folder, in "sortena", root included, so that nothing is written into
// a system folder; for a program run from its build or an unpacked copy beside the executable when
// that folder takes new files, else in the configuration folder too.
std::string SettingsFilePath(std::string_view exeName);

}  // namespace sortena
