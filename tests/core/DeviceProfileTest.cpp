/*
 * Checks how device profiles are read from ini files, found by name in a row of folders, and laid
 * under the user's own options. An option that a profile does not mention stays unset, which
 * differs from false or zero; reading and merging both depend on that. A read gives either a
 * profile or a problem text, while the listing can give both for a broken file. Some tests write
 * profiles into a temporary folder, and one reads those in the source tree, so changing a shipped
 * value can make it fail.
 */
#include "CopyFixtures.h"
#include "core/DeviceProfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sortena;
using namespace sortena::testing;

namespace {

// The macro must be a string literal, since it is joined to the path by the compiler.
const std::string Shipped = SORTENA_SOURCE_DIR "/resources/devices";

// A failed read is reported with its problem and goes on with an empty profile, so the checks that
// follow never touch an empty optional.
DeviceProfile Read(const std::string& file)
{
    const DeviceProfileRead read = ReadDeviceProfile(file);
    EXPECT_TRUE(read.Profile.has_value()) << read.Problem;
    return read.Profile.value_or(DeviceProfile{});
}

TEST(DeviceProfile, TheShippedProfilesSayWhatTheirDevicesNeed)
{
    const DeviceProfile car = Read(Shipped + "/car-stereo.ini");
    EXPECT_EQ(car.Name, "car-stereo");
    EXPECT_FALSE(car.Description.empty());
    EXPECT_EQ(car.Options.FileSystem, DeviceFileSystem::Fat32);
    EXPECT_EQ(car.Options.FolderSize, 255u);
    // The options are optionals: an unset one equals neither true nor false, so this also shows
    // that the profile says it.
    EXPECT_EQ(car.Options.TagTrack, true);
    EXPECT_EQ(car.Options.TagTitle, true);
    EXPECT_EQ(car.Options.Id3v23, true);

    const DeviceProfile module = Read(Shipped + "/dfplayer.ini");
    EXPECT_EQ(module.Options.FolderSize, 255u);
    EXPECT_EQ(module.Options.MaxFolders, 99u);
    EXPECT_EQ(module.Options.NumberOnlyNames, true);
    EXPECT_EQ(module.Options.NumberPerFolder, true);
    EXPECT_EQ(module.Options.Digits, 3);

    const DeviceProfile frame = Read(Shipped + "/photo-frame.ini");
    EXPECT_EQ(frame.Options.FolderSize, 4000u);
    EXPECT_EQ(frame.Formats, (std::vector<std::string>{"jpg", "jpeg"}));
    EXPECT_EQ(frame.PictureWidth, 0u);  // said later, when pictures are fitted

    const DeviceProfile phone = Read(Shipped + "/phone.ini");
    // Equal to a default DeviceOptions, so this profile sets no option at all.
    EXPECT_EQ(phone.Options, DeviceOptions{});
}

TEST(DeviceProfile, ReadsEveryKeyAndIgnoresOnesItDoesNotKnow)
{
    TempDir tmp;
    // Mixes the accepted spellings (yes, no, true, 0, off), blanks around a value, and a key,
    // Colour, that has no meaning here and must do no harm.
    WriteFile(tmp / "mine.ini",
              "[Device]\nDescription=私の機器\nFolderSize = 12 \nMaxFolders=3\nTags=Title\nID3v23=no\n"
              "Verify=yes\nFileSystem=exfat\nMaxNameLength=32\nAsciiNames=true\nNumberOnlyNames=0\n"
              "NumberPerFolder=off\nDigits=4\nColour=blue\n[Plays]\nFormats= MP3 , flac,,\n"
              "[Picture]\nWidth=800\nHeight=480\n");
    const DeviceProfile p = Read(tmp / "mine.ini");
    EXPECT_EQ(p.Description, "私の機器");
    DeviceOptions want;
    want.FolderSize = 12;
    want.MaxFolders = 3;
    // Tags=Title names one tag and so refuses the other: the track is set to false, not left
    // unset.
    want.TagTrack = false;
    want.TagTitle = true;
    want.Id3v23 = false;
    want.Verify = true;
    want.FileSystem = DeviceFileSystem::ExFat;
    want.MaxNameLength = 32;
    want.AsciiNames = true;
    want.NumberOnlyNames = false;
    want.NumberPerFolder = false;
    want.Digits = 4;
    // Compared as a whole, so a value that lands in the wrong field shows up too.
    EXPECT_EQ(p.Options, want);
    // Names are trimmed and put in lower case, and the empty ones between commas are dropped.
    EXPECT_EQ(p.Formats, (std::vector<std::string>{"mp3", "flac"}));
    EXPECT_EQ(p.PictureWidth, 800u);
    EXPECT_EQ(p.PictureHeight, 480u);

    WriteFile(tmp / "none.ini", "[Device]\nTags=none\nFolderSize=\n");
    const DeviceProfile none = Read(tmp / "none.ini");
    EXPECT_EQ(none.Options.TagTrack, false);
    EXPECT_EQ(none.Options.TagTitle, false);
    EXPECT_FALSE(none.Options.FolderSize.has_value());  // an empty value sets nothing
}

TEST(DeviceProfile, AValueItCannotReadIsTheProblemNamingKeyAndFile)
{
    TempDir tmp;
    // Each pair is the line written and the text that the problem must quote. Among them are a
    // negative number, one too large for 32 bits, and Tags with one known and one unknown name.
    const std::pair<const char*, const char*> bad[] = {
        {"FolderSize=many", "FolderSize=many"}, {"FolderSize=-1", "FolderSize=-1"},
        {"FolderSize=99999999999", "FolderSize=99999999999"}, {"Tags=track,artist", "Tags=track,artist"},
        {"FileSystem=ext4", "FileSystem=ext4"}, {"ID3v23=maybe", "ID3v23=maybe"},
        {"MaxNameLength=300", "MaxNameLength=300"}, {"Digits=0", "Digits=0"},
    };
    for (const auto& [line, named] : bad) {
        WriteFile(tmp / "bad.ini", std::string("[Device]\n") + line + "\n");
        const DeviceProfileRead read = ReadDeviceProfile(tmp / "bad.ini");
        EXPECT_FALSE(read.Profile.has_value()) << line;
        EXPECT_NE(read.Problem.find(named), std::string::npos) << read.Problem;
        EXPECT_NE(read.Problem.find(tmp / "bad.ini"), std::string::npos) << read.Problem;
    }
    // A FIFO is never opened for reading: it would block.
    ASSERT_EQ(mkfifo((tmp / "fifo.ini").c_str(), 0600), 0);
    EXPECT_FALSE(ReadDeviceProfile(tmp / "fifo.ini").Profile.has_value());
}

TEST(DeviceProfile, TheUsersFolderWinsAndANameNamesNothingElse)
{
    TempDir tmp;
    const std::string user = tmp.MakeDir("user");
    const std::string data = tmp.MakeDir("data");
    WriteFile(data + "car.ini", "[Device]\nFolderSize=255\n");
    WriteFile(data + "frame.ini", "[Device]\nFolderSize=4000\n");
    WriteFile(user + "car.ini", "[Device]\nFolderSize=100\n");
    WriteFile(user + "broken.ini", "[Device]\nFolderSize=x\n");
    WriteFile(user + "notes.txt", "not a profile");
    // Lies one level above both folders, just where the name "../secret" would lead.
    WriteFile(tmp / "secret.ini", "[Device]\nFolderSize=1\n");
    // MakeDir's paths end in a slash, which is cut off here. The order is the precedence: the
    // user's folder comes first, so its car.ini with 100 hides the one with 255.
    const std::vector<std::string> folders{user.substr(0, user.size() - 1), data.substr(0, data.size() - 1)};

    const DeviceProfileRead car = FindDeviceProfile("car", folders);
    ASSERT_TRUE(car.Profile) << car.Problem;
    EXPECT_EQ(car.Profile->Options.FolderSize, 100u);
    EXPECT_EQ(FindDeviceProfile("frame", folders).Profile->Options.FolderSize, 4000u);

    const DeviceProfileRead missing = FindDeviceProfile("radio", folders);
    EXPECT_FALSE(missing.Profile);
    EXPECT_TRUE(missing.NotFound);
    EXPECT_NE(missing.Problem.find("radio"), std::string::npos) << missing.Problem;
    // A name is refused if it could leave the folder or look like an option, and also if it is
    // empty, starts with a dot, or has a blank or non-ASCII letters.
    for (const char* name : {"../secret", "/etc/passwd", ".hidden", "-x", "", "a b", "曲"}) {
        EXPECT_FALSE(IsDeviceName(name)) << name;
        EXPECT_FALSE(FindDeviceProfile(name, folders).Profile) << name;
    }
    EXPECT_TRUE(IsDeviceName("car-stereo_2.1"));

    const std::vector<DeviceProfileRead> listed = ListDeviceProfiles(folders);
    // Five files give three entries: car is listed once, from the user's folder, and notes.txt is
    // no profile. They come sorted by name, not by folder.
    ASSERT_EQ(listed.size(), 3u);
    // Unlike ReadDeviceProfile, the listing keeps a broken profile's name beside its problem, so
    // it can still be shown.
    EXPECT_EQ(listed[0].Profile->Name, "broken");
    EXPECT_FALSE(listed[0].Problem.empty());
    EXPECT_EQ(listed[1].Profile->Name, "car");
    EXPECT_EQ(listed[1].Profile->Options.FolderSize, 100u);
    EXPECT_EQ(listed[2].Profile->Name, "frame");
    EXPECT_TRUE(listed[2].Problem.empty());
}

TEST(DeviceProfile, FoldersAreTheUsersThenBesideTheProgramThenItsDataFolder)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may make the pointer from getenv invalid. saved itself is used later
    // only to tell unset from empty.
    const std::string restore = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
    const std::vector<std::string> folders = DeviceProfileFolders("/opt/sortena/bin/sortena-copy");
    // Put back before the first ASSERT, which would leave the function and let the changed
    // variable reach later tests.
    if (saved)
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], "/home/u/.cfg/sortena/devices");
    EXPECT_EQ(folders[1], "/opt/sortena/bin/devices");
    // Reached from the program's own folder: bin is replaced by share/sortena/devices.
    EXPECT_EQ(folders[2], "/opt/sortena/share/sortena/devices");
}

TEST(DeviceProfile, WhatTheUserSetsWinsOverTheProfile)
{
    DeviceOptions profile;
    profile.FolderSize = 255;
    profile.TagTrack = true;
    profile.TagTitle = true;
    profile.FileSystem = DeviceFileSystem::Fat32;
    DeviceOptions user;
    // A zero that is set counts as an answer and beats the profile's 255; only an unset option
    // lets the profile through, as TagTrack does.
    user.FolderSize = 0;  // no limit, said on purpose
    user.TagTitle = false;
    user.Verify = true;
    const DeviceOptions merged = Overlay(profile, user);
    EXPECT_EQ(merged.FolderSize, 0u);
    EXPECT_EQ(merged.TagTrack, true);
    EXPECT_EQ(merged.TagTitle, false);
    EXPECT_EQ(merged.Verify, true);
    EXPECT_EQ(merged.FileSystem, DeviceFileSystem::Fat32);
    // Set on neither side, so it stays unset and does not turn into false.
    EXPECT_FALSE(merged.Id3v23.has_value());
}

}  // namespace
