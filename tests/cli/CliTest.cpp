// sortena-copy run as a process on real temporary folders.
#include "CopyFixtures.h"
#include "PlanEntries.h"
#include "Process.h"

#include "core/CopyPlan.h"
#include "core/ListFile.h"
#include "core/ListOps.h"
#include "core/Version.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <map>

namespace sortena::testing {
namespace {

using nlohmann::json;

// Starts the sortena-copy executable as a real child process and checks its exit code, its two
// output streams and the files it leaves behind. A typical test writes sources into a fresh
// temporary folder, serialises a list with ListBytes, calls Run and then compares the output
// folder with the names it works out by hand. The program ends with 0 when nothing was left out, 1
// when something was, and 2 when the request itself is refused or its output is lost. Runs within
// one test share the output folder and the journals, so loops that repeat a guarded run empty the
// folder first, and undo tests depend on the order of their runs. Later tests also need outside
// programs: the shells, ffmpeg, ffprobe and ImageMagick.
const std::string Exe = SORTENA_COPY_EXE;

// One line of a list file as a test states it. The source the program is expected to read is Path
// followed directly by Name, so Path has to end with a slash; the tests pass Src, which does.
struct Entry {
    std::string Cate;
    std::string Name;
    std::string Path;
};

// A list file's bytes as the window writes them.
std::string ListBytes(const std::string& outDir, const std::string& pre, const std::string& pst, int digits,
                      int initNum, bool guard, const std::vector<Entry>& entries)
{
    // The header is six lines in a fixed order, each ended by CR LF: output folder, prefix,
    // suffix, digits, first number, guard. ListBytes(OutDir, "img", "-", 3, 7, true, ...) gives
    // OutDir, img, -, 3, 7 and 1, and an empty prefix still takes up its own blank line.
    std::string s = outDir + "\r\n" + pre + "\r\n" + pst + "\r\n" + std::to_string(digits) + "\r\n" +
                    std::to_string(initNum) + "\r\n" + (guard ? "1" : "0") + "\r\n";
    // Fields go out joined by bare commas with no quoting or escaping. Tests rely on this when
    // they put odd bytes such as tabs, quotes or control characters into a name.
    for (const Entry& e : entries)
        s += e.Cate + "," + e.Name + "," + e.Path + "\r\n";
    return s;
}

// Counts matches that do not overlap: after a hit the search resumes past the whole match, so "aa"
// is found twice in "aaaa", at 0 and at 2. The part must hold at least one character, because its
// length is what moves the search forward.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Whether the machine gives pseudo-terminals: a chroot without /dev/pts mounted gives none.
bool HasPseudoTerminals()
{
    // O_NOCTTY keeps the opened terminal from becoming the controlling terminal of the test
    // process. Opening the master side alone proves little, which is why the checks below go on to
    // the other side.
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    // The order matters: the slave side has to be granted and unlocked before it can be used, and
    // the short circuit means its name is looked up only after both succeeded. The last test asks
    // whether the named device file really exists, which it does not when the folder holding it is
    // not mounted.
    const bool usable = grantpt(fd) == 0 && unlockpt(fd) == 0 && ptsname(fd) != nullptr && access(ptsname(fd), F_OK) == 0;
    close(fd);
    return usable;
}

// Options for a run whose standard error is a pseudo-terminal. The working folder stays empty
// here, so Run fills it in. Callers check HasPseudoTerminals first and skip otherwise.
ProcessOptions OnTerminal()
{
    ProcessOptions options;
    options.ErrOnTerminal = true;
    return options;
}

// Options that feed a file to the program as its standard input. The path may be a device as well:
// one test passes /dev/zero to get a stream without an end.
ProcessOptions Reading(const std::string& input)
{
    ProcessOptions options;
    options.InputFile = input;
    return options;
}

// A path of printable ASCII as the JSON's "_bytes" members write it: the characters as they are.
std::string PercentOf(const std::string& asciiPath)
{
    // Nothing is encoded here; the loop only checks that nothing would need to be. Spaces, control
    // characters, bytes outside ASCII and the percent sign itself each fail the test, so a
    // temporary folder with an unusual path shows up here and not as a puzzling mismatch in the
    // JSON.
    for (const char c : asciiPath)
        EXPECT_TRUE(c > 0x20 && c < 0x7F && c != '%') << "a test path that needs no encoding: " << asciiPath;
    return asciiPath;
}

// The fixture behind most tests here. GoogleTest builds a new object for each test, so each one
// starts with its own empty source, output and state folders and cannot see the copies or journals
// of another.
class Cli : public ::testing::Test {
protected:
    // Must stay the first member: the others are initialised from it in the order of declaration,
    // and they are destroyed before it.
    TempDir Tmp;
    std::string Src = Tmp.MakeDir("src");   // with a trailing slash
    std::string Out = Tmp.MakeDir("out");
    std::string OutDir = Tmp / "out";       // as a user types it, no trailing slash
    std::string List = Tmp / "run.lst";
    OwnStateFolder State{Tmp / "state"};  // the runs' journals, which --undo reads

    // Runs the program with the temporary folder as its working folder unless the caller chose
    // another. Relative arguments such as "other" or "new.lst" therefore land inside the test's
    // own folder. The options are taken by value, so filling in the folder does not change the
    // caller's copy.
    ProcessResult Run(const std::vector<std::string>& args, ProcessOptions options = {})
    {
        if (options.WorkDir.empty())
            options.WorkDir = Tmp.Path();
        return RunProcess(Exe, args, options);
    }

    // Source files with their names as content.
    void MakeSources(const std::vector<std::string>& names)
    {
        // Because each source holds its own name, a test can tell from the content of a copy which
        // source it came from, even when two entries compete for one target name.
        for (const std::string& n : names)
            WriteFile(Src + n, "content of " + n);
    }
};

// A copy's name is prefix, category, padded number, suffix and source name in that order. With
// three digits and a start of 7, the first entry becomes img + AA + 007 + - + a.txt and the second
// takes number 008.
TEST_F(Cli, RunCopiesEveryEntryUnderItsNumberedName)
{
    MakeSources({"a.txt", "b.txt"});
    WriteFile(List, ListBytes(OutDir, "img", "-", 3, 7, true, {{"AA", "a.txt", Src}, {"CF", "b.txt", Src}}));

    ProcessResult r = Run({List});

    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"imgAA007-a.txt", "imgCF008-b.txt"}));
    EXPECT_EQ(ReadFile(Out + "imgCF008-b.txt"), "content of b.txt");
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("2 件中 2 件をコピーしました"), std::string::npos) << r.Err;
    // A single line break in standard error shows that the summary is the whole report: no
    // progress output and no extra line per file.
    EXPECT_EQ(CountOf(r.Err, "\n"), 1u) << "one summary line: " << r.Err;
}

// A list file alone, with or without -q, is run without the argument parser; the same call with
// the list's own output folder given again, which only the parser takes, runs alike.
TEST_F(Cli, APlainCallRunsAsTheParsedOne)
{
    MakeSources({"a.txt", "b.txt"});
    WriteFile(List, ListBytes(OutDir, "img", "-", 3, 7, true, {{"AA", "a.txt", Src}, {"CF", "b.txt", Src}}));
    // The first three calls hold nothing but the list and a quiet flag in either form and
    // position. The last two add the output option, which sends them through the parser, with a
    // value equal to the folder the list already names, so the outcome has to be the same.
    const std::vector<std::vector<std::string>> calls{
        {List}, {"-q", List}, {List, "--quiet"}, {"--out", OutDir, List}, {"-q", "-o", OutDir, List}};
    for (const std::vector<std::string>& args : calls) {
        SCOPED_TRACE(args.front() + " " + args.back());
        // The guard is on in this list. Without emptying the folder, the second call would find
        // the copies of the first and report them as existing instead of copying.
        std::filesystem::remove_all(OutDir);
        std::filesystem::create_directory(OutDir);
        ProcessResult r = Run(args);
        // Quietness is read from the arguments themselves, in both the short and the long form, so
        // a new call can be added to the table without a separate flag beside it.
        const bool quiet = std::find(args.begin(), args.end(), "-q") != args.end() ||
                           std::find(args.begin(), args.end(), "--quiet") != args.end();
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(Listing(Out), (std::vector<std::string>{"imgAA007-a.txt", "imgCF008-b.txt"}));
        EXPECT_EQ(r.Out, "");
        if (quiet) {
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_NE(r.Err.find("2 件中 2 件をコピーしました"), std::string::npos) << r.Err;
        }
    }
}

TEST_F(Cli, DryRunPrintsThePlanAndWritesNothing)
{
    MakeSources({"a.txt", "b.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.txt", Src}, {"AA", "b.txt", Src}}));

    ProcessResult r = Run({"--dry-run", List});

    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(Listing(Out).empty());
    // A plan line has four fields split by tabs: the padded number, the source, the target and the
    // verdict. The target is built with a slash after the folder although the list gives the
    // folder without one.
    EXPECT_EQ(r.Out, "001\t" + Src + "a.txt\t" + Out + "AA001_a.txt\tコピーします\n" +  //
                         "002\t" + Src + "b.txt\t" + Out + "AA002_b.txt\tコピーします\n");
}

// One entry of every status. One digit and no suffix make entry 0 (number 1, "2x.txt") and entry 11
// (number 12, "x.txt") both AA12x.txt.
class CliStatuses : public Cli {
protected:
    // Builds twelve entries whose index is one less than their number. Indexes 0 to 4 each set up
    // one situation, 5 to 10 are plain files that push the counter on, and 11 collides with 0:
    // "AA" + "1" + "2x.txt" and "AA" + "12" + "x.txt" spell the same name. The order of the
    // entries is therefore part of the test.
    void SetUp() override
    {
        MakeSources({"2x.txt", "ok.txt", "e.txt", "x.txt"});
        std::filesystem::create_directory(Src + "dir");
        // This is the target of entry 4, which has number 5 and source e.txt. Since the guard is
        // on, the file has to survive the run untouched.
        WriteFile(Out + "AA5e.txt", "was there");
        // The fourth entry's category holds a slash, which would turn its target into a path with
        // a folder in it; that is what makes the name not allowed. Its source exists, so no other
        // reason can apply.
        std::vector<Entry> entries{
            {"AA", "2x.txt", Src},  {"AA", "missing.txt", Src}, {"AA", "dir", Src}, {"A/", "ok.txt", Src},
            {"AA", "e.txt", Src},
        };
        // Six ready entries take numbers 6 to 11, so the entry added after the loop gets number
        // 12. Their category AB keeps their names apart from those starting with AA.
        for (int i = 5; i < 11; ++i) {
            const std::string name = "r" + std::to_string(i) + ".txt";
            MakeSources({name});
            entries.push_back({"AB", name, Src});
        }
        entries.push_back({"AA", "x.txt", Src});
        WriteFile(List, ListBytes(OutDir, "", "", 1, 1, true, entries));
    }
};

TEST_F(CliStatuses, JsonPlanHoldsEveryStatus)
{
    ProcessResult r = Run({"--dry-run", "--json", List});

    EXPECT_EQ(r.ExitCode, 1) << "some entries would not be copied";
    // A dry run must leave the folder as SetUp made it, with just the file that was placed there
    // beforehand.
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA5e.txt"});
    const json doc = json::parse(r.Out);
    EXPECT_EQ(doc.at("output_dir"), Out);
    EXPECT_EQ(doc.at("overwrite"), false);
    const json& entries = doc.at("entries");
    ASSERT_EQ(entries.size(), 12u);
    // The map names the indexes worth checking; 5 stands for the filler entries, and 6 to 10 are
    // not looked at here.
    const std::map<int, std::string> expected{{0, "ready"},       {1, "source-missing"},    {2, "not-regular"},
                                              {3, "name-not-allowed"}, {4, "exists"},   {5, "ready"},
                                              {11, "duplicate-target"}};
    for (const auto& [index, status] : expected)
        EXPECT_EQ(entries[index].at("status"), status) << "entry " << index;
    const json& first = entries[0];
    EXPECT_EQ(first.at("index"), 0);
    // The number is a string because it is the text used in the file name, with padding where the
    // digits call for it, while the index is a plain number that counts from zero.
    EXPECT_EQ(first.at("number"), "1");
    EXPECT_EQ(first.at("category"), "AA");
    EXPECT_EQ(first.at("source"), Src + "2x.txt");
    EXPECT_EQ(first.at("target"), Out + "AA12x.txt");
    EXPECT_EQ(entries[11].at("number"), "12");
    EXPECT_EQ(entries[11].at("target"), Out + "AA12x.txt");
    // The later of the two colliding entries carries the mark, and its value is the index of the
    // earlier one, not its number. Entry 0 itself stays ready.
    EXPECT_EQ(entries[11].at("duplicate_of"), 0);
}

TEST_F(CliStatuses, RunReportsEveryEntryNotCopiedWithItsReason)
{
    ProcessResult r = Run({"--json", List});

    EXPECT_EQ(r.ExitCode, 1);
    const json doc = json::parse(r.Out);
    EXPECT_EQ(doc.at("cancelled"), false);
    EXPECT_TRUE(Exists(doc.at("journal").get<std::string>())) << "the journal --undo takes back";
    EXPECT_FALSE(doc.contains("playlist")) << "none was asked for";
    const json& entries = doc.at("entries");
    ASSERT_EQ(entries.size(), 12u);
    // Entry 11 has a different reason here than in the dry run. The plan sees two entries with one
    // target and calls it a duplicate; in the real run the copy of entry 0 already lies there when
    // entry 11 has its turn, so it fails as existing.
    const std::map<int, std::string> failed{
        {1, "source-missing"}, {2, "not-regular"}, {3, "name-not-allowed"}, {4, "exists"}, {11, "exists"}};
    // Goes through all entries, so the indexes missing from the map (0 and 5 to 10, seven in
    // number) are required to be copied and to carry no reason.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto it = failed.find(static_cast<int>(i));
        if (it == failed.end()) {
            EXPECT_EQ(entries[i].at("status"), "copied") << "entry " << i;
            EXPECT_FALSE(entries[i].contains("reason"));
        } else {
            EXPECT_EQ(entries[i].at("status"), "failed") << "entry " << i;
            EXPECT_EQ(entries[i].at("reason"), it->second) << "entry " << i;
            EXPECT_FALSE(entries[i].at("message").get<std::string>().empty());
        }
    }
    // The first writer keeps the duplicate name; the file that was there stays as it was; nothing
    // lands outside the output folder.
    EXPECT_EQ(ReadFile(Out + "AA12x.txt"), "content of 2x.txt");
    EXPECT_EQ(ReadFile(Out + "AA5e.txt"), "was there");
    // Had the slash in the category "A/" been taken as a path separator, a folder named A would
    // have appeared here.
    EXPECT_FALSE(Exists(Out + "A"));
    EXPECT_EQ(Listing(Out).size(), 8u) << "seven copies and the file that was there";
    EXPECT_EQ(CountOf(r.Err, "コピーできませんでした: "), 5u) << r.Err;
    // An entry that cannot be copied still gets its number and target name: the missing file is
    // second in the list, so the message names AA2missing.txt. The numbers of the entries after it
    // do not move up.
    EXPECT_NE(r.Err.find(Src + "missing.txt -> " + Out + "AA2missing.txt: コピー元のファイルが見つかりません"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("12 件中 7 件をコピーしました"), std::string::npos) << r.Err;
}

