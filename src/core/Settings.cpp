/*
 * Keeps the program's settings as INI text in memory and turns it into typed values and back.
 * SettingsFilePath picks the path, the TIniFile constructor reads the file, and the free Read and
 * Write functions move the recent files, options and window placement between it and their
 * structs. Nothing reaches the disk until UpdateFile runs, and UpdateFile refuses when the
 * constructor recorded a problem. Numbers that do not parse or are out of range fall back to
 * defaults instead of raising an error.
 */
#include "core/Settings.h"

#include "core/DeviceNames.h"
#include "core/Encoding.h"
#include "core/ErrorText.h"
#include "core/Translate.h"
#include "platform/System.h"

// Values are bytes in the system encoding; SimpleIni need not convert them.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace sortena {

struct TIniFile::Impl {
    CSimpleIniA Ini{true, false, false};  // UTF-8, one value per key, no multi-line values
    Impl() { Ini.SetSpaces(false); }         // "Key=Value", as Windows writes INI files
};

// impl_ exists before the file is looked at, so after a failed read the Read methods still work
// and give their defaults. Each case that must not lead to overwriting sets problem_, which
// UpdateFile checks.
TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)), impl_(std::make_unique<Impl>())
{
    std::string bytes;
    int error = 0;
    switch (platform::ReadRegularFile(fileName_, MaxSettingsBytes, bytes, &error)) {
    case platform::ReadOutcome::Read: impl_->Ini.LoadData(bytes.data(), bytes.size()); break;
    case platform::ReadOutcome::Missing: break;  // the first start: made at exit
    case platform::ReadOutcome::NotRegular:
        problem_ = Substitute(Tr("Settings", "設定ファイル「%1」は通常のファイルではないため、"
                                             "既定の設定で始め、このファイルは書き換えません。"),
                              {fileName_});
        break;
    case platform::ReadOutcome::TooLarge:
        problem_ = Substitute(Tr("Settings", "設定ファイル「%1」は 1 MiB を超えているため、"
                                             "既定の設定で始め、このファイルは書き換えません。"),
                              {fileName_});
        break;
    case platform::ReadOutcome::Failed:
        problem_ = Substitute(Tr("Settings", "設定ファイル「%1」を読み込めませんでした (%2)。"
                                             "既定の設定で始め、このファイルは書き換えません。"),
                              {fileName_, ErrorText(error)});
        break;
    }
}

// Defined here, where Impl is complete: unique_ptr cannot delete a type that is only declared.
TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    // The null default tells a missing key from one stored empty: "Device=" gives an empty string,
    // not def.
    const char* v = impl_->Ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    const char* v = impl_->Ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v)
        return def;
    char* end = nullptr;
    // Parsing stops at the first character that does not fit, so "1x" is true. With no digits, as
    // in "yes" or an empty value, end stays at v and def is returned.
    long n = std::strtol(v, &end, 10);
    if (end == v)
        return def;
    return n != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    impl_->Ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    // The true also removes the section once its last key is gone.
    impl_->Ini.Delete(section.c_str(), key.c_str(), true);
}

namespace {

constexpr const char* RecentSection = "Recent";

std::string RecentKey(std::size_t i)
{
    return "File" + std::to_string(i + 1);
}

}  // namespace

std::vector<std::string> ReadRecentFiles(const TIniFile& ini)
{
    std::vector<std::string> files;
    // A gap does not end the list: File1=a, File2 missing, File3=a, File4=b gives a, b.
    for (std::size_t i = 0; i < MaxRecentFiles; ++i) {
        const std::string path = ini.ReadString(RecentSection, RecentKey(i), "");
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    return files;
}

void WriteRecentFiles(TIniFile& ini, const std::vector<std::string>& files)
{
    // Covers every slot, not just the list's length: with three files, File4 to File8 are deleted,
    // or paths from a longer earlier list would come back at the next read.
    for (std::size_t i = 0; i < MaxRecentFiles; ++i) {
        if (i < files.size())
            ini.WriteString(RecentSection, RecentKey(i), files[i]);
        else
            ini.DeleteKey(RecentSection, RecentKey(i));
    }
}

std::vector<std::string> WithRecentFile(std::vector<std::string> files, const std::string& path)
{
    // Erasing first keeps path listed once. With eight files, a new path makes nine and the last
    // falls off; one already listed makes seven, then eight, and none is lost.
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > MaxRecentFiles)
        files.resize(MaxRecentFiles);
    return files;
}

