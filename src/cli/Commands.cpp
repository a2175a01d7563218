#include "cli/Commands.h"

#include "cli/ExtrasModule.h"
#include "cli/JsonText.h"
#include "cli/PlanJson.h"
#include "cli/ProgressBar.h"
#include "cli/TextOut.h"
#include "core/CopyPlan.h"
#include "core/ErrorText.h"
#include "core/ListDocument.h"
#include "core/ListFile.h"
#include "core/ListOps.h"
#include "core/MediaOrder.h"
#include "core/PlanText.h"
#include "core/Playlist.h"
#include "core/RunJournal.h"
#include "core/Translate.h"
#include "platform/PlanProbe.h"
#include "platform/System.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sortena::cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;  // the signal that asked the run to stop, or 0

void OnInterrupt(int signal) { interrupted = signal; }

// The first Ctrl-C stops the run after the file being copied; a second one ends the program.
class InterruptGuard {
public:
    InterruptGuard()
    {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~InterruptGuard()
    {
        sigaction(SIGINT, &old_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    struct sigaction old_ {};
    struct sigaction oldTerm_ {};
};

// An absolute path, cleaned of "." and ".." the way a path chosen in the window would be.
std::string Absolute(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    return p.lexically_normal().string();
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string Seconds(std::int64_t ms)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(ms) / 1000.0);
    return Substitute(Tr("Commands", "%1 秒"), {number});
}

// Sentences one after the other: Japanese runs them together, English puts a space between.
std::string Sentences(std::initializer_list<std::string> sentences)
{
    std::string text;
    for (const std::string& sentence : sentences) {
        if (sentence.empty())
            continue;
        //: Two sentences one after the other
        text = text.empty() ? sentence : Substitute(Tr("Commands", "%1%2"), {text, sentence});
    }
    return text;
}

// Writes the plan as lines of number, source, target and status, separated by tabs.
void PrintPlan(const CopyPlan& plan)
{
    TextOut out(stdout);
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        plan.Fill(k, e);
        out << e.NumberText << '\t' << e.Source << '\t' << e.Target << '\t' << PlanStatusText(plan, e) << '\n';
    }
}

// The paths a pipe gives, one per line (a CR before the line feed taken off, empty lines passed
// over), or each ended by NUL. A path longer than the system takes, or more input than a list file
// can hold, is refused before it is all in memory.
bool ReadPathsFromStdin(bool nulSeparated, std::vector<std::string>& paths)
{
    const char end = nulSeparated ? '\0' : '\n';
    std::uint64_t total = 0;
    std::string path;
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
        total += static_cast<std::uint64_t>(n);
        if (total > MaxListFileBytes) {
            PrintError(Tr("Commands", "標準入力のパスが 1 GiB を超えたため、リストは作りませんでした。"));
            return false;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == end) {
                take();
            } else {
                path.push_back(buffer[i]);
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
    take();
    return true;
}

// The entries of the playlists, in their order, after what files holds. The entries whose file
// is missing are left out and told in one message; a playlist that cannot be read stops it all.
bool ReadPlaylists(const std::vector<std::string>& playlists, std::vector<std::string>& files)
{
    std::vector<std::string> missing;
    for (const std::string& playlist : playlists) {
        PlaylistEntries read = ReadPlaylist(playlist);
        if (!read.Refusal.empty()) {
            PrintError(Substitute(Tr("Commands", "プレイリスト「%1」: %2リストは作りませんでした。"), {playlist, read.Refusal}));
            return false;
        }
        files.insert(files.end(), std::make_move_iterator(read.Paths.begin()), std::make_move_iterator(read.Paths.end()));
        missing.insert(missing.end(), read.Missing.begin(), read.Missing.end());
    }
    if (!missing.empty()) {
        constexpr std::size_t Named = 3;
        std::string names;
        for (std::size_t i = 0; i < std::min(missing.size(), Named); ++i)
            names += (i > 0 ? Tr("Commands", "、") : std::string()) + missing[i];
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
    const ExtrasV1* extras = LoadExtras(&failure);
    if (!extras) {
        PrintError(Substitute(Tr("Commands", "並べ替えに要るモジュールを読み込めません (%1)。リストは作りませんでした。"), {failure}));
        return false;
    }
    if (order == ListOrder::Natural) {
        std::vector<std::string> names;
        names.reserve(doc.DataList.size());
        for (const EntryView e : doc.DataList)
            names.emplace_back(e.Name);
        const std::vector<std::size_t> ranks = extras->NaturalRanks(names);
        doc.Sort([&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
        return true;
    }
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

int ListRuns(const UndoOptions& options)
{
    const std::vector<RunRecord> runs = KnownRuns();
    if (options.Json) {
        nlohmann::json doc = {{"schema", JsonSchema}, {"runs", nlohmann::json::array()}};
        for (const RunRecord& run : runs) {
            nlohmann::json entry = {{"started", RunTimeText(run.StartedNs)},
                                    {"started_ns", run.StartedNs},
                                    {"copies", run.Entries.size()},
                                    {"finished", run.Finished}};
            PutText(entry, "journal", run.JournalPath);
            PutText(entry, "output_dir", run.OutputDir);
            doc["runs"].push_back(std::move(entry));
        }
        std::cout << doc.dump(2) << "\n";
    } else {
        TextOut out(stdout);
        for (const RunRecord& run : runs) {
            out << RunTimeText(run.StartedNs) << '\t' << run.OutputDir << '\t'
                << Tr("Commands", "%n 件", nullptr, run.Entries.size()) << '\t' << RunEndText(run)
                << '\n';
        }
    }
    if (runs.empty() && !options.Quiet && !options.Json)
        std::cerr << Tr("Commands", "取り消せるコピーの記録はありません。") << "\n";
    return ExitAllCopied;
}

}  // namespace

void PrintError(const std::string& text)
{
    std::cerr << "sortena-copy: " << text << "\n";
}

int RunList(const RunOptions& options)
{
    ListDocument doc;
    if (const std::optional<ListFileRefusal> refusal = doc.Open(options.ListFile)) {
        using Reason = ListFileRefusal::Reason;
        const Reason why = refusal->What;
        const bool opened = why != Reason::Missing && why != Reason::NotRegular && why != Reason::TooLarge &&
                            why != Reason::Unreadable;
        PrintError(Substitute(opened ? Tr("Commands", "リストファイル「%1」を読み込めませんでした。\n%2")
                                     : Tr("Commands", "リストファイル「%1」を開けませんでした。\n%2"),
                              {options.ListFile, refusal->Message}));
        return ExitBadInput;
    }
    if (options.OutDir)
        doc.OutDir = Absolute(*options.OutDir);
    const OutDirCheck check = CheckOutputDirectory(doc.OutDir);
    if (check != OutDirCheck::Ok) {
        std::string text = OutDirRefusalText(check, doc.OutDir);
        if (!options.OutDir)
            text += "\n" + Tr("Commands", "(--out で出力先を指定することもできます)");
        PrintError(text);
        return ExitBadInput;
    }
    doc.Format.PerCategory = options.PerCategory;
    // Probed: for the sizes the progress shows, the room the copies need, and a dry run's statuses.
    PlanRequest request = doc.Request(false, true);
    request.PlaylistName = options.PlaylistName;
    const CopyPlan plan = MakeCopyPlan(doc.DataList, request);

    if (options.DryRun) {
        const std::size_t copied = CountToBeCopied(plan);
        if (options.Json)
            WritePlanJson(stdout, plan);
        else
            PrintPlan(plan);
        // The run would refuse to start: the dry run says so in the same words and with the same code.
        if (const std::string refusal = PlanSpaceRefusal(plan.Info); !refusal.empty()) {
            PrintError(refusal + "\n" + Tr("Commands", "(--dry-run: 何もコピーしていません)"));
            return ExitBadInput;
        }
        if (!options.Quiet) {
            const std::string summary = Sentences(
                {Substitute(Tr("Commands", "%n 件中 %1 件がコピーされます (%2)。", nullptr, plan.Size()),
                            {std::to_string(copied), FormatBytes(plan.TotalBytes())}),
                 copied < plan.Size()
                     ? Tr("Commands", "%n 件はコピーされません。", nullptr, plan.Size() - copied)
                     : std::string(),
                 Tr("Commands", "(--dry-run: 何もコピーしていません)")});
            std::cerr << summary << "\n";
        }
        return copied == plan.Size() ? ExitAllCopied : ExitSomeNotCopied;
    }

    const bool showProgress = !options.Quiet && isatty(STDERR_FILENO);
    ProgressBar bar(STDERR_FILENO);
    RunCallbacks callbacks;
    if (showProgress) {
        callbacks.OnProgress = [&bar, writing = Tr("Commands", "書き込み中…")](const RunProgress& p) {
            bar.Update(p.Done, p.Total, p.BytesDone, p.BytesTotal,
                       p.Flushing ? writing : p.Current ? std::string_view(p.Current->TargetName) : "",
                       p.Current == nullptr);
        };
    }
    callbacks.CancelRequested = [] { return interrupted != 0; };
    // Failures are told as they happen, each on its own line above the bar.
    callbacks.OnResult = [&](const PlanEntry& e, const EntryResult& result) {
        if (result.Ok())
            return;
        if (showProgress)
            bar.Clear();
        std::cerr << Substitute(Tr("Commands", "コピーできませんでした: %1 -> %2: %3"), {e.Source, e.Target, ResultText(result)})
                  << "\n";
    };

    const std::int64_t start = platform::Clock();
    RunResult run;
    {
        InterruptGuard guard;
        interrupted = 0;
        run = ExecutePlan(plan, callbacks);
    }
    const std::int64_t elapsed = platform::Clock() - start;
    if (showProgress)
        bar.Clear();
    if (!run.Refusal.empty()) {
        PrintError(run.Refusal);
        return ExitBadInput;
    }

    if (options.Json)
        WriteRunJson(stdout, plan, run);
    std::fflush(stdout);
    const std::size_t total = plan.Size();
    const std::size_t notCopied = total - run.Copied;
    // The entries a stop never reached did not fail: they were not tried.
    const std::size_t notRun = total - run.Results.size();
    if (!options.Quiet) {
        const std::string summary = Sentences(
            {run.Cancelled ? Tr("Commands", "中断しました。") : std::string(),
             Substitute(Tr("Commands", "%n 件中 %1 件をコピーしました (%2、%3)。", nullptr, total),
                        {std::to_string(run.Copied), FormatBytes(run.Bytes), Seconds(elapsed)}),
             run.Failed > 0 ? Tr("Commands", "%n 件はコピーできませんでした。", nullptr, run.Failed)
                            : std::string(),
             notRun > 0 ? Tr("Commands", "%n 件は未実行です。", nullptr, notRun) : std::string()});
        std::cerr << summary << "\n";
    } else if (run.Cancelled) {
        std::cerr << Sentences({Tr("Commands", "中断しました。"),
                                Tr("Commands", "%n 件は未実行です。", nullptr, notRun)})
                  << "\n";
    }
    if (const std::string warnings = RunWarningsText(run); !warnings.empty())
        PrintError(warnings);
    if (!run.PlaylistError.empty())
        PrintError(run.PlaylistError);
    else if (!options.PlaylistName.empty() && run.Copied > 0 && !options.Quiet)
        std::cerr << Substitute(Tr("Commands", "プレイリスト「%1」を作りました。"), {plan.Info.OutputDir + options.PlaylistName})
                  << "\n";
    if (run.FlushError != 0) {
        PrintError(Substitute(Tr("Commands", "出力先への書き込みを最後まで終えられませんでした (%1)。"
                                             "取り外す前に、コピーしたファイルを確かめてください。"),
                              {ErrorText(run.FlushError)}));
        return ExitSomeNotCopied;
    }
    if (run.Cancelled && interrupted != 0)
        return ExitBySignal + interrupted;
    return notCopied == 0 && run.PlaylistError.empty() ? ExitAllCopied : ExitSomeNotCopied;
}

int MakeList(const MakeListOptions& options)
{
    for (const std::string* text : {&options.OutDir, &options.Format.PreStr, &options.Format.PstStr}) {
        if (HasLineBreak(*text)) {
            PrintError(Tr("Commands", "出力先、接頭語、接尾語には改行を含められません。"));
            return ExitBadInput;
        }
    }
    std::vector<std::string> files;
    if (!ReadPlaylists(options.Playlists, files))
        return ExitBadInput;
    for (const std::string& file : options.Files) {
        if (file != "-") {
            files.push_back(file);
        } else if (!ReadPathsFromStdin(options.NulSeparated, files)) {
            return ExitBadInput;
        }
    }
    if (files.empty()) {
        PrintError(Tr("Commands", "リストに入れるファイルがありません。リストは作りませんでした。"));
        return ExitBadInput;
    }
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files) {
        if (HasLineBreak(file)) {
            PrintError(Substitute(Tr("Commands", "改行を含むファイル名「%1」はリストに入れられません。"), {file}));
            return ExitBadInput;
        }
        const platform::PathKind kind = platform::ProbePath(file);
        if (kind == platform::PathKind::Missing) {
            PrintError(Substitute(Tr("Commands", "ファイル「%1」が見つかりません。リストは作りませんでした。"), {file}));
            return ExitBadInput;
        }
        if (kind == platform::PathKind::NotRegular) {
            PrintError(Substitute(Tr("Commands", "「%1」は通常のファイルではありません。リストは作りませんでした。"), {file}));
            return ExitBadInput;
        }
        paths.push_back(Absolute(file));
    }
    if (!options.Force && platform::PathExists(options.ListFile)) {
        PrintError(Substitute(Tr("Commands", "リストファイル「%1」はすでにあります。置き換えるときは --force を付けてください。"),
                              {options.ListFile}));
        return ExitBadInput;
    }

    ListDocument doc;
    doc.OutDir = options.OutDir.empty() ? std::string() : Absolute(options.OutDir);
    doc.Format = options.Format;
    doc.Add(paths);
    if (!PutInOrder(doc, options.Order))
        return ExitBadInput;  // nothing was copied nor written
    if (const std::string failure = doc.Save(options.ListFile); !failure.empty()) {
        PrintError(Substitute(Tr("Commands", "リストファイル「%1」: %2"), {options.ListFile, failure}));
        return ExitBadInput;  // nothing was copied, and the list asked for is not there
    }
    if (!options.Quiet)
        std::cerr << Substitute(Tr("Commands", "リストファイル「%1」に %n 件を書き込みました。", nullptr,
                                   doc.DataList.size()),
                                {options.ListFile})
                  << "\n";
    return ExitAllCopied;
}

int Undo(const UndoOptions& options)
{
    if (options.List)
        return ListRuns(options);
    const std::vector<RunRecord> runs = KnownRuns();
    if (runs.empty()) {
        PrintError(Tr("Commands", "取り消せるコピーの記録がありません。"));
        return ExitBadInput;
    }
    const RunRecord& run = runs.front();
    const UndoResult result = UndoRun(run, options.DryRun);
    if (result.Running) {
        if (options.Json) {
            nlohmann::json doc = {{"schema", JsonSchema}, {"dry_run", options.DryRun}, {"running", true}};
            PutText(doc, "journal", run.JournalPath);
            PutText(doc, "output_dir", run.OutputDir);
            std::cout << doc.dump(2) << "\n";
        }
        std::string text = UndoResultText(result);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        PrintError(text);
        return ExitSomeNotCopied;
    }
    const bool allRemoved = result.Changed.empty() && result.Replaced.empty() && result.Failed.empty();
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
        std::cout << doc.dump(2) << "\n";
    } else {
        TextOut out(stdout);
        for (const std::string& path : result.Removed)
            out << path << '\n';
    }
    std::fflush(stdout);
    if (options.Quiet && allRemoved)
        return ExitAllCopied;
    std::string text =
        Substitute(Tr("Commands", "%1 の「%2」へのコピーを取り消します。"), {RunTimeText(run.StartedNs), run.OutputDir}) + "\n";
    if (options.DryRun) {
        text += Tr("Commands", "%n 件のファイルを削除します。(--dry-run: 何も削除していません)", nullptr,
                   result.Removed.size()) + "\n";
        for (const std::string& path : result.Changed)
            text += Substitute(Tr("Commands", "残します: %1 (コピーの後で変更されたか、別のファイルに置き換わっています)"), {path}) + "\n";
        for (const std::string& path : result.Replaced)
            text += Substitute(Tr("Commands", "残します: %1 (既にあったファイルを上書きしたもので、元のファイルは戻せません)"), {path}) + "\n";
    } else {
        text += UndoResultText(result);
    }
    std::cerr << text;
    return allRemoved ? ExitAllCopied : ExitSomeNotCopied;
}

}  // namespace sortena::cli