// With the guard off an existing target is no obstacle. The plan still reports it as existing so
// that the user can see it, but the overwrite flag is true and the exit code is 0, and the real
// run then replaces the old content.
TEST_F(Cli, GuardOffReplacesAnExistingTarget)
{
    MakeSources({"a.txt"});
    WriteFile(Out + "AA001_a.txt", "old");
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, false, {{"AA", "a.txt", Src}}));

    ProcessResult plan = Run({"-n", "--json", List});
    EXPECT_EQ(plan.ExitCode, 0) << "an existing target will be replaced: not a failure";
    const json doc = json::parse(plan.Out);
    EXPECT_EQ(doc.at("overwrite"), true);
    EXPECT_EQ(doc.at("entries")[0].at("status"), "exists");

    ProcessResult r = Run({List});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(Out + "AA001_a.txt"), "content of a.txt");
}

// The output folder is the source folder and the guard is off: "x.txt" would be copied as
// "AA001_x.txt" over the list's next file before that file is read.
TEST_F(Cli, GuardOffRunDoesNotReplaceALaterEntrysSource)
{
    // The second source has the very name the first copy would get: category AA, number 001,
    // suffix "_" and x.txt. With the source folder also being the output folder, the first target
    // and the second source are one file.
    MakeSources({"x.txt", "AA001_x.txt"});
    std::filesystem::create_directory(Src + "AA003_x.txt");  // a folder where the third copy would go
    WriteFile(List, ListBytes(Src, "", "_", 3, 1, false,
                              {{"AA", "x.txt", Src}, {"AA", "AA001_x.txt", Src}, {"AA", "x.txt", Src}}));

    // The dry run goes first because it writes nothing, so the real run starts from the same
    // files. The other way round, the plan would already find the copy AA002_AA001_x.txt in the
    // folder.
    for (const bool dryRun : {true, false}) {
        std::vector<std::string> args{"--json", List};
        if (dryRun)
            args.insert(args.begin(), "--dry-run");
        ProcessResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        const json entries = json::parse(r.Out).at("entries");
        ASSERT_EQ(entries.size(), 3u);
        if (dryRun) {
            EXPECT_EQ(entries[0].at("status"), "would-destroy-source");
            // Holds the index of the entry whose source is in danger, here 1. The message for
            // people names the same entry by its padded number, 002.
            EXPECT_EQ(entries[0].at("source_of"), 1);
            EXPECT_EQ(entries[1].at("status"), "ready");
            EXPECT_EQ(entries[2].at("status"), "target-is-folder");
            EXPECT_NE(r.Out.find("番号 002 の項目のコピー元を上書きしてしまうため"), std::string::npos) << r.Out;
        } else {
            EXPECT_EQ(entries[0].at("reason"), "would-destroy-source");
            EXPECT_EQ(entries[1].at("status"), "copied");
            EXPECT_EQ(entries[2].at("reason"), "target-is-folder");
        }
    }
    // The refused entry protects this file, and the next line shows that the second entry could
    // then copy its true content. The third line covers x.txt, which is listed twice and must also
    // be unchanged.
    EXPECT_EQ(ReadFile(Src + "AA001_x.txt"), "content of AA001_x.txt");
    EXPECT_EQ(ReadFile(Src + "AA002_AA001_x.txt"), "content of AA001_x.txt");
    EXPECT_EQ(ReadFile(Src + "x.txt"), "content of x.txt");
}

// Names that will not sort as listed are said so, but every entry is still copied: exit 0.
TEST_F(Cli, DryRunListsTheNumbersThatBreakTheOrder)
{
    MakeSources({"a.txt", "b.txt", "c.txt"});
    // Starting at 98 with two digits gives 98, 99 and 100. The third number needs three digits,
    // and as text "AA100" sorts before "AA98", so only the third entry is warned about.
    WriteFile(List, ListBytes(OutDir, "", "_", 2, 98, true, {{"AA", "a.txt", Src}, {"AA", "b.txt", Src}, {"AA", "c.txt", Src}}));
    ProcessResult r = Run({"--dry-run", "--json", List});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const json entries = json::parse(r.Out).at("entries");
    EXPECT_EQ(entries[1].at("status"), "ready");
    EXPECT_EQ(entries[2].at("status"), "order-warning");
    EXPECT_EQ(entries[2].at("message"), "並び順が崩れます: 番号 100 は 2 桁に収まりません: コピーします");
}

TEST_F(Cli, OutOverridesTheListsOutputDirectory)
{
    MakeSources({"a.txt"});
    const std::string other = Tmp.MakeDir("other");
    // The list names a folder that does not exist. The run would be refused if the list's value
    // were used or checked at all, so success shows that the option replaces it completely. The
    // relative "other" is found because Run sets the working folder.
    WriteFile(List, ListBytes(Tmp / "does-not-exist", "", "_", 3, 1, true, {{"AA", "a.txt", Src}}));

    ProcessResult r = Run({"--out", "other", List});

    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Listing(other), std::vector<std::string>{"AA001_a.txt"});
    EXPECT_FALSE(Exists(Tmp / "does-not-exist"));
}

// A list's relative output folder means no one folder: the run refuses it, naming it, even where
// one of that name is beside the command; --out is the command line's and is taken from there.
TEST_F(Cli, ARelativeOutputFolderInTheListIsRefused)
{
    MakeSources({"a.txt"});
    const std::string other = Tmp.MakeDir("other");
    WriteFile(List, ListBytes("other", "", "_", 3, 1, true, {{"AA", "a.txt", Src}}));

    ProcessResult r = Run({List});

    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    EXPECT_NE(r.Err.find("出力先ディレクトリ「other」は相対パスです。"), std::string::npos) << r.Err;
    EXPECT_TRUE(Listing(other).empty());
}

// Checks the command line against the library twice. First the list the program wrote must match
// ListBytes byte for byte and read back to the entries AppendPaths makes; then the copies must
// have the names MakeCopyPlan works out in this process from the same settings.
TEST_F(Cli, MakeListThenRunGivesTheNamesOfTheWindow)
{
    MakeSources({"c.txt", "a.txt", "b.txt"});

    // Relative paths, in an order that is not the sorted one.
    ProcessResult made = Run({"--make-list", "new.lst", "--out", "out", "--prefix", "img", "--suffix", "-",
                              "--digits", "2", "--start", "9", "src/c.txt", "src/a.txt", "src/b.txt"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    const std::string bytes = ReadFile(Tmp / "new.lst");
    // The relative arguments have become absolute folders, the entries are in the order they were
    // given, and the category AA and the guard are filled in although no option mentioned them.
    EXPECT_EQ(bytes, ListBytes(OutDir, "img", "-", 2, 9, true,
                               {{"AA", "c.txt", Src}, {"AA", "a.txt", Src}, {"AA", "b.txt", Src}}));

    // The window adds the same paths as these entries and names their copies by this plan.
    EntryList added;
    // AppendPaths works on a ListRef, which ties the entries to a selection and its count. The
    // test needs the entries alone, but the other two have to exist for the reference to be
    // formed.
    std::vector<bool> sel;
    std::int32_t selCount = 0;
    AppendPaths(ListRef{added, sel, selCount}, {Src + "c.txt", Src + "a.txt", Src + "b.txt"});
    const ListFileReadResult read = ReadListFile(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.State->Entries, added);
    PlanRequest request;
    // Repeats the values passed to --prefix, --suffix, --digits and --start above. The two have to
    // be changed together, or the names compared at the end come from different settings.
    request.Format = NamingFormat{.PreStr = "img", .PstStr = "-", .KetaNum = 2, .InitNum = 9};
    request.OutDirText = OutDir;
    request.Probe = false;
    std::vector<std::string> windowNames;
    for (const PlanEntry& e : EntriesOf(MakeCopyPlan(added, request)))
        windowNames.push_back(e.TargetName);
    // The plan yields names in list order. Sorting them makes the comparison with the folder
    // listing independent of how the entries were ordered.
    std::sort(windowNames.begin(), windowNames.end());

    ProcessResult r = Run({"new.lst"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Listing(Out), windowNames);
    // The names are also spelled out here. The check before this one compares program and library,
    // which share their naming rules, so a change that altered both alike would pass there and be
    // caught here.
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"imgAA09-c.txt", "imgAA10-a.txt", "imgAA11-b.txt"}));
    EXPECT_EQ(ReadFile(Out + "imgAA10-a.txt"), "content of a.txt");
}

TEST_F(Cli, MakeListKeepsAnExistingListAndRefusesMissingFiles)
{
    MakeSources({"a.txt"});
    // The content is no valid list on purpose: if it is still there afterwards, the file was not
    // rewritten, whatever the program printed.
    WriteFile(List, "edited by hand");

    ProcessResult kept = Run({"--make-list", List, Src + "a.txt"});
    EXPECT_EQ(kept.ExitCode, 2);
    EXPECT_NE(kept.Err.find("--force"), std::string::npos) << kept.Err;
    EXPECT_EQ(ReadFile(List), "edited by hand");

    // Even with --force, one missing source is enough to refuse the whole request, and that has to
    // happen before the list is touched; a.txt alone must not end up in a new list.
    ProcessResult missing = Run({"--force", "--make-list", List, Src + "a.txt", Src + "gone.txt"});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Err.find("ファイル「" + Src + "gone.txt」が見つかりません"), std::string::npos) << missing.Err;
    EXPECT_EQ(ReadFile(List), "edited by hand");

    // Src is a folder and not a file, so it cannot become an entry. The check after it makes sure
    // that no empty or partial list was left behind.
    ProcessResult folder = Run({"--make-list", Tmp / "new.lst", Src});
    EXPECT_EQ(folder.ExitCode, 2);
    EXPECT_FALSE(Exists(Tmp / "new.lst"));

    ProcessResult replaced = Run({"--force", "--make-list", List, Src + "a.txt"});
    EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
    // Pins down the defaults of a new list: no output folder, no prefix, "_" as suffix, three
    // digits, first number 1, guard on, category AA.
    EXPECT_EQ(ReadFile(List), ListBytes("", "", "_", 3, 1, true, {{"AA", "a.txt", Src}}));
}

// --- exit codes and messages for what cannot be run

struct BadInputCase {
    // Becomes the name of the generated test, so it has to be unique among the cases and made of
    // characters GoogleTest accepts there: letters, digits and underscores.
    const char* Name;
    std::string ListBytes;  // written to run.lst when not empty; "{out}" stands for the output folder
    std::vector<std::string> Args;  // "{list}" stands for run.lst's path
    int ExitCode;
    std::string Message;  // a part of standard error
};

// Replaces each occurrence and resumes after the inserted text, so a replacement that happens to
// contain the placeholder is not expanded again. The text to look for must not be empty.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// GoogleTest finds this function through the type of the parameter and uses it in its messages.
// Without it, a failing case would be shown as a dump of the object's bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.Name; }

// Joins the folders and the Run helper of the fixture with a table row, so the single test body
// below serves each case.
class CliBadInput : public Cli, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(CliBadInput, ExitsWithItsCodeAndMessage)
{
    const BadInputCase& c = GetParam();
    // A case with no list content leaves the file unwritten. That is how the missing list file is
    // tested: its argument is the path of a list that was not created.
    if (!c.ListBytes.empty())
        WriteFile(List, Replace(c.ListBytes, "{out}", OutDir));
    std::vector<std::string> args;
    for (const std::string& a : c.Args)
        args.push_back(Replace(a, "{list}", List));

    ProcessResult r = Run(args);

    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    // Holds for all cases, also for the ones that end with 0 or 1: an empty list copies nothing,
    // and the list whose one source is missing leaves nothing either.
    EXPECT_TRUE(Listing(Out).empty());
}

// A valid list without entries: the output folder, an empty prefix, "_" as suffix, three digits,
// first number 1 and the guard on. Cases that use it fail because of their arguments and not
// because of the list; one of them appends an entry to it.
const std::string GoodHeader = "{out}\r\n\r\n_\r\n3\r\n1\r\n1\r\n";

