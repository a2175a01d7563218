/*
 * Runs the commands of a copy tool: copying what a list file names, making a list file, taking
 * back a run, and listing runs or device profiles. A command turns its options into calls on the
 * core code, writes its results through TextOut and its messages to stderr, and returns an exit
 * code. A copy goes from the list's bytes to a ListDocument, then a PlanRequest, a CopyPlan and
 * ExecutePlan; the request must have the device's settings and the length reader in it before the
 * plan is made. The state shared between functions is the number of the caught signal, which the
 * handler sets and the run's cancel callback polls.
 */
#include "cli/Commands.h"

#include "cli/Escape.h"
#include "cli/ExtrasModule.h"
#include "cli/JsonText.h"
#include "cli/PlanJson.h"
#include "cli/ProgressBar.h"
#include "cli/TextOut.h"
#include "core/CopyPlan.h"
#include "core/DeviceRun.h"
#include "core/ErrorText.h"
#include "core/ListDocument.h"
#include "core/ListFile.h"
#include "core/ListOps.h"
#include "core/ListPath.h"
#include "core/MediaOrder.h"
#include "core/PlanText.h"
#include "core/Playlist.h"
#include "core/RunJournal.h"
#include "core/Translate.h"
#include "core/UpdateRun.h"
#include "core/Utf8.h"
#include "platform/PlanProbe.h"
#include "platform/System.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace sortena::cli {

namespace {

// A handler may interrupt the program at any instruction, so the type is the one the language lets
// it write to.
volatile std::sig_atomic_t interrupted = 0;  // the signal that asked the run to stop, or 0

// Does no more than store the number, since little else is allowed inside a signal handler. The
// run learns of it when it next asks CancelRequested.
void OnInterrupt(int signal) { interrupted = signal; }

// The first Ctrl-C stops the run after the file being copied; a second one ends the program. A
// signal the program was started with ignored (a job started in the background) stays ignored.
class InterruptGuard {
public:
    InterruptGuard()
    {
        // Each signal is handled on its own, so one that was ignored stays out while the other is
        // still caught.
        for (Caught& c : caught_) {
            struct sigaction action {};
            action.sa_handler = OnInterrupt;
            // SA_RESETHAND puts the default action back as the signal is delivered, which is how a
            // second one ends the program. This holds for each signal apart: SIGINT followed by
            // SIGTERM is caught both times. Without SA_RESTART, a blocked system call may return
            // EINTR.
            action.sa_flags = SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            // The first call only asks for the present action, so an ignored signal is recognised
            // before anything is replaced. Installed becomes true only when the second call has
            // really put the handler in.
            if (sigaction(c.Signal, nullptr, &c.Old) == 0 && c.Old.sa_handler != SIG_IGN)
                c.Installed = sigaction(c.Signal, &action, nullptr) == 0;
        }
    }
    // Puts back the actions found at the start, also for a signal whose first delivery had already
    // reset it to the default. Signals that were never taken over are not touched.
    ~InterruptGuard()
    {
        for (const Caught& c : caught_) {
            if (c.Installed)
                sigaction(c.Signal, &c.Old, nullptr);
        }
    }

private:
    // One signal with the action it had before; Old is meaningful for the destructor only when
    // Installed is true.
    struct Caught {
        int Signal;
        struct sigaction Old {};
        bool Installed = false;
    };
    Caught caught_[2] = {{SIGINT}, {SIGTERM}};
};

// Reads a stream to its end into bytes, up to what a list file may hold: 0 when read, else the
// errno (EFBIG for too much).
int ReadStream(int fd, std::string& bytes)
{
    // A pipe hands over what it has at the moment, so a short read is not the end; only a read of
    // 0 bytes is.
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal that arrives before any data is no error, so the read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        // Tested before the bytes are added, so the string never grows past the limit; input of
        // exactly MaxListFileBytes is accepted. On an error the bytes read so far stay in the
        // string, and the caller has to go by the result.
        if (bytes.size() + static_cast<std::size_t>(n) > MaxListFileBytes)
            return EFBIG;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// A path that names a pipe (a FIFO, or a process substitution's /dev/fd/N) is read as a stream, as
// ReadStream does; -1 for any other path, which the list file reader opens itself. A FIFO no one
// writes to reads as empty rather than waiting for a writer.
int ReadIfStream(const std::string& path, std::string& bytes)
{
    struct stat st;
    // stat follows links, so a link to a FIFO counts as one. A path that cannot be examined also
    // gives -1, which leaves it to the list file reader to say what is wrong.
    if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
        return -1;
    // With O_NONBLOCK, opening a FIFO for reading returns at once even when nobody has it open for
    // writing; a plain open would hang there.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Once open, the descriptor is made blocking again. Otherwise a writer that is merely slow
    // would make read fail with EAGAIN instead of being waited for.
    const int flags = fcntl(fd, F_GETFL);
    int result = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : 0;
    if (result == 0)
        result = ReadStream(fd, bytes);
    // The result was taken from errno earlier, so whatever close does to errno cannot change it.
    close(fd);
    return result;
}

// An absolute path, cleaned of "." and ".." the way a path chosen in the window would be.
std::string Absolute(const std::string& path)
{
    // The error_code form does not throw; if the path cannot be made absolute, it is handed back
    // as given.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    // Works on the text alone and does not look at the disk: "/a/b/../c" becomes "/a/c" even when
    // b is a link to somewhere else.
    return p.lexically_normal().string();
}

// A lone CR counts as a line break too, not only a line feed.
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Gives one decimal: 1234 ms is shown as 1.2.
std::string Seconds(std::int64_t ms)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(ms) / 1000.0);
    return Substitute(Tr("Commands", "%1 秒"), {number});
}

