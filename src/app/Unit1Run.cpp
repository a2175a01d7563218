// The numbered copy: the format dialog, the output directory, the copy run.
#include "app/Unit1.h"

#include "app/CopyProgress.h"
#include "app/SetFmt.h"
#include "core/CopyPlan.h"
#include "core/MediaTags.h"
#include "core/RunJournal.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>

namespace sortena {

void TMainWnd::MmiEditSetFmtClick()
{
    TSetFmtDlg dialog(this, Shell);
    dialog.Fill(Doc.Format);
    NamingFormat perCategory = Doc.Format;
    perCategory.PerCategory = true;
    dialog.SetEntryCount(Doc.DataList.size(), ListNumbering(perCategory, Doc.DataList).Span());
    dialog.SetWritePlaylist(Options.WritePlaylist);
    dialog.SetDevice(Options);
    if (dialog.exec() != QDialog::Accepted)
        return;
    NamingFormat format = dialog.Values();
    // The list file keeps the format, so a change is an edit the save prompt asks about; the
    // counter per category is the settings file's, and changes no list.
    Options.PerCategory = format.PerCategory;
    Options.WritePlaylist = dialog.WritePlaylist();
    dialog.DeviceValues(Options);
    format.PerCategory = Doc.Format.PerCategory;
    if (format != Doc.Format)
        Doc.EditFlag = true;
    Doc.Format = format;
    Doc.Format.PerCategory = Options.PerCategory;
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

void TMainWnd::ExecNumberCopy(bool selectedOnly)
{
    const std::string outDir = Doc.OutDir;
    // An empty field would mean the root of the file system, and a missing folder would fail every
    // copy: neither is what the user meant, so say so before asking anything.
    if (OutDirCheck check = CheckOutputDirectory(outDir); check != OutDirCheck::Ok) {
        Shell.MessageBox(this, QString::fromStdString(OutDirRefusalText(check, outDir)),
                         tr("連番を付加してコピー"), MB_OK | MB_ICONWARNING);
        return;
    }

    QString question = tr("「連番を付加してコピー」\n"
                          "この処理は、ファイルの個数やサイズにより、非常に時間がかかる場合があります。\n");
    // Only a list file can turn the guard off, and nothing on screen shows it.
    if (!Doc.FailIfExists)
        question += tr("出力先ディレクトリにある同じ名前のファイルは上書きされます。\n");
    // The run goes ahead if the user wants it, but knows that the names will not sort as listed.
    if (const std::size_t breaks = Doc.CountOrderBreaks(selectedOnly); breaks > 0)
        question += tr("%n 件の番号が桁数に収まらないか負の数のため、名前の順がリストの順になりません。\n", nullptr,
                       static_cast<int>(breaks));
    question += tr("この処理を実行します。よろしいですか？\n");
    if (Shell.MessageBox(this, question, tr("実行の確認"), MB_OKCANCEL) == IDCANCEL)
        return;

    // The worker plans from a copy of the document: the window keeps repainting meanwhile. Probed,
    // for the sizes, the room the copies need, the medium's limits and conflicts. The copy outlives
    // the run: the plan makes its names from it, to the summary at the end.
    const std::string playlist = Options.WritePlaylist ? DefaultPlaylistName(Doc.ListFileName) : std::string();
    const ListDocument doc = Doc;
    auto makePlan = [&doc, selectedOnly, playlist, device = DeviceFormatsOf(Options)] {
        PlanRequest request = doc.Request(selectedOnly, true);
        request.PlaylistName = playlist;
        request.Device = device;
        request.AudioLength = &ReadAudioLength;
        return MakeCopyPlan(doc.DataList, request);
    };

    CopyRunOptions options;
    options.ShowAfterMs = ProgressDelayMs;
    options.BeforeEntry = RunEntryHook;
    CopyRunning = true;
    MmiRunUndo->setEnabled(false);
    const CopyRun run = RunCopyPlan(this, makePlan, options);
    MmiRunUndo->setEnabled(true);
    CopyRunning = false;

    QString summary = QString::fromStdString(RunSummaryText(run.Plan, run.Result));
    bool problem = run.Result.Failed > 0 || !run.Result.Refusal.empty() || run.Result.FlushError != 0;
    // Asked for, the playlist is told of too: where it went, or why it is not there.
    if (!playlist.empty() && run.Result.Refusal.empty()) {
        QString line;
        if (!run.Result.PlaylistError.empty()) {
            line = QString::fromStdString(run.Result.PlaylistError);
            problem = true;
        } else if (run.Result.Copied > 0) {
            line = tr("プレイリストを作りました: %1").arg(QString::fromStdString(run.Plan.Info.OutputDir + playlist));
        }
        if (!line.isEmpty())
            summary += (summary.isEmpty() || summary.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) + line;
    }
    if (!summary.isEmpty()) {
        Shell.MessageBox(this, summary, tr("連番を付加してコピー"),
                         MB_OK | (problem ? MB_ICONWARNING : MB_ICONINFORMATION));
    }
    if (!run.Result.Refusal.empty())
        return;  // nothing was copied: there is nothing to look at
    if (OpenCheck->isChecked())
        Shell.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(run.Plan.Info.OutputDir)));
}

void TMainWnd::MmiRunUndoClick()
{
    const QString caption = tr("直前のコピーを取り消す");
    // The run at hand is journalled as it goes: it is no run to take back yet.
    if (CopyRunning || WorkerRunning)
        return;
    const std::vector<RunRecord> runs = KnownRuns();
    if (runs.empty()) {
        Shell.MessageBox(this, tr("取り消せるコピーはありません。"), caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const RunRecord& last = runs.front();
    if (Shell.MessageBox(this, QString::fromStdString(UndoConfirmText(last)), caption, MB_OKCANCEL) != IDOK)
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
    const bool left = !result.Changed.empty() || !result.Replaced.empty() || !result.Failed.empty();
    Shell.MessageBox(this, QString::fromStdString(UndoResultText(result)), caption,
                     MB_OK | (left ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace sortena