// Each row changes one thing that stops or limits a run. Several values sit just past a limit: 20
// digits where 19 is the most, and a start of 4294967296, which is one more than 32 bits can hold.
// Two rows are not refusals: a missing source ends with 1, and an empty list with 0. The function
// at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadInput,
    ::testing::Values(
        BadInputCase{"UnknownOption", "", {"--bogus", "x.lst"}, 2, "引数が正しくありません: 使えないオプションです: --bogus"},
        BadInputCase{"DigitsNotANumber", "", {"--make-list", "x.lst", "--digits", "abc", "a"}, 2,
                     "--digits の値「abc」を数として読めません"},
        BadInputCase{"OptionWithoutItsValue", "", {"x.lst", "--out"}, 2, "--out に値を付けてください"},
        BadInputCase{"FlagGivenAValue", "", {"--json=maybe", "x.lst"}, 2, "--json は値を取りません"},
        BadInputCase{"StartOutOfRange", "", {"--make-list", "x.lst", "--start", "4294967296", "a"}, 2, "--start: "},
        BadInputCase{"ListFileIsADevice", "", {"/dev/zero"}, 2, "通常のファイルではないため"},
        BadInputCase{"ListToMakeCannotBeWritten", GoodHeader, {"--make-list", "{list}.d/x.lst", "{list}"}, 2,
                     "保存できませんでした。\n（ファイルまたはフォルダがありません）"},
        BadInputCase{"ListToMakeOntoAFolder", GoodHeader, {"--make-list", "src", "--force", "{list}"}, 2,
                     "通常のファイルではない"},
        BadInputCase{"NoListFile", "", {}, 2, "リストファイルを指定してください"},
        BadInputCase{"TwoListFiles", "", {"a.lst", "b.lst"}, 2, "一つだけ"},
        BadInputCase{"MakeListOptionAlone", GoodHeader, {"--prefix", "x", "{list}"}, 2, "--make-list と一緒にだけ"},
        BadInputCase{"DigitsOutOfRange", "", {"--make-list", "x.lst", "--digits", "20", "a"}, 2, "0 から 19"},
        BadInputCase{"ListFileMissing", "", {"{list}"}, 2, "を開けませんでした"},
        BadInputCase{"ListFileIsAFolder", "", {"src"}, 2, "リストファイル「src」を開けませんでした"},
        BadInputCase{"ListFileTooShort", "{out}\r\npre\r\n", {"{list}"}, 2, "を読み込めませんでした"},
        BadInputCase{"ListDigitsOutOfRange", "{out}\r\n\r\n_\r\n25\r\n1\r\n1\r\nAA,a.txt,/\r\n", {"{list}"}, 2,
                     "を読み込めませんでした"},
        BadInputCase{"EmptyOutputDirectory", "\r\n\r\n_\r\n3\r\n1\r\n1\r\n", {"{list}"}, 2,
                     "出力先ディレクトリが指定されていません"},
        BadInputCase{"MissingOutputDirectory", "{out}/nothere\r\n\r\n_\r\n3\r\n1\r\n1\r\n", {"{list}"}, 2,
                     "/nothere」が見つかりません"},
        BadInputCase{"DryRunRefusesAnEmptyOutDir", "\r\n\r\n_\r\n3\r\n1\r\n1\r\n", {"-n", "{list}"}, 2,
                     "出力先ディレクトリが指定されていません"},
        BadInputCase{"SomeNotCopied", GoodHeader + "AA,gone.txt,/nowhere/\r\n", {"{list}"}, 1,
                     "/nowhere/gone.txt"},
        BadInputCase{"EmptyListCopiesNothing", GoodHeader, {"{list}"}, 0, "0 件中 0 件をコピーしました"},
        BadInputCase{"PlaylistNameWithAFolder", GoodHeader, {"--write-playlist", "sub/p.m3u8", "{list}"}, 2,
                     "--write-playlist: プレイリストは出力先に作ります。名前に / は使えません"},
        BadInputCase{"PlaylistNameNotM3u", GoodHeader, {"--write-playlist", "p.m3u8.txt", "{list}"}, 2,
                     "名前は .m3u8 か .m3u で終えてください"},
        BadInputCase{"PerCategoryIsNoListOption", "", {"--make-list", "x.lst", "--per-category", "{list}"}, 2,
                     "--per-category: --make-list と一緒には使えません"},
        BadInputCase{"SortOnlyMakesLists", GoodHeader, {"--sort", "track", "{list}"}, 2, "--make-list と一緒にだけ"},
        BadInputCase{"SortUnknown", "", {"--make-list", "x.lst", "--sort", "size", "{list}"}, 2,
                     "natural、track、taken、mtime のどれかを指定してください"},
        BadInputCase{"PlaylistUnreadable", "", {"--make-list", "x.lst", "--playlist", "none.m3u8"}, 2,
                     "プレイリスト「none.m3u8」: プレイリストを読み込めませんでした (ファイルまたはフォルダがありません)。"},
        BadInputCase{"UndoTakesNoList", GoodHeader, {"--undo", "{list}"}, 2, "--undo: リストファイルは指定できません"},
        BadInputCase{"UndoOrUndoList", "", {"--undo", "--undo-list"}, 2, "--undo-list と一緒には使えません"},
        BadInputCase{"UndoWithoutARun", "", {"--undo"}, 2, "取り消せるコピーはありません"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.Name); });

TEST_F(Cli, BadListFileMessageNamesTheReadersReason)
{
    // The fifth header line, the first number, is far too large for a 32-bit value, while the rest
    // of the header is in order. The refusal can therefore come from this line alone.
    const std::string bytes = OutDir + "\r\n\r\n_\r\n3\r\n99999999999\r\n1\r\n";
    WriteFile(List, bytes);
    // The reader is called in this process to learn its reason, and the program must print that
    // same text after its own sentence. The wording of the reason can change without this test
    // having to follow.
    const ListFileReadResult read = ReadListFile(bytes);
    ASSERT_FALSE(read);

    ProcessResult r = Run({List});

    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("リストファイル「" + List + "」を読み込めませんでした。\n" + read.Refusal.Message),
              std::string::npos)
        << r.Err;
}

TEST_F(Cli, VersionAndHelpGoToStandardOutput)
{
    for (const char* flag : {"--version", "-V"}) {
        ProcessResult version = Run({flag});
        EXPECT_EQ(version.ExitCode, 0);
        // Compares just the start of the output, so further lines about the licence may follow.
        // The version comes from the same header the program's version is defined in, which keeps
        // the test valid across releases.
        EXPECT_TRUE(version.Out.starts_with(std::string("sortena-copy ") + SORTENA_VERSION + "\n"
                                            "Copyright (c) 2026 the sortena developers\nライセンス: MIT"))
            << version.Out;
    }
    ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    for (const char* option : {"--out", "--dry-run", "--json", "--quiet", "--make-list", "--prefix", "--suffix",
                               "--digits", "--start", "--force", "--null", "--playlist", "--sort", "--per-category",
                               "--write-playlist", "--undo", "--undo-list"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
}

// The columns a line of the help takes: a Japanese character two, anything else one.
std::size_t Columns(const std::string& line)
{
    std::size_t columns = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        // A byte of the form 10xxxxxx continues a UTF-8 character whose first byte was already
        // counted, so it adds nothing.
        if ((b & 0xc0) == 0x80)
            continue;
        // First bytes E3 to E9 cover U+3000 to U+9FFF: kana, Japanese punctuation and common
        // kanji. EF followed by at most BD covers the full-width forms such as the full-width
        // bracket. So "a曲" is 1 + 2 = 3 columns although it has four bytes.
        columns += b >= 0xe3 && b <= 0xe9 ? 2 : b == 0xef && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) <= 0xbd ? 2 : 1;
    }
    return columns;
}

// The help fits COLUMNS (or 80) in both faces, Japanese broken between characters, English between
// words, continued under the description.
TEST_F(Cli, HelpIsWrappedToTheTerminalsWidthInBothFaces)
{
    for (const char* locale : {"C.UTF-8", "en_US.UTF-8"}) {
        for (const char* columns : {"", "COLUMNS=60", "COLUMNS=100"}) {
            SCOPED_TRACE(std::string(locale) + " " + columns);
            // The variable is removed from the environment before a value is possibly set again.
            // Otherwise a width inherited from the developer's shell would decide the case that is
            // meant to show the default of 80.
            std::vector<std::string> args{"-u", "COLUMNS", std::string("LC_ALL=") + locale};
            if (*columns)
                args.push_back(columns);
            args.insert(args.end(), {Exe, "--help"});
            const ProcessResult r = RunProcess("/usr/bin/env", args);
            ASSERT_EQ(r.ExitCode, 0) << r.Err;
            // "COLUMNS=" is eight characters long, so what remains of "COLUMNS=60" is the 60 the
            // program was told.
            const std::size_t width = *columns ? std::stoul(std::string(columns).substr(8)) : 80;
            std::istringstream lines(r.Out);
            std::size_t continued = 0;
            for (std::string line; std::getline(lines, line);) {
                EXPECT_LE(Columns(line), width) << line;
                // Thirty leading spaces mark a line that goes on under the description column. The
                // count has to end above zero, because a help text whose lines were all short
                // would satisfy the width check without any wrapping.
                if (line.starts_with(std::string(30, ' ')))
                    ++continued;
            }
            EXPECT_GT(continued, 0u) << r.Out;  // some descriptions were long enough to go on
            EXPECT_NE(r.Out.find("--write-playlist"), std::string::npos);  // no word is cut
            if (std::string(locale) == "en_US.UTF-8") {
                EXPECT_NE(r.Out.find("Usage"), std::string::npos);
            }
        }
    }
}

// The flags in the option column of --help: "  -o,--out DIR   ..." gives -o and --out.
std::vector<std::string> HelpFlags(const std::string& help)
{
    std::vector<std::string> flags;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Option lines start with two spaces and a dash. Headings, usage text and the deeply
        // indented continuation lines do not, so they are passed over.
        if (!line.starts_with("  -"))
            continue;
        // Cuts from the first dash to the next space and splits at the commas. For "  -o,--out
        // DIR" the space is at index 10, so the cut is the eight characters "-o,--out". A line
        // with no further space is taken to its end.
        std::istringstream names(line.substr(2, line.find(' ', 2) - 2));
        for (std::string name; std::getline(names, name, ',');)
            flags.push_back(name);
    }
    return flags;
}

// Whether text has word on its own, not as the start of a longer flag (--undo in --undo-list).
bool HasFlag(const std::string& text, const std::string& word)
{
    // A dash counts as part of a word. That is what rejects "-o" inside "--out", where a dash
    // stands before it, and "--undo" inside "--undo-list", where one follows.
    const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    // Moves on by one character after a hit that was part of a longer flag, so a later occurrence
    // standing on its own is still found.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !part(text[at - 1])) && (end == text.size() || !part(text[end])))
            return true;
    }
    return false;
}

// Splits output into sorted lines and drops the blank ones. This matters for bash: with nothing to
// offer, printf still prints one empty line, which would otherwise look like an offered word.
// Repeated lines are kept.
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Points into the source tree, so the tests load the completion files as they are kept there and
// not an installed copy.
const std::string CompletionDir = SORTENA_SOURCE_DIR "/resources/completion";

// What bash's completion offers for the words typed so far, the last one being completed, with
// bash's own split of the line into words (as readline breaks it, "=" a word of its own).
std::vector<std::string> Completions(const std::string& words, const std::string& workDir = ".")
{
    // The loop starts at 13, the length of "sortena-copy " with its blank, so it reads only what
    // was typed after the program's name. "--sort=t" becomes the words --sort, = and t with the
    // last one current. A trailing blank adds an empty word, which is how the shell says that a
    // new word begins. The script then calls the completion function directly and prints what it
    // put into COMPREPLY.
    const std::string script = "shopt -s extglob; source '" + CompletionDir + "/sortena-copy.bash'; cd \"$1\"; "
                               "line=\"sortena-copy $2\"; COMP_LINE=$line; COMP_POINT=${#line}; "
                               "COMP_WORDS=(sortena-copy); w=; "
                               // Splits as readline does: blanks end a word (a backslash keeps
                               // one), and "=" stands alone.
                               "for ((i = 13; i < ${#line}; i++)); do c=${line:i:1}; "
                               "  if [[ $c == '\\' ]]; then w+=${line:i:2}; ((i++)); "
                               "  elif [[ $c == ' ' ]]; then [[ -n $w ]] && COMP_WORDS+=(\"$w\"); w=; "
                               "  elif [[ $c == = ]]; then [[ -n $w ]] && COMP_WORDS+=(\"$w\"); COMP_WORDS+=(=); w=; "
                               "  else w+=$c; fi; done; "
                               "[[ -n $w || ${line: -1} == ' ' ]] && COMP_WORDS+=(\"$w\"); "
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                               "_sortena_copy; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // With -c, the argument after the script becomes $0. The extra "bash" fills that place so that
    // the folder arrives as $1 and the typed words as $2.
    const ProcessResult r = RunProcess("/bin/bash", {"-c", script, "bash", workDir, words});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return SortedLines(r.Out);
}

// What zsh's or fish's completion offers, as plain words: zsh's escapes and fish's descriptions
// taken off, and fish's "--sort=" before a value too (it offers the whole word).
std::vector<std::string> ShellCompletions(const std::string& shell, const std::string& words, const std::string& workDir)
{
    if (shell == "bash")
        return Completions(words, workDir);
    ProcessResult r;
    if (shell == "zsh") {
        // The -f keeps zsh from reading the user's startup files, so the outcome depends on the
        // completion folder passed here. A helper script drives the shell.
        r = RunProcess("/usr/bin/zsh", {"-f", SORTENA_SOURCE_DIR "/tests/cli/complete.zsh", CompletionDir, workDir,
                                        "sortena-copy " + words});
    } else {
        // Likewise started without the user's configuration. The paths and the typed line are
        // handed over as arguments and not pasted into the script, so blanks in them need no
        // quoting.
        r = RunProcess("/usr/bin/fish", {"--no-config", "-c", "source $argv[1]; cd $argv[2]; complete -C $argv[3]",
                                         CompletionDir + "/sortena-copy.fish", workDir, "sortena-copy " + words});
    }
    EXPECT_EQ(r.ExitCode, 0) << shell << ": " << r.Err;
    std::vector<std::string> offered;
    for (std::string word : SortedLines(r.Out)) {
        if (shell == "zsh") {
            for (std::size_t at = word.find('\\'); at != std::string::npos; at = word.find('\\', at + 1))
                word.erase(at, 1);
        } else {
            word = word.substr(0, word.find('\t'));
            // Brings fish's whole words into line with what the other shells offer: "--sort=track"
            // becomes "track". Flags without an equals sign stay as they are.
            if (const std::size_t eq = word.find('='); word.starts_with("--") && eq != std::string::npos)
                word.erase(0, eq + 1);
        }
        offered.push_back(word);
    }
    // Sorted again because removing escapes and prefixes can change the order, and the flag check
    // further down uses a binary search on this result.
    std::sort(offered.begin(), offered.end());
    return offered;
}

// The parameter is the name of the shell, which ShellCompletions uses to choose the program to
// start and the clean-up its output needs.
class Completion : public Cli, public ::testing::WithParamInterface<const char*> {};