namespace {

constexpr const char* OptionsSection = "Options";

}  // namespace

// Keys must be spelled as in WriteOptions, or a saved option silently returns to its default.
ProgramOptions ReadOptions(const TIniFile& ini)
{
    ProgramOptions options;
    options.PerCategory = ini.ReadBool(OptionsSection, "PerCategory", false);
    options.WritePlaylist = ini.ReadBool(OptionsSection, "WritePlaylist", false);
    options.Plays = ini.ReadString(OptionsSection, "Plays", "");
    options.ConvertTo = ini.ReadString(OptionsSection, "ConvertTo", "");
    options.Fit = ini.ReadString(OptionsSection, "Fit", "");
    options.TagTrack = ini.ReadBool(OptionsSection, "TagTrack", false);
    options.TagTitle = ini.ReadBool(OptionsSection, "TagTitle", false);
    options.Id3v23 = ini.ReadBool(OptionsSection, "Id3v23", false);
    options.Verify = ini.ReadBool(OptionsSection, "Verify", false);
    options.Device = ini.ReadString(OptionsSection, "Device", "");
    if (!IsDeviceName(options.Device))
        options.Device.clear();
    const std::string folderSize = ini.ReadString(OptionsSection, "FolderSize", "0");
    std::size_t size = 0;
    const auto [end, error] = std::from_chars(folderSize.data(), folderSize.data() + folderSize.size(), size);
    // The whole text must be one number within the limit: "200x" stops before the end, "-5" does
    // not parse as unsigned, and an overflowing number sets error. Each gives 0.
    options.FolderSize = error == std::errc() && end == folderSize.data() + folderSize.size() && size <= MaxFolderSize ? size : 0;
    return options;
}

void WriteOptions(TIniFile& ini, const ProgramOptions& options)
{
    ini.WriteBool(OptionsSection, "PerCategory", options.PerCategory);
    ini.WriteBool(OptionsSection, "WritePlaylist", options.WritePlaylist);
    ini.WriteString(OptionsSection, "Plays", options.Plays);
    ini.WriteString(OptionsSection, "ConvertTo", options.ConvertTo);
    ini.WriteString(OptionsSection, "Fit", options.Fit);
    ini.WriteBool(OptionsSection, "TagTrack", options.TagTrack);
    ini.WriteBool(OptionsSection, "TagTitle", options.TagTitle);
    ini.WriteBool(OptionsSection, "Id3v23", options.Id3v23);
    ini.WriteBool(OptionsSection, "Verify", options.Verify);
    ini.WriteString(OptionsSection, "Device", options.Device);
    ini.WriteString(OptionsSection, "FolderSize", std::to_string(options.FolderSize));
}

CopyTagOptions CopyTagsOf(const ProgramOptions& options)
{
    return CopyTagOptions{options.TagTrack, options.TagTitle, options.Id3v23};
}

