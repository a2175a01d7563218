/*
 * Finds device profiles, which are small INI files, and turns them into optional settings.
 * DeviceProfileFolders gives the folders in order of precedence; FindDeviceProfile and
 * ListDeviceProfiles both let the first folder holding a name win, and both read the file through
 * ReadDeviceProfile. A setting the file does not give stays unset, so Overlay can lay one set of
 * options over another. Errors come back as translated text in Problem, not as exceptions.
 */
#include "core/DeviceProfile.h"

#include "core/ErrorText.h"
#include "core/Translate.h"
#include "platform/System.h"

// Values are bytes in the system encoding, as in the settings file.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>

#ifndef SORTENA_DATA_FROM_BIN
#error "SORTENA_DATA_FROM_BIN names the data folder relative to the bin folder"
#endif

namespace sortena {

namespace {

constexpr const char* Section = "Device";
constexpr std::string_view Extension = ".ini";
// A profile is a few lines; anything much larger is not one.
constexpr std::uint64_t MaxProfileBytes = 64 * 1024;
// No device reads more; a larger number is a typing error.
constexpr std::size_t MaxCount = 1000000;

// Strips spaces and tabs only; other white space stays part of the value.
std::string Trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string Lower(std::string text)
{
    // Changes ASCII letters alone, so the bytes of multi-byte characters pass through unchanged.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::vector<std::string> CommaList(std::string_view text)
{
    std::vector<std::string> items;
    // A missing comma is taken as the end of the text, and the step past it then ends the loop.
    // Empty items are dropped: "MP3, ,FLAC" gives "mp3" and "flac".
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        std::string item = Lower(Trimmed(text.substr(at, comma - at)));
        if (!item.empty())
            items.push_back(std::move(item));
        at = comma + 1;
    }
    return items;
}

std::optional<std::size_t> ParseCount(const std::string& text)
{
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" stops before the end and is refused, as are "-1"
    // and 1000001. Zero is accepted.
    if (text.empty() || error != std::errc() || at != end || value > MaxCount)
        return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(const std::string& text)
{
    const std::string value = Lower(text);
    if (value == "1" || value == "true" || value == "yes" || value == "on")
        return true;
    if (value == "0" || value == "false" || value == "no" || value == "off")
        return false;
    return std::nullopt;
}

std::optional<DeviceFileSystem> ParseFileSystem(const std::string& text)
{
    const std::string value = Lower(text);
    if (value == "any")
        return DeviceFileSystem::Any;
    if (value == "fat32" || value == "fat")
        return DeviceFileSystem::Fat32;
    if (value == "exfat")
        return DeviceFileSystem::ExFat;
    if (value == "ntfs")
        return DeviceFileSystem::Ntfs;
    return std::nullopt;
}

std::string NameOfFile(const std::string& file)
{
    std::string name = std::filesystem::path(file).filename().string();
    // The size test leaves a file called just ".ini" with its full name instead of an empty one.
    if (name.size() > Extension.size() && name.ends_with(Extension))
        name.resize(name.size() - Extension.size());
    return name;
}

// Reads the profile's keys; the first one that cannot be read is the problem.
class ProfileReader {
public:
    // Only references are kept, so the INI data and the file name must outlive the reader.
    ProfileReader(const CSimpleIniA& ini, const std::string& file) : ini_(ini), file_(file) {}

    const std::string& Problem() const { return problem_; }

    std::optional<std::string> Text(const char* section, const char* key) const
    {
        // A missing key gives nullopt, while a key with a blank value gives an empty string. Read
        // treats the two alike.
        const char* value = ini_.GetValue(section, key, nullptr);
        if (!value)
            return std::nullopt;
        return Trimmed(value);
    }

    template <typename T, typename Parse>
    void Read(const char* section, const char* key, std::optional<T>& into, Parse parse)
    {
        const std::optional<std::string> text = Text(section, key);
        // A missing or blank value leaves the option unset, which is different from setting it to
        // 0 or false. Once a problem is noted, later reads do nothing, so the first one is what
        // gets reported.
        if (!text || text->empty() || !problem_.empty())
            return;
        if (const auto value = parse(*text)) {
            into = static_cast<T>(*value);
            return;
        }
        problem_ = Substitute(Tr("DeviceProfile", "機器の設定「%1」の %2=%3 は読めません。"), {file_, key, *text});
    }

private:
    const CSimpleIniA& ini_;
    const std::string& file_;
    std::string problem_;
};

}  // namespace

std::string_view DeviceFileSystemName(DeviceFileSystem fileSystem)
{
    // Any has no name to show and gives an empty view. The return after the switch covers a value
    // outside the enumeration.
    switch (fileSystem) {
    case DeviceFileSystem::Any: return {};
    case DeviceFileSystem::Fat32: return "FAT32";
    case DeviceFileSystem::ExFat: return "exFAT";
    case DeviceFileSystem::Ntfs: return "NTFS";
    }
    return {};
}

DeviceOptions Overlay(const DeviceOptions& base, const DeviceOptions& over)
{
    DeviceOptions merged = base;
    // What counts is whether the value is set, not what it is: a Verify of false in over replaces
    // true in base, and an unset one leaves base's. A field added to DeviceOptions needs its own
    // line below, or over's value for it is lost.
    const auto take = [](auto& into, const auto& from) {
        if (from)
            into = from;
    };
    take(merged.FolderSize, over.FolderSize);
    take(merged.MaxFolders, over.MaxFolders);
    take(merged.TagTrack, over.TagTrack);
    take(merged.TagTitle, over.TagTitle);
    take(merged.Id3v23, over.Id3v23);
    take(merged.Verify, over.Verify);
    take(merged.FileSystem, over.FileSystem);
    take(merged.MaxNameLength, over.MaxNameLength);
    take(merged.AsciiNames, over.AsciiNames);
    take(merged.NumberOnlyNames, over.NumberOnlyNames);
    take(merged.NumberPerFolder, over.NumberPerFolder);
    take(merged.Digits, over.Digits);
    return merged;
}

bool IsDeviceName(std::string_view name)
{
    // FindDeviceProfile joins the name into a path. With no slash allowed and no dot in front, it
    // cannot point outside the folder searched.
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.front() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

std::vector<std::string> DeviceProfileFolders(std::string_view exePath)
{
    std::vector<std::string> folders;
    // The user's own folder comes first, so a profile there takes the place of one with the same
    // name beside the program. Without a configuration home it is left out.
    if (const std::string config = platform::ConfigHome(); !config.empty())
        folders.push_back(config + "/sortena/devices");
    const std::filesystem::path exeDir = std::filesystem::path(exePath).parent_path();
    // A path with no folder part says nothing of where the program lies, so neither folder beside
    // it is added.
    if (!exeDir.empty()) {
        folders.push_back((exeDir / "devices").string());
        const std::string data = (exeDir / SORTENA_DATA_FROM_BIN / "devices").lexically_normal().string();
        // The data folder may turn out to be the one just added; the comparison is of the text
        // alone.
        if (data != folders.back())
            folders.push_back(data);
    }
    return folders;
}

DeviceProfileRead ReadDeviceProfile(const std::string& file)
{
    DeviceProfileRead read;
    std::string bytes;
    int error = 0;
    // Each outcome other than Read returns with a Problem and no Profile. The size limit is
    // applied by the read itself, before any parsing.
    switch (platform::ReadRegularFile(file, MaxProfileBytes, bytes, &error)) {
    case platform::ReadOutcome::Read: break;
    case platform::ReadOutcome::Missing:
        read.Problem = Substitute(Tr("DeviceProfile", "機器の設定「%1」がありません。"), {file});
        return read;
    case platform::ReadOutcome::NotRegular:
        read.Problem = Substitute(Tr("DeviceProfile", "機器の設定「%1」は通常のファイルではありません。"), {file});
        return read;
    case platform::ReadOutcome::TooLarge:
        read.Problem = Substitute(Tr("DeviceProfile", "機器の設定「%1」は 64 KiB を超えています。"), {file});
        return read;
    case platform::ReadOutcome::Failed:
        read.Problem = Substitute(Tr("DeviceProfile", "機器の設定「%1」を読み込めませんでした (%2)。"),
                                  {file, ErrorText(error)});
        return read;
    }
    // The last two flags mean that a key has a single value and that values do not run over
    // several lines.
    CSimpleIniA ini(true, false, false);
    // SimpleIni reports failure by negative codes, so success is anything from 0 up.
    if (ini.LoadData(bytes.data(), bytes.size()) < 0) {
        read.Problem = Substitute(Tr("DeviceProfile", "機器の設定「%1」は INI ファイルとして読めません。"), {file});
        return read;
    }

    DeviceProfile profile;
    profile.Name = NameOfFile(file);
    profile.File = file;
    ProfileReader reader(ini, file);
    const char* descriptionKey = CurrentLanguage() == Language::English ? "Description.en" : "Description";
    // In English the key "Description.en" is preferred, then the plain "Description", then an
    // empty text. A bad description is therefore never a problem.
    profile.Description = reader.Text(Section, descriptionKey)
                              .value_or(reader.Text(Section, "Description").value_or(std::string()));
    DeviceOptions& o = profile.Options;
    reader.Read(Section, "FolderSize", o.FolderSize, ParseCount);
    reader.Read(Section, "MaxFolders", o.MaxFolders, ParseCount);
    reader.Read(Section, "ID3v23", o.Id3v23, ParseBool);
    reader.Read(Section, "Verify", o.Verify, ParseBool);
    reader.Read(Section, "FileSystem", o.FileSystem, ParseFileSystem);
    // Numbers from 0 to 255 pass. A larger one gives nullopt, which Read reports as a value that
    // cannot be read.
    reader.Read(Section, "MaxNameLength", o.MaxNameLength, [](const std::string& t) {
        const auto n = ParseCount(t);
        return n && *n <= 255 ? n : std::nullopt;
    });
    reader.Read(Section, "AsciiNames", o.AsciiNames, ParseBool);
    reader.Read(Section, "NumberOnlyNames", o.NumberOnlyNames, ParseBool);
    reader.Read(Section, "NumberPerFolder", o.NumberPerFolder, ParseBool);
    // Unlike the other counts, 0 is refused here: only 1 to 9 are accepted.
    reader.Read(Section, "Digits", o.Digits, [](const std::string& t) {
        const auto n = ParseCount(t);
        return n && *n >= 1 && *n <= 9 ? n : std::nullopt;
    });
    // Tags=track,title; "none" or nothing listed sets both off.
    std::optional<std::vector<std::string>> tags;
    reader.Read(Section, "Tags", tags, [](const std::string& t) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> items = CommaList(t);
        // "none" is simply removed, so "none" alone leaves an empty list and "none,track" is the
        // same as "track". Any other unknown word makes the whole value unreadable.
        std::erase(items, "none");
        for (const std::string& item : items) {
            if (item != "track" && item != "title")
                return std::nullopt;
        }
        return items;
    });
    // A Tags key with a value settles both options: "track" turns the title off, and "none" turns
    // both off. A missing or blank key leaves them untouched.
    if (tags) {
        o.TagTrack = std::find(tags->begin(), tags->end(), "track") != tags->end();
        o.TagTitle = std::find(tags->begin(), tags->end(), "title") != tags->end();
    }

    // The format names are lowercased but not checked against a known list.
    if (const auto formats = reader.Text("Plays", "Formats"))
        profile.Formats = CommaList(*formats);
    // Read fills only optionals, so the sizes go through these two; a size that is not given
    // becomes 0.
    std::optional<std::size_t> width;
    std::optional<std::size_t> height;
    reader.Read("Picture", "Width", width, ParseCount);
    reader.Read("Picture", "Height", height, ParseCount);
    profile.PictureWidth = width.value_or(0);
    profile.PictureHeight = height.value_or(0);

    // Looked at once, after all the reads. A single unreadable value discards the profile as a
    // whole, so a caller does not get a half-read one.
    if (!reader.Problem().empty()) {
        read.Problem = reader.Problem();
        return read;
    }
    read.Profile = std::move(profile);
    return read;
}

DeviceProfileRead FindDeviceProfile(std::string_view name, const std::vector<std::string>& folders)
{
    if (!IsDeviceName(name)) {
        DeviceProfileRead read;
        read.Problem = Substitute(Tr("DeviceProfile", "機器の名前「%1」には英数字と - _ . だけが使えます。"), {name});
        return read;
    }
    for (const std::string& folder : folders) {
        const std::string file = folder + "/" + std::string(name) + std::string(Extension);
        struct stat st;
        // The first folder where the path exists decides, even if reading it then fails: a broken
        // profile is reported and not passed over for one in a later folder.
        if (stat(file.c_str(), &st) == 0)
            return ReadDeviceProfile(file);
    }
    DeviceProfileRead read;
    read.Problem = Substitute(Tr("DeviceProfile", "機器「%1」の設定が見つかりません。"), {name});
    // Set only when no folder has the file, so a caller can tell this from an invalid name or an
    // unreadable profile.
    read.NotFound = true;
    return read;
}

std::vector<DeviceProfileRead> ListDeviceProfiles(const std::vector<std::string>& folders)
{
    // The map sorts the list by name, and emplace keeps the entry already there, which gives the
    // same precedence as FindDeviceProfile.
    std::map<std::string, std::string> files;  // name -> file, the first folder's
    for (const std::string& folder : folders) {
        DIR* dir = opendir(folder.c_str());
        // A folder that cannot be opened is passed over, since not all of the candidate folders
        // need exist.
        if (!dir)
            continue;
        while (const dirent* entry = readdir(dir)) {
            const std::string fileName = entry->d_name;
            if (fileName.size() <= Extension.size() || !fileName.ends_with(Extension))
                continue;
            const std::string name = fileName.substr(0, fileName.size() - Extension.size());
            // Names that FindDeviceProfile would refuse are not listed, so what is shown can also
            // be asked for.
            if (IsDeviceName(name))
                files.emplace(name, folder + "/" + fileName);
        }
        closedir(dir);
    }
    std::vector<DeviceProfileRead> profiles;
    for (const auto& [name, file] : files) {
        DeviceProfileRead read = ReadDeviceProfile(file);
        // An unreadable profile stays in the list with its name and file filled in beside its
        // Problem. Each entry returned therefore has a Profile, and it is Problem that tells
        // whether the read succeeded.
        if (!read.Profile) {
            read.Profile = DeviceProfile{};
            read.Profile->Name = name;
            read.Profile->File = file;
        }
        profiles.push_back(std::move(read));
    }
    return profiles;
}

}  // namespace sortena