// Each shell's completion: a name with a space is one word, both forms of an option's value, and
// every flag of the help.
TEST_P(Completion, OffersNamesWholeAndTheValuesOfBothOptionForms)
{
    const std::string shell = GetParam();
    // Skipping is limited to zsh; bash and fish are driven without a terminal and are tested on
    // such a machine too.
    if (shell == "zsh" && !HasPseudoTerminals())
        GTEST_SKIP() << "zsh completes only on a terminal, and there are no pseudo-terminals here";
    const std::string dir = Tmp.MakeDir("names");
    // The name with a blank has to come back as one offered word. The second file starts with
    // another letter, so completing "a" must leave it out.
    WriteFile(dir + "a b.lst", "");
    WriteFile(dir + "c.lst", "");
    using Words = std::vector<std::string>;
    EXPECT_EQ(ShellCompletions(shell, "a", dir), Words{"a b.lst"});
    EXPECT_EQ(ShellCompletions(shell, "--sort=", dir), (Words{"mtime", "natural", "taken", "track"}));
    EXPECT_EQ(ShellCompletions(shell, "--make-list new.lst --sort t", dir), (Words{"taken", "track"}));
    EXPECT_EQ(ShellCompletions(shell, "--sort=t", dir), (Words{"taken", "track"}));

    const Words offered = ShellCompletions(shell, "-", dir);
    const std::vector<std::string> flags = HelpFlags(Run({"--help"}).Out);
    // Makes sure that HelpFlags recognised the help's layout. If it returned nothing, the loop
    // below would have nothing to check and would pass.
    ASSERT_GE(flags.size(), 20u);
    for (const std::string& flag : flags)
        EXPECT_TRUE(std::binary_search(offered.begin(), offered.end(), flag)) << flag << " not completed";
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion, ::testing::Values("bash", "zsh", "fish"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Every flag --help lists is in both man pages, and the values --sort completes are the ones
// sortena-copy takes.
TEST_F(Cli, ManPagesKnowEveryFlagOfTheHelp)
{
    const std::vector<std::string> flags = HelpFlags(Run({"--help"}).Out);
    ASSERT_GE(flags.size(), 20u);
    // One long and one short flag are looked for by name, to show that both kinds were picked out
    // of the help before the man pages are measured against them.
    ASSERT_TRUE(std::find(flags.begin(), flags.end(), "--undo-list") != flags.end());
    ASSERT_TRUE(std::find(flags.begin(), flags.end(), "-0") != flags.end());

    for (const char* page : {"/resources/man/sortena-copy.1.in", "/resources/man/ja/sortena-copy.1.in"}) {
        std::string roff = ReadFile(std::string(SORTENA_SOURCE_DIR) + page);
        // The manual sources write a dash as "\-". Removing the backslash shifts the rest to the
        // left, so the next search starts at the same position, and "\-\-out" becomes "--out".
        for (std::size_t at = roff.find("\\-"); at != std::string::npos; at = roff.find("\\-", at))
            roff.erase(at, 1);
        for (const std::string& flag : flags)
            EXPECT_TRUE(HasFlag(roff, flag)) << flag << " not in " << page;
    }
    MakeSources({"a.txt"});
    // Each order writes a list of its own name, so no run meets an existing list and --force is
    // not needed.
    for (const char* order : {"natural", "track", "taken", "mtime"}) {
        const ProcessResult made = Run({"--make-list", Tmp / (std::string(order) + ".lst"), "--sort", order, Src + "a.txt"});
        EXPECT_EQ(made.ExitCode, 0) << order << ": " << made.Err;
    }
}

// --- on a terminal

TEST_F(Cli, ProgressBarOnlyOnATerminal)
{
    if (!HasPseudoTerminals())
        GTEST_SKIP() << "no pseudo-terminals here (/dev/pts is not mounted)";
    MakeSources({"a.txt", "b.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.txt", Src}, {"AA", "b.txt", Src}}));

    // The terminal type is set explicitly, so the test does not depend on the one it is started
    // from. The program is started through env and not through Run, but the list path is absolute
    // and needs no working folder.
    ProcessResult onTerminal = RunProcess("/usr/bin/env", {"TERM=xterm-256color", Exe, List}, OnTerminal());
    EXPECT_EQ(onTerminal.ExitCode, 0) << onTerminal.Err;
    EXPECT_NE(onTerminal.Err.find("\r["), std::string::npos) << onTerminal.Err;
    EXPECT_NE(onTerminal.Err.find("/2 件"), std::string::npos) << onTerminal.Err;
    EXPECT_NE(onTerminal.Err.find("AA001_a.txt"), std::string::npos) << "the current file";
    // The bar is cleared before the summary, which stays.
    const std::size_t summary = onTerminal.Err.find("2 件中 2 件をコピーしました");
    ASSERT_NE(summary, std::string::npos);
    // Searches backwards from the summary for a carriage return followed by the code that erases
    // the line. Finding it before the summary shows that the bar was wiped first.
    EXPECT_NE(onTerminal.Err.rfind("\r\x1b[K", summary), std::string::npos);

    // A terminal that takes no escape codes gets the bar all the same, cleared with blanks.
    for (const char* term : {"TERM=dumb", "-uTERM"}) {
        std::filesystem::remove_all(Out);
        std::filesystem::create_directory(Out);
        ProcessResult dumb = RunProcess("/usr/bin/env", {term, Exe, List}, OnTerminal());
        EXPECT_EQ(dumb.ExitCode, 0) << dumb.Err;
        EXPECT_NE(dumb.Err.find("\r["), std::string::npos) << term << ": " << dumb.Err;
        EXPECT_EQ(dumb.Err.find('\x1b'), std::string::npos) << term << ": " << dumb.Err;
        EXPECT_NE(dumb.Err.find("2 件中 2 件をコピーしました"), std::string::npos) << dumb.Err;
    }

    std::filesystem::remove_all(Out);
    std::filesystem::create_directory(Out);
    ProcessResult piped = Run({List});
    EXPECT_EQ(piped.ExitCode, 0);
    EXPECT_EQ(piped.Err.find('\r'), std::string::npos) << "no bar in a pipe";

    std::filesystem::remove_all(Out);
    std::filesystem::create_directory(Out);
    // The run has a terminal and would show its bar there. Being quiet suppresses both the bar and
    // the summary, so an error-free run writes nothing to standard error.
    ProcessResult quiet = Run({"--quiet", List}, OnTerminal());
    EXPECT_EQ(quiet.ExitCode, 0);
    EXPECT_EQ(quiet.Err, "");
}

TEST_F(Cli, QuietStillTellsWhatWasNotCopied)
{
    MakeSources({"a.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.txt", Src}, {"AA", "gone.txt", Src}}));

    ProcessResult r = Run({"-q", List});

    EXPECT_EQ(r.ExitCode, 1);
    // An exact comparison: the line for the missing file is the whole of standard error, so
    // neither the summary nor anything about the copied file slips through.
    EXPECT_EQ(r.Err, "コピーできませんでした: " + Src + "gone.txt -> " + Out +
                         "AA002_gone.txt: コピー元のファイルが見つかりません\n");
}

TEST_F(Cli, JsonDocumentsCarryTheirSchemaAndEndWithALineFeed)
{
    MakeSources({"a.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.txt", Src}}));
    // The dry run comes first and writes nothing, so the real run after it still finds its target
    // free under the guard.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-n", "--json", List},
                                                 std::vector<std::string>{"--json", List}}) {
        ProcessResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        ASSERT_FALSE(r.Out.empty());
        EXPECT_EQ(r.Out.back(), '\n');
        EXPECT_EQ(json::parse(r.Out).at("schema"), 1);
    }
}

// The documents are written as they go, in the very bytes a JSON library writes for them: names with
// quotes, backslashes and control characters escaped, bytes that are not UTF-8 as U+FFFD.
TEST_F(Cli, JsonDocumentsAreWhatAJsonLibraryWritesForThem)
{
    // The control bytes are hex escapes followed by the letter x, which is no hex digit and so
    // ends the escape. A following letter from a to f would be swallowed into the byte's value.
    const std::vector<std::string> names{"日本語 曲.mp3", "q\"uote.txt", "back\\slash.txt", "ctl\x01x.txt",
                                         "tab\tx.txt", "cr\rx.txt", "del\x7fx.txt"};
    MakeSources(names);
    std::vector<Entry> entries;
    for (const std::string& n : names)
        entries.push_back({"AA", n, Src});
    entries.push_back({"AA", "missing.txt", Src});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, entries));
    const std::string empty = Tmp / "empty.lst";
    WriteFile(empty, ListBytes(OutDir, "", "_", 3, 1, true, {}));
    // The bytes FF and FE cannot occur in UTF-8, so this folder can be used on disk but its name
    // cannot be written to JSON unchanged.
    const std::string odd = Tmp / "bad\xff\xfe dir";
    std::filesystem::create_directory(odd);

    // Covers plans and real runs, filled and empty lists, and the folder with the odd name. The
    // single real run that copies the full list goes to the normal folder, after the dry runs.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-n", "--json", List}, std::vector<std::string>{"-n", "--json", empty},
          std::vector<std::string>{"-n", "--json", "--out", odd, List}, std::vector<std::string>{"--json", List},
          std::vector<std::string>{"--json", "--out", odd, empty}}) {
        ProcessResult r = Run(args);
        std::string what;
        for (const std::string& a : args)
            what += " " + a;
        // The full list holds a missing file and ends with 1, the empty one with 0. A 2 would mean
        // that the program refused and wrote no document to compare.
        ASSERT_LE(r.ExitCode, 1) << r.Err;
        // The ordered variant keeps members in the order they were read. The plain one would sort
        // them by name, and the dump could not match the program's output byte for byte.
        const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(r.Out);
        EXPECT_EQ(r.Out, doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n") << what;
        // Of the calls above, the ones with more than three arguments are those with --out. Each
        // of the two bad bytes turns into its own U+FFFD, which is EF BF BD in UTF-8.
        if (args.size() > 3) {
            EXPECT_EQ(doc.at("output_dir"), Tmp / "bad\xef\xbf\xbd\xef\xbf\xbd dir/") << what;
        }
        if (args.back() == List) {
            ASSERT_EQ(doc.at("entries").size(), entries.size()) << what;
            for (std::size_t i = 0; i < names.size(); ++i)
                EXPECT_EQ(doc.at("entries")[i].at("source"), Src + names[i]) << what;
        } else {
            // An empty array stands on one line as two brackets, the way the library writes it
            // even when it indents the rest.
            EXPECT_NE(r.Out.find("\"entries\": []"), std::string::npos) << r.Out;
        }
    }
}

// The paths from a pipe: "-" stands for them, in the place of the arguments it holds.
TEST_F(Cli, MakeListTakesPathsFromStandardInput)
{
    MakeSources({"a.txt", "b c.txt", "d.txt"});
    const std::string lines = Tmp / "paths.txt";
    // The stream mixes line ends on purpose: a CR LF whose CR must not become part of the name, an
    // empty line that is no path, and a plain LF.
    WriteFile(lines, Src + "b c.txt\r\n\n" + Src + "a.txt\n");
    const std::string nuls = Tmp / "paths.nul";
    // The separators are built as one-character strings because a zero byte inside a plain literal
    // would end the text there.
    WriteFile(nuls, Src + "b c.txt" + std::string(1, '\0') + Src + "a.txt" + std::string(1, '\0'));

    // The dash comes after d.txt, so that entry stays first and the two from the stream follow in
    // their own order. The second run below uses -0, where zero bytes end the paths.
    ProcessResult r = Run({"-q", "--make-list", List, "--out", OutDir, Src + "d.txt", "-"}, Reading(lines));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    ListFileReadResult read = OpenListFile(List);
    ASSERT_TRUE(read);
    ASSERT_EQ(read.State->Entries.size(), 3u);
    EXPECT_EQ(read.State->Entries[0].Name, "d.txt");
    EXPECT_EQ(read.State->Entries[1].Name, "b c.txt");
    EXPECT_EQ(read.State->Entries[2].Name, "a.txt");

    r = Run({"-q", "--make-list", List, "--force", "-0", "-"}, Reading(nuls));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    read = OpenListFile(List);
    ASSERT_TRUE(read);
    ASSERT_EQ(read.State->Entries.size(), 2u);
    EXPECT_EQ(read.State->Entries[0].Name, "b c.txt");

    // A stream with no line end in sight is refused long before it fills the memory.
    r = Run({"--make-list", List, "--force", "-"}, Reading("/dev/zero"));
    // /dev/zero has neither a line break nor an end. The refusal has to come from a limit on the
    // length of one path, since waiting for the end of the stream would not finish.
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("バイトを超えるパス"), std::string::npos) << r.Err;
}

