/*
 * Checks the INI store, the rule that picks the settings file's path, and the option and window
 * records kept in that store, using real files in a temporary folder. A typical test writes
 * through one TIniFile, calls UpdateFile, then reads with a second object or as raw text, so the
 * check sees what reached the disk and not what the first object holds in memory. Checks that need
 * an unprivileged user or might block run in a forked child, which answers through its exit code.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sortena;
namespace fs = std::filesystem;

namespace {

// Gives each test a new folder of its own, so files left by one test cannot be read by the next.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/sortena-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Reads in binary so that the text compared is byte for byte what is on disk. A file that
    // cannot be opened gives an empty string, which makes the searches for expected text fail.
    static std::string Slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path Dir;
};

TEST(ChangeFileExt, ReplacesOrAddsTheExtension)
{
    EXPECT_EQ(ChangeFileExt("C:\\tools\\app.exe", ".ini"), "C:\\tools\\app.ini");
    EXPECT_EQ(ChangeFileExt("/usr/bin/sortena", ".ini"), "/usr/bin/sortena.ini");
    // The last dot of the whole path is in a folder name here. Cutting there would give
    // "/opt/my.ini", so a dot before the last separator must not count.
    EXPECT_EQ(ChangeFileExt("/opt/my.tools/sortena", ".ini"), "/opt/my.tools/sortena.ini");
    // A leading dot makes a hidden name, not an extension: ".ini" is added and ".hidden" stays.
    EXPECT_EQ(ChangeFileExt("/home/u/.hidden", ".ini"), "/home/u/.hidden.ini");
    EXPECT_EQ(ChangeFileExt("a.b.c", ".ini"), "a.b.ini");
}

TEST_F(SettingsFile, MissingFileGivesDefaults)
{
    TIniFile ini((Dir / "none.ini").string());
    EXPECT_EQ(ini.ReadString("OUT", "OutDr", "C:\\"), "C:\\");
    // The same missing key is asked for with both defaults, so a fixed true or false could not
    // pass.
    EXPECT_TRUE(ini.ReadBool("OUT", "OpenCheck", true));
    EXPECT_FALSE(ini.ReadBool("OUT", "OpenCheck", false));
}

TEST_F(SettingsFile, WritesValuesAndKeepsOtherKeys)
{
    const fs::path file = Dir / "app.ini";
    {
        // The inner block closes the stream, which flushes it, before TIniFile opens the file.
        std::ofstream out(file);
        out << "; user note\n[Other]\nKeep=yes\n\n[OUT]\nOutDr=/old\nExtra=42\n";
    }
    {
        TIniFile ini(file.string());
        EXPECT_EQ(ini.ReadString("OUT", "OutDr", "C:\\"), "/old");
        // The value holds a space and multi-byte characters, so it shows that neither is cut or
        // altered on the way to the file and back.
        ini.WriteString("OUT", "OutDr", "/home/u/出力 先");
        ini.WriteBool("OUT", "OpenCheck", false);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const std::string text = Slurp(file);
    EXPECT_NE(text.find("OpenCheck=0"), std::string::npos) << text;
    EXPECT_NE(text.find("Keep=yes"), std::string::npos) << text;
    EXPECT_NE(text.find("Extra=42"), std::string::npos) << text;
    TIniFile again(file.string());
    EXPECT_EQ(again.ReadString("OUT", "OutDr", "C:\\"), "/home/u/出力 先");
    // The default is the opposite of the written value, so a false here must come from the file.
    EXPECT_FALSE(again.ReadBool("OUT", "OpenCheck", true));
    EXPECT_EQ(again.ReadString("Other", "Keep", ""), "yes");
}

TEST_F(SettingsFile, EmptyValueComesBackEmpty)
{
    // Nothing creates "sub" beforehand; UpdateFile has to.
    const fs::path file = Dir / "sub" / "app.ini";
    {
        TIniFile ini(file.string());
        ini.WriteString("OUT", "OutDr", "");
        ini.WriteBool("OUT", "OpenCheck", true);
        ASSERT_TRUE(ini.UpdateFile()) << "the folder is made when missing";
    }
    TIniFile again(file.string());
    // A key that is present with an empty value differs from a missing key: the first gives "",
    // the second would give the default "C:\".
    EXPECT_EQ(again.ReadString("OUT", "OutDr", "C:\\"), "");
    EXPECT_TRUE(again.ReadBool("OUT", "OpenCheck", false));
    EXPECT_NE(Slurp(file).find("OpenCheck=1"), std::string::npos);
}

TEST_F(SettingsFile, PathBesideExecutableOrInConfigHome)
{
    EXPECT_EQ(SettingsFilePath((Dir / "sortena").string()), (Dir / "sortena.ini").string());
    EXPECT_EQ(SettingsFilePath((Dir / "renamed.bin").string()), (Dir / "renamed.ini").string());

    // A folder the program may not write into. Root writes anywhere, so as root the check runs in a
    // child that has dropped to an unprivileged user.
    const fs::path ro = Dir / "bin";
    fs::create_directory(ro);
    // mkdtemp makes the folder with mode 0700. The child's unprivileged user needs the search
    // permission to reach "bin" inside it, otherwise the check would fail for another reason than
    // the one tested.
    chmod(Dir.c_str(), 0755);
    chmod(ro.c_str(), 0555);
    const std::string expected = (Dir / "cfg" / "sortena" / "sortena.ini").string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group is dropped first, because after setuid the process no longer has the right to
        // change it. Code 2 tells a failed drop apart from code 1, a wrong path. When the suite
        // does not run as root, mode 0555 already stops the write and no drop is needed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        // Set after the fork, so the parent's environment stays as it was.
        setenv("XDG_CONFIG_HOME", (Dir / "cfg").c_str(), 1);
        // _exit leaves without running the exit handlers or flushing the buffers inherited from
        // the test program, which would otherwise take effect twice.
        _exit(SettingsFilePath((ro / "sortena").string()) == expected ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(ro.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expected the settings in " << expected;
}

// An installed program writes nothing into a system folder, whoever runs it (root may write
// into /usr/bin, and apt would leave the file behind).
TEST_F(SettingsFile, AnInstalledProgramKeepsItsSettingsInTheConfigurationFolder)
{
    // setenv may invalidate the pointer getenv returned, so the text is copied first. After that
    // the pointer serves just to tell an unset variable from one set to an empty value.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", (Dir / "cfg").c_str(), 1);
    for (const char* exe : {"/usr/bin/sortena", "/opt/sortena/bin/sortena", "/usr/local/bin/sortena"})
        EXPECT_EQ(SettingsFilePath(exe), (Dir / "cfg" / "sortena" / "sortena.ini").string()) << exe;
    // A build or an unpacked copy elsewhere keeps its settings beside itself.
    fs::create_directory(Dir / "build");
    // XDG_CONFIG_HOME is still set at this point, so the variable alone must not move the file
    // away from the program.
    EXPECT_EQ(SettingsFilePath((Dir / "build" / "sortena").string()), (Dir / "build" / "sortena.ini").string());
    if (saved)
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// What is at the settings file's name may be anything: the program starts with its defaults at
// once and never writes over it. Each case runs in a child with an alarm, so a blocking open ends it
// by the signal instead of hanging the suite.
TEST_F(SettingsFile, AnythingButASmallRegularFileGivesTheDefaultsAndIsLeftAlone)
{
    const fs::path fifo = Dir / "fifo.ini";
    const fs::path folder = Dir / "folder.ini";
    const fs::path big = Dir / "big.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // no writer: a blocking open would wait for ever
    fs::create_directory(folder);
    {
        std::ofstream out(big);
        out << "[OUT]\nOutDr=/from/the/big/file\n";
    }
    // One byte over the limit. The file starts with a valid OutDr, so a reader that took in just
    // the beginning would return "/from/the/big/file" and be noticed.
    fs::resize_file(big, TIniFile::MaxSettingsBytes + 1);

    for (const fs::path& file : {fifo, folder, big}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // SIGALRM's default action ends the process, so a blocked child fails the WIFEXITED
            // check below after ten seconds.
            alarm(10);
            TIniFile ini(file.string());
            // Each failed check sets its own bit: 1 for a value other than the default, 2 for a
            // problem text without the file's name or the notice, 4 for an update that claimed
            // success. An exit code of 5 would mean the first and the last.
            int code = 0;
            if (ini.ReadString("OUT", "OutDr", "default") != "default")
                code |= 1;
            if (ini.Problem().find(file.string()) == std::string::npos || ini.Problem().find("書き換えません") == std::string::npos)
                code |= 2;
            ini.WriteString("OUT", "OutDr", "/new");
            if (ini.UpdateFile())
                code |= 4;
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << file << " ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << file;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
    EXPECT_EQ(fs::file_size(big), TIniFile::MaxSettingsBytes + 1);

    TIniFile fresh((Dir / "fresh.ini").string());
    EXPECT_TRUE(fresh.Problem().empty()) << "a missing file is no problem: it is made at exit";
}

TEST_F(SettingsFile, ProgramOptionsHaveTheirOwnSection)
{
    const fs::path file = Dir / "app.ini";
    {
        std::ofstream out(file);
        out << "[OUT]\nOutDr=/media/stick\n";
    }
    {
        TIniFile ini(file.string());
        // The file exists but has no [Options] section, which must read the same as default
        // options.
        EXPECT_EQ(ReadOptions(ini), ProgramOptions{});
        WriteOptions(ini, ProgramOptions{.PerCategory = true, .WritePlaylist = false, .Plays = "mp3,m4a",
                                         .ConvertTo = "mp3", .Fit = "1920x1080", .TagTrack = true, .Id3v23 = true,
                                         .Verify = true, .Device = "car-stereo", .FolderSize = 255});
        ASSERT_TRUE(ini.UpdateFile());
    }
    const std::string text = Slurp(file);
    // One search for the whole block fixes the order of the keys and that nothing stands between
    // them. TagTitle was not set above and still gets its line, as 0.
    EXPECT_NE(text.find("[Options]\nPerCategory=1\nWritePlaylist=0\nPlays=mp3,m4a\nConvertTo=mp3\nFit=1920x1080\n"
                        "TagTrack=1\nTagTitle=0\nId3v23=1\nVerify=1\nDevice=car-stereo\nFolderSize=255\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[OUT]\nOutDr=/media/stick\n"), std::string::npos) << text;
    TIniFile again(file.string());
    const ProgramOptions device{.PerCategory = true, .WritePlaylist = false, .Plays = "mp3,m4a", .ConvertTo = "mp3",
                                .Fit = "1920x1080", .TagTrack = true, .Id3v23 = true, .Verify = true, .Device = "car-stereo",
                                .FolderSize = 255};
    EXPECT_EQ(ReadOptions(again), device);
    // The fields are track, title and ID3v2.3, in that order.
    EXPECT_EQ(CopyTagsOf(device), (CopyTagOptions{true, false, true}));
    const DeviceFormats formats = DeviceFormatsOf(device);
    EXPECT_EQ(formats.Plays.Extensions, (std::vector<std::string>{"mp3", "m4a"}));
    EXPECT_EQ(formats.ConvertTo, AudioFormat::Mp3);
    EXPECT_EQ(formats.Fit, (PictureBox{1920, 1080}));
    const ProgramOptions plain{.PerCategory = false, .WritePlaylist = true, .Plays = "", .ConvertTo = "", .Fit = "",
                               .Device = "", .FolderSize = 0};
    // The object already holds the device's options, so empty texts and zero must replace the old
    // values and not be skipped as having nothing to store. No UpdateFile follows: the values are
    // read back from memory.
    WriteOptions(again, plain);
    EXPECT_EQ(ReadOptions(again), plain);
    // A device name that could lead out of the profile folders, or a folder size that is no count,
    // is read as none.
    for (const auto& [device, size] : {std::pair{"../etc/x", "12"}, std::pair{"phone", "-3"}, std::pair{"phone", "2000000"}}) {
        // Device and size are judged apart from each other: with "../etc/x" and "12" the device is
        // dropped and 12 is kept, while "phone" survives both bad sizes.
        again.WriteString("Options", "Device", device);
        again.WriteString("Options", "FolderSize", size);
        const ProgramOptions read = ReadOptions(again);
        EXPECT_EQ(read.Device, std::string(device) == "phone" ? "phone" : "") << device;
        EXPECT_EQ(read.FolderSize, std::string(size) == "12" ? 12u : 0u) << size;
    }
    EXPECT_TRUE(DeviceFormatsOf(plain).Plays.PlaysEverything());
    EXPECT_FALSE(DeviceFormatsOf(plain).Fit);
}

// The window's place comes back as written; values a hand could have spoilt leave it unknown or
// take the default, never a size no screen could show.
TEST_F(SettingsFile, WindowPlacementComesBackAndSpoiltValuesAreLeftOut)
{
    const auto file = Dir / "sortena.ini";
    // A negative left edge is a valid place and has to come back unchanged, unlike a negative
    // width or height.
    const WindowPlacement placed{true, -20, 40, 900, 640, true, 70, 620};
    {
        TIniFile ini(file.string());
        EXPECT_FALSE(ReadWindowPlacement(ini).Known);
        WriteWindowPlacement(ini, placed);
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(ReadWindowPlacement(TIniFile(file.string())), placed);

    for (const char* spoilt : {"Width=0", "Width=wide", "Height=-5", "Width=900x", "Height=1000000"}) {
        {
            std::ofstream out(file);
            // The spoilt line comes after a good Width and Height in the same section, so the
            // later of two equal keys has to count; if the first did, Known would be true. "900x"
            // also shows that a number with trailing characters is refused as a whole.
            out << "[MainWnd]\nLeft=1\nTop=2\nWidth=900\nHeight=640\n" << spoilt << "\nCateWidth=-3\nNameShare=1000\n";
        }
        const WindowPlacement read = ReadWindowPlacement(TIniFile(file.string()));
        EXPECT_FALSE(read.Known) << spoilt;
        // The two remaining keys are judged on their own: -3 falls back to 0 and 1000 to 450.
        EXPECT_EQ(read.CateWidth, 0) << spoilt;
        EXPECT_EQ(read.NameShare, 450) << spoilt;
    }
}

}  // namespace