// Sentences one after the other: Japanese runs them together, English puts a space between.
std::string Sentences(std::initializer_list<std::string> sentences)
{
    // Joins from the left, with the text so far as %1 and the next sentence as %2, so the
    // translation decides what stands between them. Empty sentences are passed over, which lets
    // callers put in an empty string for one that does not apply without leaving a stray space.
    std::string text;
    for (const std::string& sentence : sentences) {
        if (sentence.empty())
            continue;
        //: Two sentences one after the other
        text = text.empty() ? sentence : Substitute(Tr("Commands", "%1%2"), {text, sentence});
    }
    return text;
}

// Writes the plan as lines of number, source, target and status, separated by tabs; for an update
// the status is what the update does, and the copies it removes follow.
void PrintPlan(const CopyPlan& plan, const FolderUpdate* update = nullptr)
{
    TextOut out;
    // One entry is filled anew for each row, so nothing may keep a reference to its fields past
    // the row.
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        plan.Fill(k, e);
        out << e.NumberText << '\t' << Escaped(e.Source) << '\t' << Escaped(e.Target) << '\t';
        // Steps run parallel to the plan: step k belongs to entry k, so there must be at least as
        // many steps as entries.
        const core::UpdateStep* step = update ? &update->Plan.Steps[k] : nullptr;
        // A step other than Copy is shown whatever the entry's status. A Copy step is shown only
        // for an entry that is Ready; for the others the plan's status says why there will be no
        // copy.
        if (step && step->Action != core::UpdateAction::Copy)
            out << Escaped(UpdateStepText(*step, e.TargetName));
        else if (step && e.Status == PlanStatus::Ready)
            out << Escaped(UpdateStepText(*step, e.TargetName));
        else
            out << Escaped(PlanStatusText(plan, e));
        if (const std::string device = DeviceText(e); !device.empty())
            out << " " << Escaped(device);
        out << '\n';
    }
    if (update) {
        // A removed copy has neither number nor source, so "-" and an empty field keep the row at
        // four columns. The name is put straight after OutputDir, which therefore has to end in
        // its separator.
        for (const std::string& name : update->Plan.Removed)
            out << "-\t\t" << Escaped(plan.Info.OutputDir + name) << '\t' << Escaped(Tr("Commands", "削除")) << '\n';
    }
}

// The paths a pipe gives, one per line (a CR before the line feed taken off, empty lines passed
// over), or each ended by NUL. A path longer than the system takes, or more input than a list file
// can hold, is refused before it is all in memory.
bool ReadPathsFromStdin(bool nulSeparated, std::vector<std::string>& paths)
{
    // With NUL as the end mark, line feeds and CRs are ordinary characters of a path and are kept.
    const char end = nulSeparated ? '\0' : '\n';
    std::uint64_t total = 0;
    std::string path;
    // Ends the path gathered so far and starts the next. The clear is needed because a string that
    // was moved from may hold anything.
    auto take = [&] {
        if (!nulSeparated && !path.empty() && path.back() == '\r')
            path.pop_back();
        if (!path.empty())
            paths.push_back(std::move(path));
        path.clear();
    };
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            PrintError(Substitute(Tr("Commands", "標準入力を読み込めませんでした (%1)。リストは作りませんでした。"), {ErrorText(errno)}));
            return false;
        }
        if (n == 0)
            break;
        // Counts the raw input, separators and empty lines included, so endless empty lines are
        // stopped as well.
        total += static_cast<std::uint64_t>(n);
        if (total > MaxListFileBytes) {
            PrintError(Tr("Commands", "標準入力のパスが 1 GiB を超えたため、リストは作りませんでした。"));
            return false;
        }
        // A path may begin in one read and end in the next; path lives outside the loop so that
        // its parts join up.
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == end) {
                take();
            } else {
                path.push_back(buffer[i]);
                // Checked byte by byte, so a stream without separators is stopped early. A path of
                // exactly PATH_MAX bytes still passes, and a CR at the end of a line counts, as it
                // is taken off only in take. Input separated by NUL but read as lines looks like
                // one long path, hence the hint about -0.
                if (path.size() > PATH_MAX) {
                    const std::string limit = std::to_string(PATH_MAX);
                    PrintError(nulSeparated
                                   ? Substitute(Tr("Commands", "標準入力に %1 バイトを超えるパスがあるため、リストは作りませんでした。"), {limit})
                                   : Substitute(Tr("Commands", "標準入力に %1 バイトを超えるパスがあるため、リストは作りませんでした。"
                                                               "(NUL 区切りなら -0 を付けてください)"), {limit}));
                    return false;
                }
            }
        }
    }
    // The last path need not be followed by a separator. If it was, path is empty here and nothing
    // is added.
    take();
    return true;
}