TEST_F(Cli, MakeListThroughASymbolicLinkUpdatesTheListItNames)
{
    MakeSources({"a.txt"});
    std::filesystem::create_directory(Tmp / "lists");
    WriteFile(Tmp / "lists/party.lst", "old");
    // The link's target is relative and is resolved from the folder the link lies in, which is the
    // temporary folder.
    std::filesystem::create_symlink("lists/party.lst", List);
    ProcessResult r = Run({"-q", "--make-list", List, "--force", Src + "a.txt"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Writing a new file and renaming it over the given path would have replaced the link and left
    // the real list as it was. The link must survive and the file behind it must hold the new
    // entry.
    EXPECT_TRUE(std::filesystem::is_symlink(List));
    ListFileReadResult read = OpenListFile(Tmp / "lists/party.lst");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.State->Entries.size(), 1u);

    // A FIFO stands for any name that is no file (a device as root): it is left as it is.
    ASSERT_EQ(mkfifo((Tmp / "fifo.lst").c_str(), 0644), 0);
    r = Run({"--make-list", Tmp / "fifo.lst", "--force", Src + "a.txt"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(std::filesystem::is_fifo(Tmp / "fifo.lst"));
}

// Ctrl-C or SIGTERM during a run: the file at hand is finished, the rest is not tried, the summary
// and the JSON are written, and the program then dies by the signal, so that a shell's loop stops
// too. Started with the signal ignored (a background job), it runs to its end.
TEST_F(Cli, StopBySignalDiesByItAfterItsReportAndAnIgnoredOneIsIgnored)
{
    // The first file is big enough to be caught in the middle of its copy.
    {
        std::string block(1 << 20, '\0');
        // Fills the block with a pattern that shifts every 4096 bytes, so it is not one repeated
        // value.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7 + i / 4096);
        std::ofstream big(Src + "big.bin", std::ios::binary);
        // 256 blocks of 1 MiB make a file of 256 MiB, which gives the polling below time to see
        // the copy while it is under way.
        for (int i = 0; i < 256; ++i)
            big << block;
    }
    MakeSources({"b.txt", "c.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "big.bin", Src}, {"AA", "b.txt", Src}, {"AA", "c.txt", Src}}));

    struct Case {
        int Signal;
        bool Ignored;
    };
    // Both signals are tried with and without being ignored from the start, and the two groups
    // differ in what they expect: a run cut short after its first file, or a complete one.
    for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGINT, true}, Case{SIGTERM, true}}) {
        SCOPED_TRACE(std::to_string(c.Signal) + (c.Ignored ? " ignored" : ""));
        // Earlier rounds leave their copies behind, and the guard is on, so the folder has to be
        // empty again before each round.
        std::filesystem::remove_all(Out);
        std::filesystem::create_directory(Out);
        bool sent = false;
        ProcessOptions options;
        if (c.Ignored)
            options.IgnoredSignals = {c.Signal};
        // Sent once the copy has an open file in the output folder.
        options.WhileRunning = [&](int pid) {
            // On Linux this folder holds one symbolic link per open descriptor, naming the file
            // behind it. That shows from outside when the program has begun to write.
            const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
            // Polls up to 20000 times with a pause of 100 microseconds, so it gives up after some
            // seconds if no copy is seen. Setting the flag ends the loop and keeps the signal from
            // being sent twice.
            for (int tries = 0; tries < 20000 && !sent; ++tries) {
                std::error_code ec;
                // Opening the folder and reading a link report through the error code, because the
                // program may close a descriptor between the two steps, and that must not end the
                // test with an exception.
                for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
                    const std::string to = std::filesystem::read_symlink(fd.path(), ec).string();
                    if (!ec && to.rfind(Out, 0) == 0) {
                        kill(pid, c.Signal);
                        sent = true;
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        };
        ProcessResult r = Run({"--json", List}, options);
        // If the signal was not sent, the run simply finished, and the checks on an interrupted
        // run would fail for a misleading reason.
        ASSERT_TRUE(sent) << "the copy was never seen at work";
        const json entries = json::parse(r.Out).at("entries");
        EXPECT_EQ(entries[0].at("status"), "copied");
        if (c.Ignored) {
            EXPECT_EQ(r.ExitCode, 0) << r.Err;
            EXPECT_EQ(entries[2].at("status"), "copied");
            EXPECT_NE(r.Err.find("3 件中 3 件をコピーしました"), std::string::npos) << r.Err;
            EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_big.bin", "AA002_b.txt", "AA003_c.txt"}));
            continue;
        }
        // Checks the signal the process died of and not an exit code. A program that caught the
        // signal and then returned normally would not pass.
        EXPECT_EQ(r.Signal, c.Signal) << "exit " << r.ExitCode << ": " << r.Err;
        EXPECT_EQ(entries[1].at("status"), "not-run");
        EXPECT_EQ(entries[2].at("status"), "not-run");
        EXPECT_NE(r.Err.find("中断しました。3 件中 1 件をコピーしました"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("2 件は未実行です。"), std::string::npos) << r.Err;
        // Files that were not tried are counted as not run; they must not be reported as failures
        // to copy.
        EXPECT_EQ(r.Err.find("コピーできませんでした"), std::string::npos) << r.Err;
        EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA001_big.bin"});
    }
}

// Output that does not arrive is told and ends the program with 2: a full disk, a closed standard
// output. A reader that went away (a pipe into head) ends it as quietly.
TEST_F(Cli, FailedWriteToStandardOutputIsToldAndExitsTwo)
{
    MakeSources({"a.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.txt", Src}}));
    struct Case {
        const char* OutputTo;
        const char* Told;  // nullptr: nothing
    };
    for (const Case c : {Case{"/dev/full", "標準出力に書き込めませんでした"}, Case{"closed", "標準出力に書き込めませんでした"},
                         Case{"gone", nullptr}}) {
        // None of these calls copies anything, so the output folder stays empty for the last check
        // of this test. They cover the JSON and text plans, the help, the version and the journal
        // list, whose output must all be checked on writing.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--json", "--dry-run", List}, {"-n", List}, {"--help"}, {"--version"}, {"--undo-list", "--json"}}) {
            SCOPED_TRACE(std::string(c.OutputTo) + " " + args.front());
            ProcessOptions options;
            // "closed" and "gone" are not paths but words RunProcess acts on: a standard output
            // that is closed, and a pipe whose reader has left. /dev/full is a device on which
            // writing fails for lack of space.
            options.OutputTo = c.OutputTo;
            options.IgnoredSignals = {SIGPIPE};  // else the pipe's signal ends it before it can tell
            const ProcessResult r = Run(args, options);
            EXPECT_EQ(r.ExitCode, 2) << r.Err;
            if (c.Told)
                EXPECT_NE(r.Err.find(c.Told), std::string::npos) << r.Err;
            else
                EXPECT_EQ(r.Err.find("標準出力"), std::string::npos) << r.Err;
        }
    }
    // The run itself still happened: its copies are there, with the JSON that was lost.
    ProcessOptions full;
    full.OutputTo = "/dev/full";
    // The exit code reports the lost output, although the copying itself went well.
    EXPECT_EQ(Run({"--json", List}, full).ExitCode, 2);
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA001_a.txt"});
}

// "-" reads the list from standard input, and a pipe or a process substitution is read as one; a
// FIFO no one writes to reads as empty rather than waiting.
TEST_F(Cli, ListFromStandardInputAPipeOrAProcessSubstitution)
{
    MakeSources({"a.txt", "b.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.txt", Src}, {"AA", "b.txt", Src}}));
    // Single quotes keep blanks in the paths from splitting them into several words when a shell
    // runs the command.
    const std::string quotedExe = "'" + Exe + "'";
    const std::string quotedList = "'" + List + "'";
    // The first way gives the list file as standard input, the second goes through a real pipe,
    // and in the third bash replaces <(...) with the name of a descriptor that is read like a
    // file.
    const std::vector<std::pair<std::string, std::vector<std::string>>> ways{
        {Exe, {"-n", "-"}},
        {"/bin/sh", {"-c", "cat " + quotedList + " | " + quotedExe + " -n -"}},
        {"/bin/bash", {"-c", quotedExe + " -n <(cat " + quotedList + ")"}},
    };
    for (const auto& [program, args] : ways) {
        SCOPED_TRACE(args.back());
        ProcessOptions options = Reading(List);
        // These programs are started without Run, so the working folder has to be set here.
        options.WorkDir = Tmp.Path();
        const ProcessResult r = RunProcess(program, args, options);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_NE(r.Out.find(Out + "AA001_a.txt"), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find(Out + "AA002_b.txt"), std::string::npos) << r.Out;
    }
    ProcessResult copied = Run({"-"}, Reading(List));
    EXPECT_EQ(copied.ExitCode, 0) << copied.Err;
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_a.txt", "AA002_b.txt"}));

    // Opening a FIFO for reading normally blocks until a writer comes. The run below has to return
    // by itself, and then refuses the list because an empty one has no header.
    ASSERT_EQ(mkfifo((Tmp / "nobody.lst").c_str(), 0644), 0);
    const ProcessResult unwritten = Run({"-n", Tmp / "nobody.lst"});
    EXPECT_EQ(unwritten.ExitCode, 2);
    EXPECT_NE(unwritten.Err.find("を読み込めませんでした"), std::string::npos) << unwritten.Err;
    const ProcessResult empty = Run({"-n", "-"});
    EXPECT_EQ(empty.ExitCode, 2);
    EXPECT_NE(empty.Err.find("リストファイル「標準入力」を読み込めませんでした"), std::string::npos) << empty.Err;
}

