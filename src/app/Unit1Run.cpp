// The numbered copy: the format dialog, the output directory, the copy run.
#include "app/Unit1.h"

#include "app/CopyProgress.h"
#include "app/SetFmt.h"
#include "core/CopyPlan.h"
#include "core/DeviceAscii.h"
#include "core/DeviceRun.h"
#include "core/MediaTags.h"
#include "core/RunJournal.h"
#include "core/UpdateRun.h"
#include "platform/System.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <algorithm>

namespace sortena {

void TMainWnd::MmiEditSetFmtClick()
{
    if (Busy())
        return;
    TSetFmtDlg dialog(this, Shell);
    dialog.Fill(Doc.Format);
    NamingFormat perCategory = Doc.Format;
    perCategory.PerCategory = true;
    dialog.SetEntryCount(Doc.DataList.size(), ListNumbering(perCategory, Doc.DataList).Span());
    dialog.SetWritePlaylist(Options.WritePlaylist);
    std::vector<DeviceProfile> profiles;
    for (DeviceProfileRead& read : ListDeviceProfiles(DeviceProfileFolders(platform::ExecutablePath()))) {
        if (read.Problem.empty())
            profiles.push_back(std::move(*read.Profile));
    }
    dialog.SetDevices(profiles);
    dialog.SetDevice(Options);
    dialog.SetTags(Options);
    if (dialog.exec() != QDialog::Accepted)
        return;
    NamingFormat format = dialog.Values();
    // The list file keeps the format, so a change is an edit the save prompt asks about; the
    // counter per category is the settings file's, and changes no list.
    Options.PerCategory = format.PerCategory;
    Options.WritePlaylist = dialog.WritePlaylist();
    dialog.DeviceValues(Options);
    dialog.TagValues(Options);
    Doc.SetFormat(format);
    Doc.Format.PerCategory = Options.PerCategory;
    ShowEditState();
}

void TMainWnd::MmiEditOutDirClick()
{
    // At the output folder when it exists: the user mostly picks it again or one beside it.
    const QString current = QString::fromStdString(Doc.OutDir);
    const QString start = QDir::isAbsolutePath(current) && QFileInfo(current).isDir() ? current : QDir::homePath();
    std::optional<QString> dir = Shell.BrowseForFolder(this, tr("出力先フォルダの選択"), start);
    if (!dir)
        return;
    OutDir->setText(*dir);
}

void TMainWnd::MmiRunNumberClick() { ExecNumberCopy(false); }
void TMainWnd::MmiRunNumSelectClick() { ExecNumberCopy(true); }
void TMainWnd::MmiRunUpdateClick() { ExecNumberCopy(false, true); }

void TMainWnd::ExecNumberCopy(bool selectedOnly, bool update)
{
    if (Busy() || (selectedOnly && Doc.SelCount == 0))
        return;  // one run at a time; with nothing selected the command is off
    const QString caption = update ? tr("出力先を更新") : tr("連番を付加してコピー");
    // An empty field would mean the root of the file system, a missing folder would fail every copy
    // and a relative one would be taken from wherever the program started: none is what the user
    // meant, so say so before asking anything.
    if (const std::string refusal = Doc.OutDirRefusal(); !refusal.empty()) {
        Shell.MessageBox(this, QString::fromStdString(refusal), caption, MB_OK | MB_ICONWARNING);
        return;
    }

    // The worker plans from the document itself, not a copy, which for a long list would double
    // the memory the window holds. The plan reads the entries and the selection in place, from the
    // worker and then here, until the summary below is made; Busy() is true all that while, and
    // every command that could change them (edits, the selection, drops, opening, a new list,
    // closing) asks it first and does nothing. The request is made here, so that the worker reads
    // nothing else of the document. Probed, for the sizes, the room the copies need, the medium's
    // limits and conflicts, so that the question can say what the run will do.
    const std::string playlist = Options.WritePlaylist ? DefaultPlaylistName(Doc.ListFileName) : std::string();
    PlanRequest request = Doc.Request(selectedOnly, true);
    request.PlaylistName = playlist;
    request.Device = DeviceFormatsOf(Options);
    request.Tags = CopyTagsOf(Options);
    request.Verify = VerifyCheck->isChecked();
    std::string deviceProblem;
    const DeviceChoice device =
        ChoiceOf(Options.Device, Options.FolderSize, DeviceProfileFolders(platform::ExecutablePath()), deviceProblem);
    if (!deviceProblem.empty()) {
        Shell.MessageBox(this, DeviceProblemText(deviceProblem), tr("連番を付加してコピー"), MB_OK | MB_ICONWARNING);
        return;
    }
    ApplyDevice(device, &AsciiName, request);
    if (const std::string refusal = update ? UpdateRefusalText(request) : std::string(); !refusal.empty()) {
        Shell.MessageBox(this, QString::fromStdString(refusal), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    request.AudioLength = &ReadAudioLength;
    const EntryList& entries = Doc.DataList;
    auto makePlan = [&entries, &request] { return MakeCopyPlan(entries, request); };

    CopyRunOptions options;
    options.ShowAfterMs = ProgressDelayMs;
    options.BeforeEntry = RunEntryHook;
    options.Confirm = [this](const CopyPlan& plan) { return ConfirmRun(plan); };
    // An update covers the whole list; its question names how many copies it removes.
    options.Update = update;
    options.ConfirmUpdate = [this, caption](const CopyPlan& plan, const FolderUpdate& planned) {
        const QString question = QString::fromStdString(UpdateConfirmText(plan.Info.OutputDir, planned.Plan));
        return Shell.MessageBox(this, question, caption, MB_OKCANCEL) == IDOK;
    };
    // What the user is told afterwards is taken from the run before its plan goes: the boxes below
    // come once the document is the window's again, and the memory of a long run is given back.
    QString told;
    QString summary;
    bool problem = false;
    bool refused = false;
    bool started = false;
    std::string outputDir;
    {
        CopyRunning = true;
        MmiRunUndo->setEnabled(false);
        const CopyRun run = RunCopyPlan(this, makePlan, options);
        MmiRunUndo->setEnabled(true);
        started = run.Started;
        if (started) {
            told = TellRun(run);
            if (!run.Result.JournalPath.empty())
                LastRunJournal = run.Result.JournalPath;
            summary = QString::fromStdString(update ? UpdateSummaryText(run.Plan, run.Result)
                                                    : RunSummaryText(run.Plan, run.Result));
            problem = run.Result.Failed > 0 || !run.Result.Refusal.empty() || run.Result.FlushError != 0 ||
                      !run.Result.NotRemoved.empty() || run.Result.OrderError != 0;
            refused = !run.Result.Refusal.empty();
            outputDir = run.Plan.Info.OutputDir;
            // Asked for, the playlist is told of too: where it went, or why it is not there.
            if (!playlist.empty() && !refused) {
                QString line;
                if (!run.Result.PlaylistError.empty()) {
                    line = QString::fromStdString(run.Result.PlaylistError);
                    problem = true;
                } else if (run.Result.Copied > 0) {
                    line = tr("プレイリストを作りました: %1").arg(QString::fromStdString(outputDir + playlist));
                }
                if (!line.isEmpty())
                    summary += (summary.isEmpty() || summary.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) + line;
            }
        }
        CopyRunning = false;
    }
    // The plan of a long list was tens of megabytes, freed now but kept by the allocator for the
    // process unless handed back.
    platform::GiveBackFreedMemory();
    if (!started)
        return;  // cancelled while the files were looked at, or not confirmed: nothing was tried

    if (!summary.isEmpty())
        Shell.MessageBox(this, summary, caption, MB_OK | (problem ? MB_ICONWARNING : MB_ICONINFORMATION));
    if (refused)
        return;  // nothing was copied: there is nothing to look at
    if (OpenCheck->isChecked())
        if (!OpenPage(QUrl::fromLocalFile(QString::fromStdString(outputDir)), caption))
            Tell(told + QStringLiteral("　") + StatusLine->text());  // what the run did stays in view
}

bool TMainWnd::ConfirmRun(const CopyPlan& plan)
{
    // Counted by the plan, which knows the device's folders: numbers that start again in each
    // folder break nothing.
    const std::size_t breaks = plan.Count(PlanStatus::OrderWarning);
    const PlanInfo& info = plan.Info;
    std::size_t copies = 0;
    PlanEntry probe;  // only its status is read
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        probe.Status = plan.Item(k).Status;
        copies += WillBeCopied(info, probe) ? 1 : 0;
    }
    const std::size_t existing = plan.Count(PlanStatus::TargetExists);
    const std::size_t kept = info.Overwrite ? 0 : existing;
    const std::size_t others = plan.Size() - copies - kept;
    const QString dir = QString::fromStdString(info.OutputDir);

    if (copies == 0) {
        // Asking would only lead to a run that fails every entry.
        QString text = tr("「%1」にコピーできるファイルはありません。\n").arg(dir);
        if (kept > 0)
            text += tr("%n 件は同じ名前のファイルが出力先にすでにあるため、そのまま残します。\n", nullptr, static_cast<int>(kept));
        if (others > 0)
            text += tr("%n 件はコピーできません。理由は「実行結果のプレビュー」で確かめられます。\n", nullptr,
                       static_cast<int>(others));
        Tell(tr("コピーするファイルがないため、実行しませんでした"));
        Shell.MessageBox(this, text, tr("連番を付加してコピー"), MB_OK | MB_ICONINFORMATION);
        return false;
    }

    QString question = tr("「連番を付加してコピー」\n");
    question += tr("%n 件のファイルを「%1」にコピーします。\n", nullptr, static_cast<int>(copies)).arg(dir);
    // The guard is on unless a list file turned it off, which nothing on screen shows.
    if (existing > 0 && info.Overwrite)
        question += tr("出力先にすでにある同じ名前のファイル %n 件は上書きされます。\n", nullptr, static_cast<int>(existing));
    else if (existing > 0)
        question += tr("出力先にすでにある同じ名前のファイル %n 件はそのまま残し、コピーしません。\n", nullptr,
                       static_cast<int>(existing));
    if (others > 0)
        question += tr("%n 件はコピーできません。理由は「実行結果のプレビュー」で確かめられます。\n", nullptr,
                       static_cast<int>(others));
    // The run goes ahead if the user wants it, but knows that the names will not sort as listed.
    if (breaks > 0)
        question += tr("%n 件の番号が桁数に収まらないか負の数のため、名前の順がリストの順になりません。\n", nullptr,
                       static_cast<int>(breaks));
    question += tr("この処理は、ファイルの個数やサイズにより、非常に時間がかかる場合があります。\n");
    question += tr("この処理を実行します。よろしいですか？\n");
    return Shell.MessageBox(this, question, tr("実行の確認"), MB_OKCANCEL) == IDOK;
}

QString TMainWnd::TellRun(const CopyRun& run)
{
    const RunResult& r = run.Result;
    const QString dir = QString::fromStdString(run.Plan.Info.OutputDir);
    QString line;
    if (!r.Refusal.empty())
        line = tr("コピーを実行しませんでした: %1").arg(QString::fromStdString(r.Refusal).section(QLatin1Char('\n'), 0, 0));
    else if (run.Update)
        line = tr("出力先を更新しました (コピー %1 件、名前を変更 %2 件、削除 %3 件) → %4")
                   .arg(r.Copied)
                   .arg(r.Renamed)
                   .arg(r.Removed.size())
                   .arg(dir);
    else
        line = tr("%n 件をコピーしました → %1", nullptr, static_cast<int>(r.Copied)).arg(dir);
    if (r.Refusal.empty() && r.Failed > 0)
        line += tr("（%n 件は失敗）", nullptr, static_cast<int>(r.Failed));
    if (r.Cancelled)
        line += tr("（中止）");
    Tell(line);
    return line;
}

void TMainWnd::MmiRunUndoClick()
{
    const QString caption = tr("直前のコピーを取り消す");
    // The run at hand is journalled as it goes: it is no run to take back yet.
    if (CopyRunning || WorkerRunning)
        return;
    const std::vector<RunRecord> runs = KnownRuns();
    if (runs.empty()) {
        Shell.MessageBox(this, QString::fromStdString(NoRunToUndoText()), caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // This window's last run first, wherever newer runs of sortena-copy or another window stand:
    // only a run the user is told is another's is offered in its place.
    const auto ours = std::find_if(runs.begin(), runs.end(), [this](const RunRecord& r) {
        return !LastRunJournal.empty() && r.JournalPath == LastRunJournal;
    });
    const RunRecord& last = ours != runs.end() ? *ours : runs.front();
    QString question = QString::fromStdString(UndoConfirmText(last));
    if (ours == runs.end())
        question = QString::fromStdString(NotOurRunText()) + QLatin1Char('\n') + question;
    if (Shell.MessageBox(this, question, caption, MB_OKCANCEL) != IDOK)
        return;
    // Removing the copies of a long run takes a while: off the GUI thread, with a dialog that has
    // no Cancel, as an undo half done would leave the run neither there nor gone.
    UndoResult result;
    ProgressTexts texts;
    texts.ObjectName = QStringLiteral("UndoProgressDlg");
    texts.Title = caption;
    texts.Count = [](std::size_t, std::size_t) { return tr("コピーしたファイルを削除しています…"); };
    texts.Cancellable = false;
    WorkerRunning = true;
    MmiRunUndo->setEnabled(false);
    RunWithProgress(this, texts, ProgressDelayMs, [&](const ProgressReport&) { result = UndoRun(last, false); });
    MmiRunUndo->setEnabled(true);
    WorkerRunning = false;
    if (last.JournalPath == LastRunJournal)
        LastRunJournal.clear();  // taken back: the journal is gone
    const bool left = !result.Changed.empty() || !result.Replaced.empty() || !result.Failed.empty();
    QString line = tr("%n 件のコピーを取り消しました", nullptr, static_cast<int>(result.Removed.size()));
    if (left)
        line += tr("（%n 件は残っています）", nullptr,
                   static_cast<int>(result.Changed.size() + result.Replaced.size() + result.Failed.size()));
    Tell(line + QStringLiteral(" → ") + QString::fromStdString(last.OutputDir));
    Shell.MessageBox(this, QString::fromStdString(UndoResultText(result)), caption,
                     MB_OK | (left ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace sortena