namespace {

constexpr const char* WindowSection = "MainWnd";

// Stricter than ReadBool: "800px" or a number too big for int gives nullopt, as does a missing
// key, while "-20" is accepted because a window's left or top edge can be negative.
std::optional<int> ReadInt(const TIniFile& ini, const char* key)
{
    const std::string text = ini.ReadString(WindowSection, key, "");
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

WindowPlacement ReadWindowPlacement(const TIniFile& ini)
{
    WindowPlacement p;
    const auto left = ReadInt(ini, "Left");
    const auto top = ReadInt(ini, "Top");
    const auto width = ReadInt(ini, "Width");
    const auto height = ReadInt(ini, "Height");
    // Sizes from a hand-edited file are taken within what any screen could show.
    constexpr int Largest = 100000;
    // The four values count together or not at all: Width=800 with Height=0 leaves Known false and
    // the whole rectangle at 0.
    if (left && top && width && height && *width > 0 && *height > 0 && *width < Largest && *height < Largest &&
        std::abs(*left) < Largest && std::abs(*top) < Largest) {
        p.Known = true;
        p.Left = *left;
        p.Top = *top;
        p.Width = *width;
        p.Height = *height;
    }
    p.Maximized = ini.ReadBool(WindowSection, "Maximized", false);
    if (const auto cate = ReadInt(ini, "CateWidth"); cate && *cate > 0 && *cate < Largest)
        p.CateWidth = *cate;
    // The share is in thousandths, so 1 to 999 is taken; 0 or 1000 keeps the default of 450.
    if (const auto share = ReadInt(ini, "NameShare"); share && *share > 0 && *share < 1000)
        p.NameShare = *share;
    return p;
}

// Zeros survive the round trip: a width of 0 is refused on reading and gives Known false again,
// and a refused CateWidth of 0 stays 0.
void WriteWindowPlacement(TIniFile& ini, const WindowPlacement& p)
{
    ini.WriteString(WindowSection, "Left", std::to_string(p.Left));
    ini.WriteString(WindowSection, "Top", std::to_string(p.Top));
    ini.WriteString(WindowSection, "Width", std::to_string(p.Width));
    ini.WriteString(WindowSection, "Height", std::to_string(p.Height));
    ini.WriteBool(WindowSection, "Maximized", p.Maximized);
    ini.WriteString(WindowSection, "CateWidth", std::to_string(p.CateWidth));
    ini.WriteString(WindowSection, "NameShare", std::to_string(p.NameShare));
}

bool TIniFile::UpdateFile()
{
    // Without this, a file that was never read would be replaced by the defaults held in memory.
    if (!problem_.empty())
        return false;
    std::string bytes;
    if (impl_->Ini.Save(bytes) < 0)
        return false;
    std::size_t sep = FindLastSeparator(fileName_);
    // A bare name has no folder to make, and in "/a.ini" the separator is at 0, so the folder is
    // the root. The result is not checked here: if the folder is still missing, the write below
    // fails.
    if (sep != std::string::npos && sep > 0)
        platform::CreateDirectories(fileName_.substr(0, sep));
    return platform::WriteFileAtomically(fileName_, bytes) == platform::WriteOutcome::Written;
}

std::string ChangeFileExt(std::string_view fileName, std::string_view ext)
{
    std::size_t sep = FindLastSeparator(fileName);
    std::size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
    // The search covers the whole path, so the dot may belong to a folder: in "/a.b/prog" dot is 2
    // and nameStart 5, so ".ini" is appended instead of cutting the path to "/a".
    std::size_t dot = fileName.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot <= nameStart)
        return std::string(fileName) + std::string(ext);
    return std::string(fileName.substr(0, dot)) + std::string(ext);
}

std::string SettingsFilePath(std::string_view exeName)
{
    std::string beside = ChangeFileExt(exeName, ".ini");
    std::size_t sep = FindLastSeparator(beside);
    // The separator stays in dir, so an executable directly under the root probes "/" and not an
    // empty path.
    std::string dir = sep == std::string::npos ? std::string(".") : beside.substr(0, sep + 1);
    const bool installed = exeName.starts_with("/usr/") || exeName.starts_with("/opt/");
    if (!installed && platform::IsDirectoryWritable(dir))
        return beside;
    std::string config = platform::ConfigHome();
    if (config.empty())
        return beside;
    // "/opt/x/prog" ends in "/sortena/prog.ini". This folder may not exist yet; UpdateFile creates
    // it.
    return config + "/sortena/" + beside.substr(sep == std::string::npos ? 0 : sep + 1);
}

// ReadOptions keeps these texts as typed and they are parsed only here, so a mistyped value stays
// in the settings while the run does without it.
DeviceFormats DeviceFormatsOf(const ProgramOptions& options)
{
    DeviceFormats device;
    if (const auto plays = ParsePlayedFormats(options.Plays))
        device.Plays = *plays;
    device.ConvertTo = ParseAudioFormat(options.ConvertTo);
    if (!options.Fit.empty())
        device.Fit = ParsePictureBox(options.Fit);
    return device;
}

}  // namespace sortena