// --make-list writes only what it can read back: a name that is not UTF-8 (from an old Latin-1
// disk) or has a line break is left out and told with escapes, and the rest make the list.
TEST_F(Cli, MakeListLeavesOutNamesTheListCannotHold)
{
    // The byte E9 is how Latin-1 writes an accented e; alone before a full stop it is not valid
    // UTF-8. The third name breaks the list's rule of one entry per line.
    MakeSources({"ok.mp3", "caf\xe9.mp3", "two\nlines.mp3"});
    const ProcessResult r = Run({"--make-list", List, Src + "caf\xe9.mp3", Src + "ok.mp3", Src + "two\nlines.mp3"});
    // Leaving names out ends with 1 because a usable list was still written. When no name is left,
    // as in the second call below, the result is 2 and no file is made.
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_NE(r.Err.find("「" + Src + "caf\\xe9.mp3」は名前が UTF-8 でないため"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(Src + "two\\nlines.mp3"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\xe9'), std::string::npos) << "the raw byte reached the terminal";
    const ListFileReadResult read = OpenListFile(List);
    ASSERT_TRUE(read) << read.Refusal.Message;
    ASSERT_EQ(read.State->Entries.size(), 1u);
    EXPECT_EQ(read.State->Entries[0].Name, "ok.mp3");
    // The reader must take the new list as UTF-8 and not fall back to the older Japanese encoding.
    EXPECT_FALSE(read.FromCp932);

    const ProcessResult none = Run({"--make-list", Tmp / "none.lst", Src + "caf\xe9.mp3"});
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(Tmp / "none.lst"));
}

// Control characters in a name are shown escaped, as ls shows them: the dry run keeps its four
// columns and the terminal its state.
TEST_F(Cli, NamesAreShownWithControlCharactersEscaped)
{
    MakeSources({"tab\there.txt", "esc\x1b[31mred.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true,
                              {{"AA", "tab\there.txt", Src}, {"AA", "esc\x1b[31mred.txt", Src}, {"AA", "gone\r.txt", Src}}));
    const ProcessResult plan = Run({"-n", List});
    std::istringstream lines(plan.Out);
    std::size_t count = 0;
    // Three tabs separate the four columns. A raw tab from a name would add a fourth, and the line
    // count checked below shows that no name broke a line either.
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
    EXPECT_EQ(count, 3u);
    EXPECT_NE(plan.Out.find("tab\\there.txt"), std::string::npos) << plan.Out;
    EXPECT_NE(plan.Out.find("esc\\x1b[31mred.txt"), std::string::npos) << plan.Out;
    EXPECT_EQ(plan.Out.find('\x1b'), std::string::npos);

    const ProcessResult run = Run({List});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("gone\\r.txt"), std::string::npos) << run.Err;
    // There is no terminal here and so no progress bar, which means a carriage return in this
    // output could only come from the name of the missing file.
    EXPECT_EQ(run.Err.find('\r'), std::string::npos) << run.Err;
    // The JSON carries the names as they are.
    const ProcessResult doc = Run({"-n", "--json", List});
    EXPECT_EQ(json::parse(doc.Out).at("entries")[0].at("source"), Src + "tab\there.txt");
}

// --- playlists, orders, the counter per category and undo

TEST_F(Cli, MakeListTakesThePlaylistsEntriesInTheirOrderThenTheFiles)
{
    MakeSources({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    const std::string lists = Tmp.MakeDir("lists");
    // Relative lines are resolved from the folder of the playlist, so ../src leads from lists to
    // the sources. Lines starting with # are no entries, and one path is absolute to show that
    // both kinds can be mixed.
    WriteFile(lists + "one.m3u8", "#EXTM3U\n#EXTINF:10,B\n../src/b.mp3\n../src/gone1.mp3\n" + Src + "a.mp3\n");
    // The numbered keys are out of order in the file. They are taken by number: c.mp3 first, then
    // gone3, gone2 and gone4, which the order of the names in the message below confirms.
    WriteFile(lists + "two.pls", "[playlist]\nFile2=../src/gone3.mp3\nFile1=../src/c.mp3\nFile3=gone2.mp3\n"
                                 "File4=gone4.mp3\nNumberOfEntries=4\n");

    ProcessResult r = Run({"--make-list", List, "--playlist", lists + "one.m3u8", "--playlist", lists + "two.pls",
                           Src + "d.mp3"});

    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The two files found in the first playlist come first, then the one from the second, then the
    // plain argument, whatever their names would sort to.
    EXPECT_EQ(ReadFile(List), ListBytes("", "", "_", 3, 1, true,
                                        {{"AA", "b.mp3", Src}, {"AA", "a.mp3", Src}, {"AA", "c.mp3", Src},
                                         {"AA", "d.mp3", Src}}));
    // Four files are missing across two playlists, and they share one message that names three and
    // counts the remaining one.
    EXPECT_EQ(CountOf(r.Err, "見つからない"), 1u) << "one message for them all: " << r.Err;
    EXPECT_NE(r.Err.find("プレイリストの 4 件はファイルが見つからないため、リストに入れませんでした: "
                         "../src/gone1.mp3、../src/gone3.mp3、gone2.mp3 ほか 1 件"),
              std::string::npos)
        << r.Err;
}

// A folder reached through a symbolic link: "link/../x" is the x beside the link's target, where
// the kernel finds it. The list holds that path, so the run finds every source.
TEST_F(Cli, MakeListThroughALinkedFolderListsThePathsThatExist)
{
    const std::string album = Tmp.MakeDir("real/album");
    WriteFile(Tmp / "real/x.mp3", "x");
    WriteFile(album + "y.mp3", "y");
    WriteFile(album + "list.m3u", "../x.mp3\n");
    // Through this link, "link/.." is the folder "real". Simplifying the path as text would give
    // the source folder instead, where neither x.mp3 nor album exists.
    std::filesystem::create_directory_symlink(album, Src + "link");

    ProcessResult made = Run({"--make-list", List, "--out", OutDir, "--playlist", "src/link/list.m3u",
                              "src/link/../album/y.mp3"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    // Resolved to its real path because the temporary folder may itself be reached through a link,
    // and the list holds the path with links followed.
    const std::string real = std::filesystem::canonical(Tmp / "real").string() + "/";
    EXPECT_EQ(ReadFile(List), ListBytes(OutDir, "", "_", 3, 1, true,
                                        {{"AA", "x.mp3", real}, {"AA", "y.mp3", real + "album/"}}));

    ProcessResult r = Run({List});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(Out + "AA001_x.mp3"), "x");
    EXPECT_EQ(ReadFile(Out + "AA002_y.mp3"), "y");
}

struct SortCase {
    const char* Name;
    const char* Order;
    std::vector<std::string> Names;  // the list's order
};

// Gives GoogleTest a readable name for a failing row in place of its raw bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.Name; }

// Runs the one test below for each order, with the fixture's folders made anew each time.
class CliSort : public Cli, public ::testing::WithParamInterface<SortCase> {};

// Given as 10, 9, 1: no file holds tags or EXIF, so taken falls back to the file's time, and the
// modification times are set to run 1, 10, 9.
TEST_P(CliSort, MakeListPutsTheFilesInTheOrderAsked)
{
    const SortCase& c = GetParam();
    MakeSources({"曲10.mp3", "曲9.mp3", "曲1.mp3"});
    for (const auto& [name, time] : std::vector<std::pair<std::string, long>>{{"曲1.mp3", 1000}, {"曲10.mp3", 2000}, {"曲9.mp3", 3000}}) {
        // The first value is the access time and the second the modification time. Both are set
        // alike, to whole seconds, so the order does not depend on when the files were created.
        const struct timespec times[2] = {{time, 0}, {time, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (Src + name).c_str(), times, 0), 0);
    }

    ProcessResult r = Run({"--make-list", List, "--sort", c.Order, Src + "曲10.mp3", Src + "曲9.mp3", Src + "曲1.mp3"});

    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<Entry> entries;
    // Turns the expected names of the case into entries, so that the whole list file can be
    // compared in one step.
    for (const std::string& name : c.Names)
        entries.push_back({"AA", name, Src});
    EXPECT_EQ(ReadFile(List), ListBytes("", "", "_", 3, 1, true, entries));
}

// The names are chosen so that the orders differ: natural puts 9 before 10, which comparing
// characters would not. Without tags, the track order has nothing to compare and must keep the
// order of the arguments.
INSTANTIATE_TEST_SUITE_P(
    Orders, CliSort,
    ::testing::Values(SortCase{"Natural", "natural", {"曲1.mp3", "曲9.mp3", "曲10.mp3"}},
                      SortCase{"ModifiedTime", "mtime", {"曲1.mp3", "曲10.mp3", "曲9.mp3"}},
                      SortCase{"TakenFallsBackToTheFilesTime", "taken", {"曲1.mp3", "曲10.mp3", "曲9.mp3"}},
                      SortCase{"TrackWithoutTagsKeepsTheOrderGiven", "track", {"曲10.mp3", "曲9.mp3", "曲1.mp3"}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.Name); });

TEST_F(Cli, PerCategoryNumbersTheDryRunTheJsonAndTheRun)
{
    MakeSources({"a", "b", "c"});
    // The categories alternate, so a separate counter shows: the third entry is the second of AA
    // and gets 02, while one running counter would have given it 03.
    WriteFile(List, ListBytes(OutDir, "", "_", 2, 1, true, {{"AA", "a", Src}, {"BA", "b", Src}, {"AA", "c", Src}}));

    ProcessResult dry = Run({"--per-category", "--dry-run", List});
    EXPECT_EQ(dry.ExitCode, 0) << dry.Err;
    EXPECT_EQ(dry.Out, "01\t" + Src + "a\t" + Out + "AA01_a\tコピーします\n" +  //
                           "01\t" + Src + "b\t" + Out + "BA01_b\tコピーします\n" +  //
                           "02\t" + Src + "c\t" + Out + "AA02_c\tコピーします\n");
    const json plan = json::parse(Run({"--per-category", "--dry-run", "--json", List}).Out);
    EXPECT_EQ(plan["entries"][2]["target"], Out + "AA02_c");

    ProcessResult run = Run({"--per-category", List});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA01_a", "AA02_c", "BA01_b"}));
    // The list file is left as it was: the option is not the list's.
    EXPECT_EQ(ReadFile(List), ListBytes(OutDir, "", "_", 2, 1, true, {{"AA", "a", Src}, {"BA", "b", Src}, {"AA", "c", Src}}));
}

TEST_F(Cli, WritePlaylistPutsTheCopiesPlaylistBesideThem)
{
    MakeSources({"x.mp3", "y.mp3"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true,
                              {{"AA", "y.mp3", Src}, {"AA", "gone.mp3", Src}, {"AA", "x.mp3", Src}}));

    ProcessResult r = Run({"--write-playlist", "Car.M3U", "--json", List});

    EXPECT_EQ(r.ExitCode, 1) << "an entry was not copied: " << r.Err;
    // The playlist names the copies without a folder, since it lies beside them, and skips number
    // 002, whose source was missing. The other entries keep their numbers.
    EXPECT_EQ(ReadFile(Out + "Car.M3U"), "#EXTM3U\nAA001_y.mp3\nAA003_x.mp3\n");
    EXPECT_NE(r.Err.find("プレイリスト「" + Out + "Car.M3U」を作りました"), std::string::npos) << r.Err;
    EXPECT_EQ(json::parse(r.Out).at("playlist"), Out + "Car.M3U");

    // The guard keeps the playlist now there: the run says so and ends as one that left something out.
    WriteFile(Src + "z.mp3", "z");
    // Another prefix keeps the new copy clear of the earlier ones. The single clash left is the
    // playlist itself, so the exit code 1 below is due to it.
    WriteFile(List, ListBytes(OutDir, "new", "_", 3, 1, true, {{"AA", "z.mp3", Src}}));
    ProcessResult again = Run({"--write-playlist", "Car.M3U", "--json", List});
    EXPECT_EQ(again.ExitCode, 1) << again.Err;
    EXPECT_NE(again.Err.find("プレイリスト「Car.M3U」を作れませんでした: 同じ名前のファイルが出力先にあります"),
              std::string::npos)
        << again.Err;
    const json doc = json::parse(again.Out);
    // A playlist that was asked for but not made is present as null, with its reason beside it.
    // When none was asked for, the member is missing altogether.
    EXPECT_TRUE(doc.at("playlist").is_null());
    EXPECT_NE(doc.at("playlist_error").get<std::string>().find("同じ名前のファイルが出力先にあります"), std::string::npos);
    EXPECT_EQ(ReadFile(Out + "Car.M3U"), "#EXTM3U\nAA001_y.mp3\nAA003_x.mp3\n");
}

// Two runs; the last is undone, leaving the copy changed since, then the one before it.
TEST_F(Cli, UndoTakesBackTheLastRunThenTheOneBefore)
{
    MakeSources({"a", "b", "c"});
    WriteFile(List, ListBytes(OutDir, "first", "_", 3, 1, true, {{"AA", "a", Src}}));
    ASSERT_EQ(Run({List}).ExitCode, 0);
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "b", Src}, {"AA", "c", Src}}));
    ASSERT_EQ(Run({List}).ExitCode, 0);
    // Makes one of the last run's two copies differ from what the run wrote. Undo has to notice
    // that and leave the file alone.
    WriteFile(Out + "AA002_c", "changed since");

    ProcessResult listed = Run({"--undo-list"});
    EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
    ASSERT_EQ(CountOf(listed.Out, "\n"), 2u) << listed.Out;
    EXPECT_NE(listed.Out.find("\t" + Out + "\t2 件\t完了\n"), std::string::npos) << listed.Out;
    // Compares positions in the text: the run with two copies was the later one, so its line has
    // to come before the line with one copy.
    EXPECT_LT(listed.Out.find("\t2 件"), listed.Out.find("\t1 件")) << "the newest first: " << listed.Out;
    const json runs = json::parse(Run({"--undo-list", "--json"}).Out);
    ASSERT_EQ(runs["runs"].size(), 2u);
    EXPECT_EQ(runs["runs"][0]["copies"], 2);
    EXPECT_EQ(runs["runs"][1]["finished"], true);

    ProcessResult dry = Run({"--undo", "--dry-run", "--json"});
    // The preview already ends with 1 because one copy would have to stay, and the listing below
    // shows that nothing was removed by it.
    EXPECT_EQ(dry.ExitCode, 1) << dry.Err;
    const json preview = json::parse(dry.Out);
    EXPECT_EQ(preview["dry_run"], true);
    EXPECT_EQ(preview["removed"], json::array({Out + "AA001_b"}));
    EXPECT_EQ(preview["changed"], json::array({Out + "AA002_c"}));
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_b", "AA002_c", "firstAA001_a"}));

    ProcessResult undone = Run({"--undo"});
    EXPECT_EQ(undone.ExitCode, 1) << "a copy was left: " << undone.Err;
    EXPECT_EQ(undone.Out, Out + "AA001_b\n");
    EXPECT_NE(undone.Err.find(Out + "AA002_c (コピーの後で変更された"), std::string::npos) << undone.Err;
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA002_c", "firstAA001_a"}));

    // The last run counts as undone although one of its copies stayed, so the same command now
    // reaches the run before it. After that the journal list is empty.
    ProcessResult before = Run({"--undo", "--quiet"});
    EXPECT_EQ(before.ExitCode, 0) << before.Err;
    EXPECT_EQ(before.Err, "");
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA002_c"});
    EXPECT_EQ(Run({"--undo-list"}).Out, "");
}

// A run into a folder whose name is not UTF-8 (an old Latin-1 disk): every JSON document about it
// is valid JSON with the name's exact bytes beside it; a FIFO given a journal's name is passed over.
TEST_F(Cli, JournalsWithNamesThatAreNotUtf8AndAFifoAmongThem)
{
    MakeSources({"a"});
    const std::string latin = Tmp / "caf\xe9";
    // The byte E9 at the end of the name makes it invalid as UTF-8, yet it is an ordinary folder
    // name to the file system.
    ASSERT_EQ(mkdir(latin.c_str(), 0755), 0);
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a", Src}}));
    ProcessResult ran = Run({"--json", "--out", latin, List});
    ASSERT_EQ(ran.ExitCode, 0) << ran.Err;
    const json runDoc = json::parse(ran.Out);
    EXPECT_EQ(runDoc.at("output_dir"), Tmp / "caf\xef\xbf\xbd/");
    // JSON text can show the name only with a replacement character, so a second member gives the
    // exact bytes with E9 written as %E9. PercentOf covers the part of the path that needs no
    // encoding.
    EXPECT_EQ(runDoc.at("output_dir_bytes"), PercentOf(Tmp / "") + "caf%E9/");
    EXPECT_EQ(runDoc.at("entries")[0].at("target_bytes"), PercentOf(Tmp / "") + "caf%E9/AA001_a");
    // The name follows the pattern of a journal and lies among the real ones. Opening a FIFO
    // without a writer could block, so the program has to recognise it as no regular file.
    const std::string fifo = Tmp / "state/sortena/runs/run-0.journal";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    ProcessResult listed = Run({"--undo-list", "--json"});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    const json runs = json::parse(listed.Out)["runs"];
    ASSERT_EQ(runs.size(), 1u) << "the FIFO is no journal";
    EXPECT_EQ(runs[0]["output_dir_bytes"], PercentOf(Tmp / "") + "caf%E9/");

    ProcessResult undone = Run({"--undo", "--json"});
    ASSERT_EQ(undone.ExitCode, 0) << undone.Err;
    const json doc = json::parse(undone.Out);
    EXPECT_EQ(doc["removed"], json::array({Tmp / "caf\xef\xbf\xbd/AA001_a"}));
    EXPECT_EQ(doc["removed_bytes"], json::array({PercentOf(Tmp / "") + "caf%E9/AA001_a"}));
    EXPECT_FALSE(doc.contains("changed_bytes")) << "only a list with such a name has its bytes beside it";
    // The real folder, with its raw byte, is checked here: the undo must have worked from the
    // exact name and not from the replaced text shown in the JSON.
    EXPECT_FALSE(Exists(latin + "/AA001_a"));
}

// A plain copy must not pay for loading Qt, TagLib or Exiv2: they come with the module. The C++
// runtime is the system's, the one the module uses too, so that one runtime is in the process and
// its security updates reach the program.
TEST(CliProgram, LinksTheSystemsCxxRuntimeAndNoneOfTheLibrariesItsModuleBrings)
{
    // Reads the dynamic section, which lists the libraries the executable itself asks for at
    // start. Libraries those bring in on their own do not appear in it.
    const ProcessResult elf = RunProcess("/usr/bin/readelf", {"-d", Exe});
    ASSERT_EQ(elf.ExitCode, 0) << elf.Err;
    std::vector<std::string> needed;
    std::istringstream lines(elf.Out);
    for (std::string line; std::getline(lines, line);) {
        // A needed library stands in square brackets at the end of its line. Cutting from the
        // bracket gives entries such as "[libstdc++.so.6]", compared as a whole below.
        if (line.find("(NEEDED)") != std::string::npos)
            needed.push_back(line.substr(line.find('[')));
    }
    ASSERT_FALSE(needed.empty()) << elf.Out;  // the C library at least: the lines were read
    EXPECT_TRUE(std::find(needed.begin(), needed.end(), "[libstdc++.so.6]") != needed.end()) << elf.Out;
    for (const std::string& library : needed) {
        for (const char* heavy : {"libQt6", "libtag", "libexiv2", "libicu"})
            EXPECT_EQ(library.find(heavy), std::string::npos) << library;
    }
}

// sortena-copy copied where no module is: beside it nor in the installed folder.
class CliWithoutModule : public Cli {
protected:
    // The fixture's "bin" folder takes the place of the installed program folder, so the paths the
    // program derives from its own location point into the temporary folder.
    std::string Alone = Tmp.MakeDir("bin") + "sortena-copy";

    // Where the installed program looks for its module.
    std::string InstalledModule() const
    {
        // Works out the path as text, folding any ".." steps, because the folder need not exist
        // yet. The program's message has to show the path in this same form.
        return (std::filesystem::path(Tmp / "bin") / SORTENA_EXTRAS_FROM_BIN / "sortena-extras.so").lexically_normal();
    }

    void SetUp() override
    {
        std::filesystem::copy_file(Exe, Alone);
        // Two names whose natural and character orders differ: b2 comes before b10 by number but
        // after it by character.
        MakeSources({"b10.txt", "b2.txt"});
    }
};