// The entries of the playlists, in their order, after what files holds. The entries whose file
// is missing are left out and told in one message; a playlist that cannot be read stops it all.
bool ReadPlaylists(const std::vector<std::string>& playlists, std::vector<std::string>& files)
{
    // Gathered over all the playlists, so that the message comes once, after the last one.
    std::vector<std::string> missing;
    for (const std::string& playlist : playlists) {
        PlaylistEntries read = ReadPlaylist(playlist);
        if (!read.Refusal.empty()) {
            PrintError(Substitute(Tr("Commands", "プレイリスト「%1」: %2リストは作りませんでした。"), {Escaped(playlist), read.Refusal}));
            return false;
        }
        for (const std::string& note : PlaylistNotes(read))
            PrintError(note);
        // The paths are moved out of read, so its Paths must not be used after this line; Missing
        // is only copied.
        files.insert(files.end(), std::make_move_iterator(read.Paths.begin()), std::make_move_iterator(read.Paths.end()));
        missing.insert(missing.end(), read.Missing.begin(), read.Missing.end());
    }
    if (!missing.empty()) {
        // Names at most three files and counts the rest: of 5 missing, the first three are named
        // and the other 2 are given as a number.
        constexpr std::size_t Named = 3;
        std::string names;
        for (std::size_t i = 0; i < std::min(missing.size(), Named); ++i)
            names += (i > 0 ? Tr("Commands", "、") : std::string()) + Escaped(missing[i]);
        const std::size_t count = missing.size();
        if (missing.size() > Named)
            PrintError(Substitute(Tr("Commands", "プレイリストの %n 件はファイルが見つからないため、リストに入れませんでした: %1 ほか %2 件",
                                     nullptr, count),
                                  {names, std::to_string(missing.size() - Named)}));
        else
            PrintError(Substitute(Tr("Commands", "プレイリストの %n 件はファイルが見つからないため、リストに入れませんでした: %1",
                                     nullptr, count),
                                  {names}));
    }
    return true;
}

