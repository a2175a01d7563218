// The numbered copy: the format dialog, the output directory, the copy run.
#include "app/Unit1.h"

#include "app/CopyProgress.h"
#include "app/SetFmt.h"
#include "core/CopyPlan.h"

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
    dialog.SetEntryCount(Doc.DataList.size());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const NamingFormat format = dialog.Values();
    // The list file keeps the format: a change is an edit the save prompt asks about.
    if (format != Doc.Format)
        Doc.EditFlag = true;
    Doc.Format = format;
}

void TMainWnd::MmiEditOutDirClick()
{
    // At the output folder when it exists: the user mostly picks it again or one beside it.
    const QString current = QString::fromStdString(Doc.OutDir);
    const QString start = QDir::isAbsolutePath(current) && QFileInfo(current).isDir() ? current : QDir::homePath();
    std::optional<QString> dir = Shell.BrowseForFolder(this, QStringLiteral("出力先フォルダの選択"), start);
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
                         QStringLiteral("連番を付加してコピー"), MB_OK | MB_ICONWARNING);
        return;
    }

    QString question = QStringLiteral("「連番を付加してコピー」\n"
                                      "この処理は、ファイルの個数やサイズにより、非常に時間がかかる場合があります。\n");
    // Only a list file can turn the guard off, and nothing on screen shows it.
    if (!Doc.FailIfExists)
        question += QStringLiteral("出力先ディレクトリにある同じ名前のファイルは上書きされます。\n");
    // The run goes ahead if the user wants it, but knows that the names will not sort as listed.
    if (const std::size_t breaks = Doc.CountOrderBreaks(selectedOnly); breaks > 0)
        question += QStringLiteral("%1 件の番号が桁数に収まらないか負の数のため、名前の順がリストの順になりません。\n").arg(breaks);
    question += QStringLiteral("この処理を実行します。よろしいですか？\n");
    if (Shell.MessageBox(this, question, QStringLiteral("実行の確認"), MB_OKCANCEL) == IDCANCEL)
        return;

    // The worker plans from a copy of the document: the window keeps repainting meanwhile. Probed,
    // for the sizes, the room the copies need, the medium's limits and conflicts.
    auto makePlan = [doc = Doc, selectedOnly] { return doc.MakePlan(selectedOnly, true); };

    CopyRunOptions options;
    options.ShowAfterMs = ProgressDelayMs;
    options.BeforeEntry = RunEntryHook;
    CopyRunning = true;
    const CopyRun run = RunCopyPlan(this, makePlan, options);
    CopyRunning = false;

    const std::string summary = RunSummaryText(run.Plan, run.Result);
    if (!summary.empty()) {
        const bool problem = run.Result.Failed > 0 || !run.Result.Refusal.empty() || run.Result.FlushError != 0;
        Shell.MessageBox(this, QString::fromStdString(summary), QStringLiteral("連番を付加してコピー"),
                         MB_OK | (problem ? MB_ICONWARNING : MB_ICONINFORMATION));
    }
    if (!run.Result.Refusal.empty())
        return;  // nothing was copied: there is nothing to look at
    if (OpenCheck->isChecked())
        Shell.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(run.Plan.OutputDir)));
}

}  // namespace sortena