// The sorts that need the module say which files were tried and why, and write no list.
TEST_F(CliWithoutModule, SortThatNeedsItFailsAndNamesTheModule)
{
    for (const char* order : {"natural", "track", "taken"}) {
        SCOPED_TRACE(order);
        const ProcessResult r = RunProcess(Alone, {"--make-list", List, "--sort", order, Src + "b10.txt", Src + "b2.txt"});
        EXPECT_EQ(r.ExitCode, 2) << r.Err;
        EXPECT_NE(r.Err.find("並べ替えに要るモジュールを読み込めません"), std::string::npos) << r.Err;
        // The text after the path is the dynamic loader's own reason. It is asked for together
        // with the place beside the program, and the check after it covers the installed place.
        EXPECT_NE(r.Err.find(Tmp / "bin/sortena-extras.so: cannot open shared object file"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find(InstalledModule()), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(List));
    }
}

// What needs no module still works, and the English face falls back to Japanese.
TEST_F(CliWithoutModule, MtimeSortAndTheJapaneseFaceNeedNothing)
{
    const ProcessResult made = RunProcess(Alone, {"--make-list", List, "--sort", "mtime", Src + "b10.txt", Src + "b2.txt"});
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    EXPECT_TRUE(std::filesystem::exists(List));

    const ProcessResult alone = RunProcess("/usr/bin/env", {"LC_ALL=en_US.UTF-8", Alone, "--help"});
    EXPECT_EQ(alone.ExitCode, 0) << alone.Err;
    EXPECT_NE(alone.Out.find("使い方"), std::string::npos) << alone.Out;
    const ProcessResult built = RunProcess("/usr/bin/env", {"LC_ALL=en_US.UTF-8", Exe, "--help"});
    EXPECT_NE(built.Out.find("Usage"), std::string::npos) << built.Out;  // where the module is, English
}

// The installed layout: the module in ../lib/ARCH/sortena from the program's folder.
TEST_F(CliWithoutModule, FindsTheModuleInTheInstalledFolder)
{
    // The folder has to exist before the copy; copying a file does not create the folders above
    // it.
    std::filesystem::create_directories(std::filesystem::path(InstalledModule()).parent_path());
    std::filesystem::copy_file(SORTENA_EXTRAS_MODULE, InstalledModule());

    const ProcessResult r = RunProcess(Alone, {"--make-list", List, "--sort", "natural", Src + "b10.txt", Src + "b2.txt"});

    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // b2 before b10, although they were given the other way round, shows that the module was found
    // and really used for sorting.
    EXPECT_EQ(ReadFile(List), ListBytes("", "", "_", 3, 1, true, {{"AA", "b2.txt", Src}, {"AA", "b10.txt", Src}}));
}

}  // namespace
}  // namespace sortena::testing

// --- copies for a device: songs it does not play converted through ffmpeg

namespace sortena::testing {
namespace {

// Makes a media file for a test. The assertion inside ends this helper alone: the failure is
// recorded, but the calling test carries on. The path of the program and its first argument are
// separate, so "ffmpeg" is put at the front of the arguments again.
void Ffmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
    const platform::ChildResult r = platform::RunChild(platform::FindProgram("ffmpeg"), args);
    ASSERT_TRUE(r.Succeeded()) << r.LastErrorLine;
}

// What ffprobe says of a file: "format_name=mp3", "TAG:title=...", one per line.
std::string Probe(const std::string& path)
{
    // Asks for the child's output to be kept, since that text is the result of this function.
    platform::ChildOptions options;
    options.KeepOutput = true;
    // The "file:" prefix makes ffprobe take the rest as a path, even if it contains a colon that
    // could look like a protocol.
    return platform::RunChild(platform::FindProgram("ffprobe"),
                              {"ffprobe", "-v", "error", "-show_entries", "format=format_name,duration:format_tags=title",
                               "-of", "default=noprint_wrappers=1", "file:" + path},
                              options)
        .Output;
}

// The processes whose command line names the path: an ffmpeg still at work on it.
std::vector<int> ProcessesOn(const std::string& path)
{
    std::vector<int> found;
    std::error_code ec;
    for (const auto& p : std::filesystem::directory_iterator("/proc", ec)) {
        // Processes appear under /proc as folders with numeric names; the other entries there are
        // skipped by their first character.
        const std::string name = p.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        std::string cmdline = ReadFile(p.path().string() + "/cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        // Both conditions are needed. The path alone could stand in the command line of another
        // program, and the name ffmpeg alone could be a job that has nothing to do with this test.
        if (cmdline.find(path) != std::string::npos && cmdline.find("ffmpeg") != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

TEST_F(Cli, ConvertsTheSongsTheDeviceDoesNotPlay)
{
    ASSERT_FALSE(platform::FindProgram("ffmpeg").empty()) << "scripts/deps.sh installs ffmpeg";
    // Two seconds of a sine tone per file; ffmpeg chooses the format from the extension. The title
    // holds the file's name so that it can be recognised after a conversion.
    for (const char* name : {"a.mp3", "b.flac", "c.opus", "d.m4a"})
        Ffmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-metadata", std::string("title=曲 ") + name, Src + name});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true,
                              {{"AA", "a.mp3", Src}, {"AA", "b.flac", Src}, {"AA", "c.opus", Src}, {"AA", "d.m4a", Src}}));

    // The first list of formats is in capitals in part, which must make no difference. The
    // converted entry's target already shows the new extension, while the m4a file is planned as a
    // plain copy.
    const ProcessResult plan = Run({"--dry-run", "--plays", "MP3,m4a", "--convert-to", "mp3", List});
    EXPECT_EQ(plan.ExitCode, 0) << plan.Err;
    EXPECT_NE(plan.Out.find(Out + "AA002_b.mp3\tコピーします 変換 (flac → mp3)\n"), std::string::npos) << plan.Out;
    EXPECT_NE(plan.Out.find(Out + "AA004_d.m4a\tコピーします\n"), std::string::npos) << plan.Out;

    const ProcessResult r = Run({"--json", "--plays", "mp3,m4a", "--convert-to", "mp3", "--quality", "V4", List});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const json entries = json::parse(r.Out).at("entries");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FALSE(entries[0].contains("convert"));
    EXPECT_EQ(entries[1].at("convert"), "mp3");
    EXPECT_EQ(entries[2].at("convert"), "mp3");
    EXPECT_FALSE(entries[3].contains("convert"));
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_a.mp3", "AA002_b.mp3", "AA003_c.mp3", "AA004_d.m4a"}));
    // A format the device plays is copied byte for byte and not encoded again.
    EXPECT_EQ(ReadFile(Out + "AA004_d.m4a"), ReadFile(Src + "d.m4a"));
    for (const char* name : {"b.flac", "c.opus"}) {
        const std::string copy = Out + "AA00" + (name[0] == 'b' ? "2_b" : "3_c") + ".mp3";
        const std::string probed = Probe(copy);
        EXPECT_NE(probed.find("format_name=mp3"), std::string::npos) << probed;
        EXPECT_NE(probed.find(std::string("TAG:title=曲 ") + name), std::string::npos) << probed;
        // Compares only up to the decimal point, because encoders add a little silence and the
        // length is not exactly two seconds.
        EXPECT_NE(probed.find("duration=2."), std::string::npos) << probed;
    }
    // The journal knows the converted copies as the run's own: undo takes them back.
    const ProcessResult undo = Run({"--undo"});
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err;
    EXPECT_TRUE(Listing(Out).empty());
    EXPECT_EQ(ReadFile(Src + "b.flac").substr(0, 4), "fLaC") << "the sources stay";
}

// The tags go through the module, a converted copy's too; --verify reads every copy back.
TEST_F(Cli, TagsTheCopiesInListOrderAndReadsThemBack)
{
    ASSERT_FALSE(platform::FindProgram("ffmpeg").empty()) << "scripts/deps.sh installs ffmpeg";
    // Starts with a title and a track number that both differ from what the run should write, so
    // the check below shows that the old track was replaced and the title extended.
    Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-metadata", "title=Zed", "-metadata", "track=9", Src + "a.mp3"});
    Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-metadata", "title=Alpha", Src + "b.flac"});
    WriteFile(Src + "c.txt", "notes");
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.mp3", Src}, {"AA", "b.flac", Src}, {"AA", "c.txt", Src}}));
    const std::string before = ReadFile(Src + "a.mp3");

    const ProcessResult r = Run({"--json", "--tags", "track,title", "--id3v23", "--verify", "--plays", "mp3", List});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const json run = json::parse(r.Out);
    const json& entries = run.at("entries");
    ASSERT_EQ(entries.size(), 3u);
    // The total in "1/3" counts all entries of the list, also the text file that cannot carry
    // tags. The title gets the number with the same padding as the file name.
    EXPECT_EQ(entries[0].at("tags"), json({{"track", "1/3"}, {"title_number", "001"}, {"id3v23", true}}));
    EXPECT_EQ(entries[0].at("status"), "copied");
    EXPECT_EQ(entries[1].at("convert"), "mp3");
    // A file that cannot hold tags is still copied and verified, and the exit code stays 0; its
    // status just says that the tags are missing.
    EXPECT_EQ(entries[2].at("status"), "copied-untagged");
    for (const json& e : entries)
        EXPECT_EQ(e.at("verified"), true) << e.dump();
    EXPECT_EQ(run.at("entry_order"), "unknown");
    EXPECT_NE(r.Err.find("読み戻して確かめました。"), std::string::npos) << r.Err;
    auto tags = [](const std::string& path) {
        platform::ChildOptions options;
        options.KeepOutput = true;
        return platform::RunChild(platform::FindProgram("ffprobe"),
                                  {"ffprobe", "-v", "error", "-show_entries", "format_tags=title,track", "-of",
                                   "default=noprint_wrappers=1", "file:" + path},
                                  options)
            .Output;
    };
    const std::string first = tags(Out + "AA001_a.mp3");
    EXPECT_NE(first.find("TAG:title=001 Zed"), std::string::npos) << first;
    EXPECT_NE(first.find("TAG:track=1/3"), std::string::npos) << first;
    const std::string converted = tags(Out + "AA002_b.mp3");
    EXPECT_NE(converted.find("TAG:title=002 Alpha"), std::string::npos) << converted;
    EXPECT_NE(converted.find("TAG:track=2/3"), std::string::npos) << converted;
    EXPECT_EQ(ReadFile(Out + "AA003_c.txt"), "notes");
    // The tags belong in the copies. The source has to keep the very bytes it had before the run.
    EXPECT_EQ(ReadFile(Src + "a.mp3"), before);
}

// An update converts a song again only when its source or the conversion's settings changed: a
// converted copy whose number moved is renamed as it is.
TEST_F(Cli, AnUpdateConvertsASongAgainOnlyWhenItsSourceOrSettingsChanged)
{
    ASSERT_FALSE(platform::FindProgram("ffmpeg").empty()) << "scripts/deps.sh installs ffmpeg";
    for (const char* name : {"b.flac", "c.flac"})
        Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", Src + name});
    const std::vector<std::string> device{"--plays", "mp3", "--convert-to", "mp3"};
    // Puts the conversion settings before the given options and the list after them, so the runs
    // compared in this test differ just in what each call passes.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), device.begin(), device.end());
        args.push_back(List);
        return Run(args);
    };
    auto statuses = [](const ProcessResult& r) {
        std::vector<std::string> got;
        const json doc = json::parse(r.Out);
        for (const json& e : doc.at("entries"))
            got.push_back(e.at("status"));
        return got;
    };
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "b.flac", Src}}));
    ASSERT_EQ(run({"--quiet"}).ExitCode, 0);
    const std::string converted = ReadFile(Out + "AA001_b.mp3");
    ASSERT_FALSE(converted.empty());

    // A new entry in front moves b.flac from number 1 to number 2. Its source and settings are the
    // same, so the old result can be used again under the name AA002_b.mp3.
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "c.flac", Src}, {"AA", "b.flac", Src}}));
    const ProcessResult moved = run({"--update", "--json"});
    ASSERT_EQ(moved.ExitCode, 0) << moved.Err;
    EXPECT_EQ(statuses(moved), (std::vector<std::string>{"copied", "renamed"}));
    // The content is compared with the bytes saved after the first run.
    EXPECT_EQ(ReadFile(Out + "AA002_b.mp3"), converted) << "renamed, not converted again";

    const ProcessResult same = run({"--update", "--json"});
    // With nothing changed, the update must recognise both copies as current, including the one it
    // renamed a moment ago.
    EXPECT_EQ(statuses(same), (std::vector<std::string>{"kept", "kept"})) << same.Err;
    const ProcessResult requality = run({"--update", "--json", "--quality", "V6"});
    ASSERT_EQ(requality.ExitCode, 0) << requality.Err;
    EXPECT_EQ(statuses(requality), (std::vector<std::string>{"copied", "copied"})) << "another quality converts again";
    // Converting again must replace the copies in place: two entries, two files, nothing left from
    // the earlier rounds.
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_c.mp3", "AA002_b.mp3"}));
}

// A tagged copy carries its number in its tags: an update makes a moved one again. Copies in
// subfolders are not updated in place, and the update says so before it touches anything.
TEST_F(Cli, AnUpdateRetagsAMovedCopyAndRefusesSubfolders)
{
    ASSERT_FALSE(platform::FindProgram("ffmpeg").empty()) << "scripts/deps.sh installs ffmpeg";
    for (const char* name : {"a.mp3", "b.mp3"})
        Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-metadata", std::string("title=") + name, Src + name});
    auto statuses = [](const ProcessResult& r) {
        std::vector<std::string> got;
        const json doc = json::parse(r.Out);
        for (const json& e : doc.at("entries"))
            got.push_back(e.at("status"));
        return got;
    };
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.mp3", Src}, {"AA", "b.mp3", Src}}));
    ASSERT_EQ(Run({"--quiet", "--tags", "track", List}).ExitCode, 0);
    const ProcessResult same = Run({"--update", "--json", "--tags", "track", List});
    ASSERT_EQ(same.ExitCode, 0) << same.Err;
    EXPECT_EQ(statuses(same), (std::vector<std::string>{"kept", "kept"}));

    // The two entries change places, so each copy would need the other number. Unlike an untagged
    // copy, a tagged one cannot simply be renamed, because its old track number is inside the
    // file.
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "b.mp3", Src}, {"AA", "a.mp3", Src}}));
    const ProcessResult swapped = Run({"--update", "--json", "--tags", "track", List});
    ASSERT_EQ(swapped.ExitCode, 0) << swapped.Err;
    EXPECT_EQ(statuses(swapped), (std::vector<std::string>{"copied", "copied"})) << "the old track numbers are in them";
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_b.mp3", "AA002_a.mp3"}));

    const std::vector<std::string> before = Listing(Out);
    // One file per folder would spread the copies over subfolders. The refusal must come before
    // any change, which the comparison with the earlier listing confirms.
    const ProcessResult folders = Run({"--update", "--folder-size", "1", List});
    EXPECT_EQ(folders.ExitCode, 2) << folders.Err;
    EXPECT_NE(folders.Err.find("出力先を更新できません"), std::string::npos) << folders.Err;
    EXPECT_EQ(Listing(Out), before);
}