// Sorts the made list: by name as people read it (as the window's sort by name does), or by what
// the files say of themselves. False, with the reason told, when the module that sorts is missing.
bool PutInOrder(ListDocument& doc, ListOrder order)
{
    if (order == ListOrder::AsGiven)
        return true;
    if (order == ListOrder::Modified) {
        // The modification time needs no library, so no module either.
        if (const auto sorted = OrderByFiles(doc.DataList, doc.SortPlaces(), FileOrder::Modified, {}, nullptr))
            doc.Reorder(*sorted);
        return true;
    }
    std::string failure;
    const ExtrasV3* extras = LoadExtras(&failure);
    if (!extras) {
        PrintError(Substitute(Tr("Commands", "並べ替えに要るモジュールを読み込めません (%1)。リストは作りませんでした。"), {failure}));
        return false;
    }
    // The module gives each name a rank, and the sort compares ranks instead of names. names must
    // be filled in the order of DataList, since the comparison takes a and b as places in both.
    if (order == ListOrder::Natural) {
        std::vector<std::string> names;
        names.reserve(doc.DataList.size());
        for (const EntryView e : doc.DataList)
            names.emplace_back(e.Name);
        const std::vector<std::size_t> ranks = extras->NaturalRanks(names);
        doc.Sort([&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
        return true;
    }
    // AsGiven, Modified and Natural have returned by now, so whatever is not Track is sorted as
    // Taken.
    const FileOrder by = order == ListOrder::Track ? FileOrder::Track : FileOrder::Taken;
    if (const auto sorted = extras->OrderByTags(doc.DataList, doc.SortPlaces(), by, nullptr))
        doc.Reorder(*sorted);
    return true;
}

// "done" or "not finished": how a journaled run ended, for the list of runs.
std::string RunEndText(const RunRecord& run)
{
    return run.Finished ? Tr("Commands", "完了") : Tr("Commands", "途中で終了");
}

// Quiet holds back only the note that there are no runs; the list itself is still written. In JSON
// an empty list is an empty "runs" array, without the note. Having no runs is not a failure here,
// unlike in Undo.
int ListRuns(const UndoOptions& options)
{
    const std::vector<RunRecord> runs = KnownRuns();
    if (options.Json) {
        nlohmann::json doc = {{"schema", JsonSchema}, {"runs", nlohmann::json::array()}};
        for (const RunRecord& run : runs) {
            nlohmann::json entry = {{"started", RunTimeText(run.StartedNs)},
                                    {"started_ns", run.StartedNs},
                                    {"copies", TakenBackCount(run)},
                                    {"finished", run.Finished}};
            // Paths go through PutText instead of straight into the object: a file name can hold
            // bytes that are not UTF-8, and on such a string dump throws.
            PutText(entry, "journal", run.JournalPath);
            PutText(entry, "output_dir", run.OutputDir);
            doc["runs"].push_back(std::move(entry));
        }
        TextOut() << doc.dump(2) << '\n';
    } else {
        TextOut out;
        for (const RunRecord& run : runs) {
            out << RunTimeText(run.StartedNs) << '\t' << Escaped(run.OutputDir) << '\t'
                << Tr("Commands", "%n 件", nullptr, TakenBackCount(run)) << '\t' << RunEndText(run)
                << '\n';
        }
    }
    if (runs.empty() && !options.Quiet && !options.Json)
        Tell(NoRunToUndoText());
    return ExitAllCopied;
}

}  // namespace

// Builds the whole line first and writes it with one call, so the text and its line feed go out
// together. The length is passed along, so the text need not end in NUL.
void Tell(std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// For errors and warnings, marked with the program's name; Tell alone is for summaries and the
// lines about single files.
void PrintError(const std::string& text)
{
    Tell("sortena-copy: " + text);
}

// Keeps its answer after the run has ended, until RunList starts another run; 0 means that no
// signal was caught.
int StopSignal()
{
    return interrupted;
}

// A profile with a problem is still listed, with the problem in place of its description. Such an
// entry needs a Profile too, because its name is read before the problem is looked at.
int ListDevices()
{
    TextOut out;
    for (const DeviceProfileRead& read : ListDeviceProfiles(DeviceProfileFolders(platform::ExecutablePath()))) {
        out << Escaped(read.Profile->Name) << '\t';
        if (read.Problem.empty())
            out << Escaped(read.Profile->Description);
        else
            out << Escaped(read.Problem);
        out << '\n';
    }
    return ExitAllCopied;
}

// Works in stages: read the list, build the request, make the plan, then either show it (a dry run
// returns before anything is executed) or run it and report. What is refused before or by
// ExecutePlan gives ExitBadInput. After a run the code tells whether everything arrived, or which
// signal stopped it.
int RunList(const RunOptions& options)
{
    ListDocument doc;
    // "-", a pipe or a process substitution (/dev/fd/63) is read as a stream; a file by its path.
    const bool fromStdin = options.ListFile == "-";
    const std::string shownName = fromStdin ? Tr("Commands", "標準入力") : Escaped(options.ListFile);
    std::optional<ListFileRefusal> refusal;
    std::string bytes;
    // streamed is 0 when the bytes are in, an errno when reading failed, and -1 when the path is
    // no pipe and the document opens it itself. EFBIG has to be tested before the other errors, as
    // it is positive too. Standard input is read without asking what it is, so a redirected file
    // works as well as a pipe.
    if (const int streamed = fromStdin ? ReadStream(STDIN_FILENO, bytes) : ReadIfStream(options.ListFile, bytes); streamed == 0)
        refusal = doc.OpenBytes(bytes, fromStdin ? std::string() : options.ListFile);
    else if (streamed == EFBIG)
        refusal = ListFileRefusal{ListFileRefusal::Reason::TooLarge, 0, 0, Tr("Commands", "1 GiB を超えるリストは読み込めません。")};
    else if (streamed > 0)
        refusal = ListFileRefusal{ListFileRefusal::Reason::Unreadable, 0, streamed,
                                  Substitute(Tr("Commands", "読み込めませんでした。\n（%1）"), {ErrorText(streamed)})};
    else
        refusal = doc.Open(options.ListFile);
    std::string().swap(bytes);  // a big list's bytes are not held through the run
    if (refusal) {
        using Reason = ListFileRefusal::Reason;
        const Reason why = refusal->What;
        // These four reasons mean that the contents were never examined, so the message says the
        // list could not be opened; for the others it says the list could not be read.
        const bool opened = why != Reason::Missing && why != Reason::NotRegular && why != Reason::TooLarge &&
                            why != Reason::Unreadable;
        PrintError(Substitute(opened ? Tr("Commands", "リストファイル「%1」を読み込めませんでした。\n%2")
                                     : Tr("Commands", "リストファイル「%1」を開けませんでした。\n%2"),
                              {shownName, refusal->Message}));
        return ExitBadInput;
    }
    // Replaces the list's own folder before that is checked, so a list whose folder is refused can
    // still be run with --out.
    if (options.OutDir)
        doc.OutDir = Absolute(*options.OutDir);
    if (std::string text = doc.OutDirRefusal(); !text.empty()) {
        if (!options.OutDir)
            text += "\n" + Tr("Commands", "(--out で出力先を指定することもできます)");
        PrintError(text);
        return ExitBadInput;
    }
    // Set on the document before the request is made from it.
    doc.Format.PerCategory = options.PerCategory;
    // Probed: for the sizes the progress shows, the room the copies need, and a dry run's statuses.
    PlanRequest request = doc.Request(false, true);
    request.PlaylistName = options.PlaylistName;
    request.Device = options.Device;
    request.Tags = options.Tags;
    request.Verify = options.Verify;
    DeviceChoice device;
    device.ByHand = options.DeviceByHand;
    if (!options.DeviceName.empty()) {
        DeviceProfileRead read = FindDeviceProfile(options.DeviceName, DeviceProfileFolders(platform::ExecutablePath()));
        // A missing Profile is what stops the run. The hint about --list-devices is added only
        // when no such device was found, not when its profile has some other problem.
        if (!read.Profile) {
            PrintError(read.NotFound ? Substitute(Tr("Commands", "%1 使える機器は --list-devices で一覧表示します。"),
                                                  {read.Problem})
                                     : read.Problem);
            return ExitBadInput;
        }
        device.Profile = std::move(read.Profile);
    }
    AsciiNamer ascii = nullptr;
    // The naming module is loaded only when the profile and the options given by hand, taken
    // together, ask for ASCII names; unset counts as no. If it cannot be loaded, ascii stays null
    // and the run goes on after a message.
    if (Overlay(device.Profile ? device.Profile->Options : DeviceOptions{}, device.ByHand).AsciiNames.value_or(false)) {
        std::string failure;
        ascii = LoadAsciiNamer(&failure);
        if (!ascii)
            PrintError(Substitute(Tr("Commands", "文字を扱う部品を読み込めないため、名前は ASCII にしません: %1"), {failure}));
    }
    // Called even when no device was named, because options given by hand can apply without a
    // profile. The checks on request.Device below depend on it.
    ApplyDevice(device, ascii, request);
    if (options.Update) {
        if (const std::string refusal = UpdateRefusalText(request); !refusal.empty()) {
            PrintError(refusal);
            return ExitBadInput;
        }
    }
    // Song lengths are looked up only for a device that does not play everything. The reader has
    // to be set before MakeCopyPlan gets the request. In the fallback the prober is found once and
    // kept inside the lambda, not searched for again for each song.
    if (!request.Device.Plays.PlaysEverything()) {
        // TagLib through the module reads a song's length in a fraction of what starting ffprobe costs.
        if (const ExtrasV3* extras = LoadExtras())
            request.AudioLength = extras->AudioLength;
        else
            request.AudioLength = [prober = FindProber()](const std::string& path) { return ProbeAudioLength(prober, path); };
    }
    const CopyPlan plan = MakeCopyPlan(doc.DataList, request);
    // Songs to convert and no ffmpeg: said before anything is copied; those songs get their own status.
    if (!request.Device.Plays.PlaysEverything() && FindConverter().empty()) {
        // The plan is walked for this count only when no converter was found.
        std::size_t converted = 0;
        PlanEntry e;
        for (std::size_t k = 0; k < plan.Size(); ++k) {
            plan.Fill(k, e);
            converted += e.Convert ? 1 : 0;
        }
        if (converted > 0)
            PrintError(MissingConverterText(static_cast<long long>(converted)));
    }

    // The device would not see every copy, or reads another medium: said before, the run goes on.
    if (!options.Quiet || options.DryRun) {
        // A dry run shows these even with Quiet, since showing what would happen is its purpose.
        for (const std::string& warning : plan.Info.DeviceWarnings)
            PrintError(warning);
    }
    std::optional<FolderUpdate> update;
    if (options.Update)
        update = PlanFolderUpdate(plan, options.KeepRemoved, !options.DryRun);
    // Points into update and is null for a plain copy; the printing, JSON and running code tell
    // the two kinds apart by that.
    const FolderUpdate* updating = update ? &*update : nullptr;

    // This branch returns by itself, so the space check and the count of copies below concern
    // plain copies only.
    if (options.DryRun && update) {
        if (options.Json)
            WritePlanJson(plan, updating);
        else
            PrintPlan(plan, updating);
        if (!options.Quiet)
            Tell(Sentences({Substitute(Tr("Commands", "更新の計画: %1。"), {UpdateCountsText(update->Plan)}),
                            Tr("Commands", "(--dry-run: 何もコピーしていません)")}));
        return ExitAllCopied;
    }
    if (options.DryRun) {
        // Decides both the summary and the exit code: with 10 entries of which 8 would be copied,
        // the summary adds that 2 are not, and the result is ExitSomeNotCopied.
        const std::size_t copied = CountToBeCopied(plan);
        if (options.Json)
            WritePlanJson(plan);
        else
            PrintPlan(plan);
        // The run would refuse to start: the dry run says so in the same words and with the same code.
        if (const std::string refusal = PlanSpaceRefusal(plan.Info); !refusal.empty()) {
            // The plan has already been written at this point, so the caller gets it along with
            // the refusal.
            PrintError(refusal + "\n" + Tr("Commands", "(--dry-run: 何もコピーしていません)"));
            return ExitBadInput;
        }
        if (const std::string warning = PlanSpaceWarning(plan.Info); !warning.empty())
            PrintError(warning);
        if (!options.Quiet) {
            const std::string summary = Sentences(
                {Substitute(Tr("Commands", "%n 件中 %1 件がコピーされます (%2)。", nullptr, plan.Size()),
                            {std::to_string(copied), FormatBytes(plan.TotalBytes())}),
                 copied < plan.Size()
                     ? Tr("Commands", "%n 件はコピーされません。", nullptr, plan.Size() - copied)
                     : std::string(),
                 Tr("Commands", "(--dry-run: 何もコピーしていません)")});
            Tell(summary);
        }
        return copied == plan.Size() ? ExitAllCopied : ExitSomeNotCopied;
    }

    // Quiet silences this warning in a real run, though not in a dry run.
    if (const std::string warning = PlanSpaceWarning(plan.Info); !warning.empty() && !options.Quiet)
        PrintError(warning);
    // Without a terminal on stderr there is no bar, so a log file does not fill up with redraws.
    const bool showProgress = !options.Quiet && isatty(STDERR_FILENO);
    ProgressBar bar(STDERR_FILENO, TerminalTakesEscapes());
    RunCallbacks callbacks;
    if (showProgress) {
        // The two fixed texts are translated once and kept in the lambda, as it may be called very
        // often. The bar is held by reference, so it must outlive the callbacks' use in
        // ExecutePlan.
        callbacks.OnProgress = [&bar, writing = Tr("Commands", "書き込み中…"),
                                reading = Tr("Commands", "読み戻して確かめています…")](const RunProgress& p) {
            const std::string name = p.Current ? p.Current->TargetName + ConvertingText(p.Converting) : std::string();
            // Flushing goes before verifying, and verifying before the file's name. Update gets
            // views, and name lives only until this call ends. The last argument is true when no
            // file is at hand.
            bar.Update(p.Done, p.Total, p.BytesDone, p.BytesTotal,
                       p.Flushing ? std::string_view(writing) : p.Verifying ? std::string_view(reading) : std::string_view(name),
                       p.Current == nullptr);
        };
    }
    callbacks.CancelRequested = [] { return interrupted != 0; };
    // A missing module does not stop the run: FitPicture is left unset and the user is told. Tags
    // are treated the same way below.
    if (request.Device.Fit) {
        std::string failure;
        if (const ExtrasV3* extras = LoadExtras(&failure))
            callbacks.FitPicture = extras->FitPicture;
        else
            PrintError(Substitute(Tr("Commands", "画像を扱う部品を読み込めないため、画像は合わせられません: %1"), {failure}));
    }
    if (options.Tags.Any()) {
        std::string failure;
        if (const ExtrasV3* extras = LoadExtras(&failure))
            callbacks.WriteTags = extras->WriteTags;
        else
            PrintError(Substitute(Tr("Commands", "タグを扱う部品を読み込めないため、タグは書けません: %1"), {failure}));
    }
    // Failures are told as they happen, each on its own line above the bar.
    callbacks.OnResult = [&](const PlanEntry& e, const EntryResult& result) {
        // Plain successes are silent; the other results get a line even with Quiet.
        if (result.Status == platform::CopyStatus::Copied)
            return;
        // The bar has to be wiped first, or the message would be written into its line; the next
        // progress call draws it again.
        if (showProgress)
            bar.Clear();
        if (result.Status == platform::CopyStatus::CopiedUntagged)
            Tell(Escaped(e.Source) + " -> " + Escaped(e.Target) + ": " + ResultText(result));
        else if (result.Status == platform::CopyStatus::ReadBackDiffers)
            Tell(Substitute(Tr("Commands", "読み戻して確かめられませんでした: %1: %2"), {Escaped(e.Target), ResultText(result)}));
        else
            Tell(Substitute(Tr("Commands", "コピーできませんでした: %1 -> %2: %3"),
                            {Escaped(e.Source), Escaped(e.Target), ResultText(result)}));
    };

    const std::int64_t start = platform::Clock();
    RunResult run;
    {
        // The handlers are in place only while the plan runs. Before and after that block, Ctrl-C
        // has its usual effect, so reading a list or making a plan can be broken off at once.
        InterruptGuard guard;
        interrupted = 0;
        run = ExecutePlan(plan, callbacks, updating);
    }
    const std::int64_t elapsed = platform::Clock() - start;
    if (showProgress)
        bar.Clear();
    // A refused run returns before the JSON is written, so there the message and the exit code are
    // the whole answer.
    if (!run.Refusal.empty()) {
        PrintError(run.Refusal);
        return ExitBadInput;
    }

    if (options.Json)
        WriteRunJson(plan, run, updating);
    const std::size_t total = plan.Size();
    // Kept and renamed files are where they belong, so they count as done: of 10 entries with 6
    // copied, 1 kept and 1 renamed, 2 are not copied. That number includes the entries a stop
    // never reached.
    const std::size_t notCopied = total - run.Copied - run.Kept - run.Renamed;
    // The entries a stop never reached did not fail: they were not tried.
    const std::size_t notRun = total - run.Results.size();
    // An update and a plain copy have their own summaries. With Quiet there is none, except that a
    // run that was stopped still says so and tells how many entries were not tried.
    if (!options.Quiet && update) {
        const std::string summary = Sentences(
            {run.Cancelled ? Tr("Commands", "中断しました。") : std::string(),
             Substitute(Tr("Commands", "出力先を更新しました: そのまま %1 件、名前を変更 %2 件、コピー %3 件 (%4)、削除 %5 件 (%6)。"),
                        {std::to_string(run.Kept), std::to_string(run.Renamed), std::to_string(run.Copied),
                         FormatBytes(run.Bytes), std::to_string(run.Removed.size()), Seconds(elapsed)}),
             run.Failed > 0 ? Tr("Commands", "%n 件はコピーできませんでした。", nullptr, run.Failed)
                            : std::string(),
             !run.NotRemoved.empty()
                 ? Tr("Commands", "%n 件は削除しませんでした (計画の後で変更されています)。", nullptr, run.NotRemoved.size())
                 : std::string(),
             notRun > 0 ? Tr("Commands", "%n 件は未実行です。", nullptr, notRun) : std::string()});
        Tell(summary);
    } else if (!options.Quiet) {
        const std::string summary = Sentences(
            {run.Cancelled ? Tr("Commands", "中断しました。") : std::string(),
             Substitute(Tr("Commands", "%n 件中 %1 件をコピーしました (%2、%3)。", nullptr, total),
                        {std::to_string(run.Copied), FormatBytes(run.Bytes), Seconds(elapsed)}),
             run.Failed > 0 ? Tr("Commands", "%n 件はコピーできませんでした。", nullptr, run.Failed)
                            : std::string(),
             notRun > 0 ? Tr("Commands", "%n 件は未実行です。", nullptr, notRun) : std::string()});
        Tell(summary);
    } else if (run.Cancelled) {
        Tell(Sentences({Tr("Commands", "中断しました。"), Tr("Commands", "%n 件は未実行です。", nullptr, notRun)}));
    }
    // A stopped run gets no verdict on the verification, as part of the list was never copied.
    if (options.Verify && !options.Quiet && !run.Cancelled)
        Tell(VerifyText(plan, run));
    // Warnings and the errors below are told even with Quiet.
    if (const std::string warnings = RunWarningsText(run); !warnings.empty())
        PrintError(warnings);
    // Only told: the exit code does not depend on the order of the files.
    if (run.OrderError != 0)
        PrintError(Substitute(Tr("Commands", "出力先のファイルをリストの順に並べ直せませんでした (%1)。"
                                             "もう一度更新すると、並べ直します。"),
                              {ErrorText(run.OrderError)}));
    // Success is claimed only if something was copied in this run and there was no error.
    if (!run.PlaylistError.empty())
        PrintError(run.PlaylistError);
    else if (!options.PlaylistName.empty() && run.Copied > 0 && !options.Quiet)
        Tell(Substitute(Tr("Commands", "プレイリスト「%1」を作りました。"), {Escaped(plan.Info.OutputDir + options.PlaylistName)}));
    // Comes before the other results: until the data is flushed, copies that were counted may not
    // be on the medium, so the run must not end as complete even if every entry succeeded.
    if (run.FlushError != 0) {
        PrintError(Substitute(Tr("Commands", "出力先への書き込みを最後まで終えられませんでした (%1)。"
                                             "取り外す前に、コピーしたファイルを確かめてください。"),
                              {ErrorText(run.FlushError)}));
        return ExitSomeNotCopied;
    }
    // Both are needed: a signal that came too late to cut the run short does not change the code.
    // For SIGINT, number 2, the result is ExitBySignal + 2.
    if (run.Cancelled && interrupted != 0)
        return ExitBySignal + interrupted;
    // A failed playlist makes the run incomplete even when every file was copied.
    return notCopied == 0 && run.PlaylistError.empty() ? ExitAllCopied : ExitSomeNotCopied;
}

// Everything is checked before doc.Save, the step that writes the list, so a refusal on the way
// leaves no new file behind. Files that had to be left out do not stop it, but they change the
// exit code.
int MakeList(const MakeListOptions& options)
{
    // A list file is UTF-8 text of one field to a line: what it cannot hold is refused, as it would
    // be when read back.
    const std::string outDir = options.OutDir.empty() ? std::string() : Absolute(options.OutDir);
    // The folder is checked after it was made absolute, because the current directory then becomes
    // part of it and may itself hold a line break or bytes that are not UTF-8. An empty folder
    // stays empty and does not turn into the current directory.
    for (const std::string* text : {&outDir, &options.Format.PreStr, &options.Format.PstStr}) {
        if (HasLineBreak(*text)) {
            PrintError(Tr("Commands", "出力先、接頭語、接尾語には改行を含められません。"));
            return ExitBadInput;
        }
        if (!IsUtf8(*text)) {
            PrintError(Substitute(Tr("Commands", "出力先、接頭語、接尾語は UTF-8 でなければリストに書けません: %1"), {Escaped(*text)}));
            return ExitBadInput;
        }
    }
    std::vector<std::string> files;
    // Entries of playlists come first in the list, wherever the playlists stood on the command
    // line.
    if (!ReadPlaylists(options.Playlists, files))
        return ExitBadInput;
    // "-" is replaced by the paths from standard input at its own place among the files.
    for (const std::string& file : options.Files) {
        if (file != "-") {
            files.push_back(file);
        } else if (!ReadPathsFromStdin(options.NulSeparated, files)) {
            return ExitBadInput;
        }
    }
    std::vector<std::string> paths;
    paths.reserve(files.size());
    // A file whose path the list cannot hold is left out and told; the others make the list.
    std::size_t leftOut = 0;
    for (const std::string& file : files) {
        // A path that is missing or is no regular file ends the command, as the user named it
        // wrongly; a name that a list cannot hold only drops that one file.
        const platform::PathKind kind = platform::ProbePath(file);
        if (kind == platform::PathKind::Missing) {
            PrintError(Substitute(Tr("Commands", "ファイル「%1」が見つかりません。リストは作りませんでした。"), {Escaped(file)}));
            return ExitBadInput;
        }
        if (kind == platform::PathKind::NotRegular) {
            PrintError(Substitute(Tr("Commands", "「%1」は通常のファイルではありません。リストは作りませんでした。"), {Escaped(file)}));
            return ExitBadInput;
        }
        std::string path = file;  // made absolute and resolved with the rest below
        if (HasLineBreak(path)) {
            PrintError(Substitute(Tr("Commands", "改行を含むファイル名「%1」はリストに入れられません。"), {Escaped(path)}));
            ++leftOut;
        } else if (!IsUtf8(path)) {
            PrintError(Substitute(Tr("Commands", "「%1」は名前が UTF-8 でないため、リストに入れられません。"), {Escaped(path)}));
            ++leftOut;
        } else {
            paths.push_back(std::move(path));
        }
    }
    // Reached when standard input gave no paths, when a playlist had no usable entry, or when
    // every file was left out.
    if (paths.empty()) {
        PrintError(Tr("Commands", "リストに入れるファイルがありません。リストは作りませんでした。"));
        return ExitBadInput;
    }
    ResolveListPaths(paths);
    if (!options.Force && platform::PathExists(options.ListFile)) {
        PrintError(Substitute(Tr("Commands", "リストファイル「%1」はすでにあります。置き換えるときは --force を付けてください。"),
                              {Escaped(options.ListFile)}));
        return ExitBadInput;
    }

    // The entries have to be added before PutInOrder, which sorts what the document holds.
    ListDocument doc;
    doc.OutDir = outDir;
    doc.Format = options.Format;
    doc.Add(paths);
    if (!PutInOrder(doc, options.Order))
        return ExitBadInput;  // nothing was copied nor written
    // Save answers with an empty text when it succeeded, otherwise with the reason.
    if (const std::string failure = doc.Save(options.ListFile); !failure.empty()) {
        PrintError(Substitute(Tr("Commands", "リストファイル「%1」: %2"), {Escaped(options.ListFile), failure}));
        return ExitBadInput;  // nothing was copied, and the list asked for is not there
    }
    if (!options.Quiet)
        Tell(Substitute(Tr("Commands", "リストファイル「%1」に %n 件を書き込みました。", nullptr, doc.DataList.size()),
                        {Escaped(options.ListFile)}));
    return leftOut == 0 ? ExitAllCopied : ExitSomeNotCopied;
}

// Takes back one run per call, the first that KnownRuns gives. The paths removed, or the JSON, go
// through TextOut; the explanation goes to stderr.
int Undo(const UndoOptions& options)
{
    if (options.List)
        return ListRuns(options);
    const std::vector<RunRecord> runs = KnownRuns();
    if (runs.empty()) {
        PrintError(NoRunToUndoText());
        return ExitBadInput;
    }
    // A reference into runs, so runs has to stay alive and unchanged to the end of the function.
    const RunRecord& run = runs.front();
    const UndoResult result = UndoRun(run, options.DryRun);
    // Refused whole: the run still goes, its folder became a link, or another medium is in its place.
    if (result.Running || result.OtherMedium || !result.LinkedFolder.empty()) {
        // This shorter document carries the reason instead of lists of files; "other_medium" and
        // "linked_folder" appear only when they apply.
        if (options.Json) {
            nlohmann::json doc = {{"schema", JsonSchema}, {"dry_run", options.DryRun}, {"running", result.Running}};
            if (result.OtherMedium)
                doc["other_medium"] = true;
            if (!result.LinkedFolder.empty())
                PutText(doc, "linked_folder", result.LinkedFolder);
            PutText(doc, "journal", run.JournalPath);
            PutText(doc, "output_dir", run.OutputDir);
            TextOut() << doc.dump(2) << '\n';
        }
        std::string text = UndoResultText(result);
        // PrintError adds a line feed of its own, so those at the end of the text are taken off
        // first.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        PrintError(text);
        return ExitSomeNotCopied;
    }
    // These are the lists of files left as they are. Gone and Partial do not count, so a run whose
    // copies had already disappeared is still fully taken back.
    const bool allRemoved = result.Changed.empty() && result.Replaced.empty() && result.Failed.empty() &&
                            result.Outside.empty() && result.Unproven.empty() && result.NotRenamedBack.empty();
    if (options.Json) {
        nlohmann::json doc = {{"schema", JsonSchema},
                              {"dry_run", options.DryRun},
                              {"running", false},
                              {"started", RunTimeText(run.StartedNs)},
                              {"finished", run.Finished}};
        PutText(doc, "journal", run.JournalPath);
        PutText(doc, "output_dir", run.OutputDir);
        PutTexts(doc, "removed", result.Removed);
        PutTexts(doc, "changed", result.Changed);
        PutTexts(doc, "replaced", result.Replaced);
        PutTexts(doc, "gone", result.Gone);
        PutTexts(doc, "failed", result.Failed);
        PutTexts(doc, "outside", result.Outside);
        PutTexts(doc, "unproven", result.Unproven);
        PutTexts(doc, "partial", result.Partial);
        PutTexts(doc, "renamed_back", result.RenamedBack);
        PutTexts(doc, "not_renamed_back", result.NotRenamedBack);
        TextOut() << doc.dump(2) << '\n';
    } else {
        TextOut out;
        for (const std::string& path : result.Removed)
            out << Escaped(path) << '\n';
    }
    // Quiet is silent only when nothing was left behind; otherwise the user still learns which
    // files remain.
    if (options.Quiet && allRemoved)
        return ExitAllCopied;
    std::string text =
        Substitute(Tr("Commands", "%1 の「%2」へのコピーを取り消します。"), {RunTimeText(run.StartedNs), Escaped(run.OutputDir)}) + "\n";
    // A dry run words its own text, giving for each file that would stay the reason why. After a
    // real undo, UndoResultText gives the account.
    if (options.DryRun) {
        text += Tr("Commands", "%n 件のファイルを削除します。(--dry-run: 何も削除していません)", nullptr,
                   result.Removed.size()) + "\n";
        if (!result.RenamedBack.empty())
            text += Tr("Commands", "%n 件のファイルを元の名前に戻します。", nullptr, result.RenamedBack.size()) + "\n";
        for (const std::string& path : result.NotRenamedBack)
            text += Substitute(Tr("Commands", "残します: %1 (名前を変更した後で変更されたか、元の名前が使われています)"), {Escaped(path)}) + "\n";
        for (const std::string& path : result.Changed)
            text += Substitute(Tr("Commands", "残します: %1 (コピーの後で変更されたか、別のファイルに置き換わっています)"), {Escaped(path)}) + "\n";
        for (const std::string& path : result.Replaced)
            text += Substitute(Tr("Commands", "残します: %1 (既にあったファイルを上書きしたもので、元のファイルは戻せません)"), {Escaped(path)}) + "\n";
        for (const std::string& path : result.Outside)
            text += Substitute(Tr("Commands", "残します: %1 (コピーした出力先フォルダの外にあります)"), {Escaped(path)}) + "\n";
        for (const std::string& path : result.Unproven)
            text += Substitute(Tr("Commands", "残します: %1 (古い形式の記録のため、コピーしたときのままか確かめられません)"), {Escaped(path)}) + "\n";
    } else {
        text += UndoResultText(result);
    }
    // The text is already made of whole lines, so it is written as it is, without the line feed
    // Tell would add.
    std::fputs(text.c_str(), stderr);
    return allRemoved ? ExitAllCopied : ExitSomeNotCopied;
}

}  // namespace sortena::cli