TEST_F(Cli, RefusesConversionSettingsItDoesNotKnow)
{
    MakeSources({"a.txt"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "a.txt", Src}}));
    struct Case {
        std::vector<std::string> Args;
        const char* Says;
    };
    // One mistake per row: an empty item between commas, a target format that is not offered, a
    // quality step beyond V9, a V step for a format that wants a bitrate, and a tag that cannot be
    // written.
    const Case cases[] = {
        {{"--plays", "mp3,,m4a"}, "拡張子をコンマで区切って"},
        {{"--plays", "mp3", "--convert-to", "wma"}, "mp3、m4a、ogg、opus のどれか"},
        {{"--plays", "mp3", "--quality", "V10"}, "V0 から V9"},
        {{"--plays", "mp3", "--convert-to", "opus", "--quality", "V2"}, "ビットレート"},
        {{"--tags", "album"}, "track、title か track,title"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Args;
        args.push_back(List);
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << c.Says;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
    // The list itself is in order and its source exists, so an empty folder shows that the
    // settings were checked before any copying began.
    EXPECT_TRUE(Listing(Out).empty());
}

TEST_F(Cli, CtrlCEndsTheConversionsAndLeavesNoPartialFile)
{
    ASSERT_FALSE(platform::FindProgram("ffmpeg").empty());
    MakeSources({"first.txt"});
    // Five minutes of stereo noise keep ffmpeg busy long enough to be found and interrupted.
    Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=300:c=pink", "-ac", "2", Src + "long.flac"});
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "first.txt", Src}, {"AA", "long.flac", Src}}));
    bool sent = false;
    ProcessOptions options;
    options.WhileRunning = [&](int pid) {
        for (int tries = 0; tries < 20000 && !sent; ++tries) {
            // The source path in ffmpeg's command line marks the start of the conversion. The
            // program under test names only the list file in its own arguments.
            if (!ProcessesOn(Src + "long.flac").empty()) {
                // Waits a little after ffmpeg appears, so that the signal arrives during the
                // conversion and not at its very start.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                kill(pid, SIGINT);
                sent = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const ProcessResult r = Run({"--plays", "mp3", List}, options);
    ASSERT_TRUE(sent) << "ffmpeg was never seen at work";
    EXPECT_EQ(r.Signal, SIGINT) << "exit " << r.ExitCode << ": " << r.Err;
    EXPECT_EQ(Listing(Out), std::vector<std::string>{"AA001_first.txt"});
    // Compared with an empty list rather than just tested for emptiness, so that a failure prints
    // the process numbers still running.
    EXPECT_EQ(ProcessesOn(Src + "long.flac"), std::vector<int>{}) << "no ffmpeg is left running";
}

}  // namespace
}  // namespace sortena::testing

// --- pictures fitted for a frame

namespace sortena::testing {
namespace {

// A JPEG of one colour from ImageMagick, with an EXIF block holding only the orientation when
// one is given.
void Photo(const std::string& path, int w, int h, int orientation = 0, const char* colour = "red")
{
    const platform::ChildResult made = platform::RunChild(
        platform::FindProgram("convert"),
        {"convert", "-size", std::to_string(w) + "x" + std::to_string(h), std::string("xc:") + colour, path});
    ASSERT_TRUE(made.Succeeded()) << made.LastErrorLine;
    // Without an orientation the picture stays exactly as ImageMagick wrote it, with no EXIF block
    // added here.
    if (orientation == 0)
        return;
    // APP1: "Exif\0\0", a big-endian TIFF header, IFD0 with one entry: 0x0112 SHORT 1 = orientation.
    const std::string exif = std::string("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25) +
                             static_cast<char>(orientation) + std::string("\0\0\0\0\0\0", 6);
    // A JPEG segment's length counts its own two bytes but not the marker. The block is 25 + 1 + 6
    // = 32 bytes, so the stored length is 34, written as 00 22 with the high byte first.
    const std::size_t length = exif.size() + 2;
    std::string bytes = ReadFile(path);
    // Offset 2 is right after the two bytes that open a JPEG file, so the new segment becomes the
    // first one and comes before the picture data.
    bytes.insert(2, "\xFF\xE1" + std::string(1, static_cast<char>(length >> 8)) +
                        std::string(1, static_cast<char>(length & 0xFF)) + exif);
    WriteFile(path, bytes);
}

// Width and height from a JPEG's frame header, and the orientation of its EXIF block (0 for none).
struct JpegFacts {
    int Width = 0, Height = 0, Orientation = 0;
};
// Walks through the segments of a JPEG from the front and stops at the frame header, so the
// orientation is found only if its block comes earlier, as it does in the files Photo makes.
// Without a frame header, width and height stay 0.
JpegFacts Facts(const std::string& bytes)
{
    JpegFacts facts;
    // Reads a byte as unsigned. A plain char may be signed, and then bytes from 80 upwards would
    // be negative and spoil the comparisons and shifts.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // Starts after the two opening bytes and goes on while a marker follows. The bound keeps the
    // reads up to offset 8 of a segment, which the frame header needs, inside the data.
    for (std::size_t i = 2; i + 9 < bytes.size() && at(i) == 0xFF;) {
        const unsigned char marker = at(i + 1);
        const std::size_t length = at(i + 2) << 8 | at(i + 3);
        if (marker == 0xE1 && bytes.compare(i + 4, 6, std::string("Exif\0\0", 6)) == 0) {
            // Skips the marker, the length and the six bytes of "Exif\0\0", 2 + 2 + 6 = 10.
            // Offsets inside the block count from this point.
            const std::size_t tiff = i + 10;
            // "MM" means high byte first, "II" low byte first. Photo writes the first kind, but a
            // converted picture may use either, so both are read.
            const bool big = bytes[tiff] == 'M';
            const auto u16 = [&](std::size_t k) { return big ? at(k) << 8 | at(k + 1) : at(k + 1) << 8 | at(k); };
            const auto u32 = [&](std::size_t k) {
                return big ? (std::size_t(u16(k)) << 16 | u16(k + 2)) : (std::size_t(u16(k + 2)) << 16 | u16(k));
            };
            const std::size_t ifd = tiff + u32(tiff + 4);
            for (int n = 0; n < u16(ifd); ++n) {
                // The directory begins with a two-byte count, followed by entries of 12 bytes:
                // tag, type, count and value. The value is at offset 8, and a short number sits at
                // its start.
                const std::size_t entry = ifd + 2 + 12 * static_cast<std::size_t>(n);
                if (u16(entry) == 0x0112)
                    facts.Orientation = u16(entry + 8);
            }
        }
        // These markers are the common frame headers. After marker, length and one byte of sample
        // precision, the height comes at offset 5 and the width after it at offset 7.
        if (marker >= 0xC0 && marker <= 0xC2) {
            facts.Height = at(i + 5) << 8 | at(i + 6);
            facts.Width = at(i + 7) << 8 | at(i + 8);
            return facts;
        }
        // The length does not include the two marker bytes, so they are added to reach the next
        // segment.
        i += 2 + length;
    }
    return facts;
}

TEST_F(Cli, FitsPicturesForAFrame)
{
    ASSERT_FALSE(platform::FindProgram("convert").empty()) << "scripts/deps.sh installs ImageMagick";
    // 4000 by 3000 has to fit into 1920 by 1080. The height is the tighter limit, 1080 / 3000 =
    // 0.36, so the width becomes 4000 x 0.36 = 1440.
    Photo(Src + "big.jpg", 4000, 3000);
    // Orientation 6 means the picture is shown turned by a quarter, so it counts as 3000 by 4000.
    // The factor is 1080 / 4000 = 0.27, which gives 810 by 1080.
    Photo(Src + "turned.jpg", 4000, 3000, 6, "blue");
    Photo(Src + "small.jpg", 800, 600);
    // Tests the two helpers against each other before they are relied on: Facts must find the
    // orientation that Photo has put in.
    ASSERT_EQ(Facts(ReadFile(Src + "turned.jpg")).Orientation, 6);
    const platform::ChildResult png = platform::RunChild(platform::FindProgram("convert"),
                                                         {"convert", "-size", "640x480", "xc:green", Src + "drawing.png"});
    ASSERT_TRUE(png.Succeeded()) << png.LastErrorLine;
    MakeSources({"notes.txt"});
    const std::vector<std::string> names = {"big.jpg", "turned.jpg", "small.jpg", "drawing.png", "notes.txt"};
    std::map<std::string, std::string> before;
    std::vector<Entry> entries;
    for (const std::string& n : names) {
        before[n] = ReadFile(Src + n);
        entries.push_back({"AA", n, Src});
    }
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, entries));

    const ProcessResult plan = Run({"--dry-run", "--json", "--fit", "1920x1080", List});
    ASSERT_EQ(plan.ExitCode, 0) << plan.Err;
    const json planned = json::parse(plan.Out).at("entries");
    // A fitted picture is written as JPEG, so the plan already shows the new extension. The text
    // file has no fit member and is copied as it is.
    EXPECT_EQ(planned[3].at("target"), Out + "AA004_drawing.jpg");
    EXPECT_EQ(planned[3].at("fit"), "1920x1080");
    EXPECT_FALSE(planned[4].contains("fit"));

    const ProcessResult r = Run({"--fit", "1920x1080", List});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"AA001_big.jpg", "AA002_turned.jpg", "AA003_small.jpg",
                                                      "AA004_drawing.jpg", "AA005_notes.txt"}));
    const JpegFacts big = Facts(ReadFile(Out + "AA001_big.jpg"));
    EXPECT_EQ(std::make_pair(big.Width, big.Height), std::make_pair(1440, 1080));
    const JpegFacts turned = Facts(ReadFile(Out + "AA002_turned.jpg"));
    EXPECT_EQ(std::make_pair(turned.Width, turned.Height), std::make_pair(810, 1080)) << "upright";
    // The pixels themselves were turned, so the mark has to say upright. Keeping the 6 would make
    // a viewer turn the picture a second time.
    EXPECT_EQ(turned.Orientation, 1);
    EXPECT_EQ(ReadFile(Out + "AA003_small.jpg"), before["small.jpg"]) << "a small upright JPEG as it is";
    const JpegFacts drawing = Facts(ReadFile(Out + "AA004_drawing.jpg"));
    // The PNG is already small enough: it changes its format but is not enlarged to fill the
    // frame.
    EXPECT_EQ(std::make_pair(drawing.Width, drawing.Height), std::make_pair(640, 480));
    EXPECT_EQ(ReadFile(Out + "AA005_notes.txt"), before["notes.txt"]);
    for (const std::string& n : names)
        EXPECT_EQ(ReadFile(Src + n), before[n]) << "the sources are unchanged: " << n;
}

// A profile of the user's beside the shipped ones: --list-devices names them all, --device applies
// one (names in ASCII through the module, cut to its length, in folders) under --folder-size, and
// a profile that is not there is refused before anything is copied.
TEST_F(Cli, DeviceProfilesApplyUnderTheCommandLine)
{
    const std::string config = Tmp / "config";
    std::filesystem::create_directories(config + "/sortena/devices");
    // The profile asks for 50 files per folder, and the command line later asks for 2, so the two
    // folders in the result show which of them wins.
    WriteFile(config + "/sortena/devices/walkman.ini",
              "[Device]\nDescription=Player\nFolderSize=50\nAsciiNames=1\nMaxNameLength=12\n");
    WriteFile(config + "/sortena/devices/broken.ini", "[Device]\nFolderSize=many\n");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copies the value because the pointer from getenv may no longer be valid once the variable is
    // set anew.
    const std::string savedValue = saved ? saved : "";
    // Changes the environment of the test process itself, which the programs started from it
    // inherit. It therefore has to be put back before other tests run.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The destructor also runs when an assertion leaves the test early. The saved pointer is used
    // just to tell whether the variable was set; the value comes from the copy, and a variable
    // that was not set before is removed.
    struct Restore {
        const char* Saved;
        std::string Value;
        ~Restore() { Saved ? setenv("XDG_CONFIG_HOME", Value.c_str(), 1) : unsetenv("XDG_CONFIG_HOME"); }
    } restore{saved, savedValue};

    const ProcessResult listed = Run({"--list-devices"});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    for (const char* name : {"broken\t", "car-stereo\t", "dfplayer\t", "phone\t", "photo-frame\t", "walkman\tPlayer\n"})
        EXPECT_NE(listed.Out.find(name), std::string::npos) << name << " in " << listed.Out;
    EXPECT_NE(listed.Out.find("FolderSize=many"), std::string::npos) << "the broken one says why: " << listed.Out;

    WriteFile(Src + "曲の名前.mp3", "song");
    WriteFile(Src + "b.mp3", "b");
    WriteFile(Src + "c.mp3", "c");
    WriteFile(List, ListBytes(OutDir, "", "_", 3, 1, true, {{"AA", "曲の名前.mp3", Src}, {"AA", "b.mp3", Src}, {"AA", "c.mp3", Src}}));
    const ProcessResult run = Run({"--quiet", "--device", "walkman", "--folder-size", "2", List});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Three entries with two files per folder fill 01 with two and 02 with one.
    EXPECT_EQ(Listing(Out), (std::vector<std::string>{"01", "02"}));
    const std::vector<std::string> first = Listing(Out + "01");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], "AA002_b.mp3");
    // The exact ASCII spelling of the Japanese name is left to the module, so its properties are
    // checked instead. Of the twelve characters allowed, "AA001_" and ".mp3" take ten, which
    // leaves two for the name; AA002_b.mp3 has eleven and stays whole.
    EXPECT_EQ(first[0].substr(0, 6), "AA001_");
    EXPECT_LE(first[0].size(), 12u) << first[0];
    EXPECT_TRUE(first[0].ends_with(".mp3")) << first[0];
    EXPECT_TRUE(std::all_of(first[0].begin(), first[0].end(), [](char c) { return c > 0x20 && c < 0x7F; })) << first[0];
    EXPECT_EQ(ReadFile(Out + "01/" + first[0]), "song");
    EXPECT_EQ(Listing(Out + "02"), std::vector<std::string>{"AA003_c.mp3"});

    // An unknown profile is answered with a pointer to the list of profiles, a broken one with the
    // setting that cannot be read, and a name with a path in it with the option's name.
    for (const auto& [device, says] : {std::pair{"nothere", "--list-devices"}, std::pair{"broken", "FolderSize=many"},
                                       std::pair{"../x", "--device"}}) {
        const ProcessResult refused = Run({"--device", device, List});
        EXPECT_EQ(refused.ExitCode, 2) << device;
        EXPECT_NE(refused.Err.find(says), std::string::npos) << refused.Err;
    }
    const ProcessResult badSize = Run({"--folder-size", "-1", List});
    EXPECT_EQ(badSize.ExitCode, 2);
    EXPECT_NE(badSize.Err.find("--folder-size"), std::string::npos) << badSize.Err;
}

}  // namespace
}  // namespace sortena::testing
