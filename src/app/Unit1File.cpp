// List files: New, Open, Save, Save As, Exit and the save prompt.
#include "app/Unit1.h"

#include "core/ListFile.h"
#include "core/Settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>

#include <optional>
#include <string_view>

namespace sortena {

namespace {

// Looked up when shown, not at start: the translation is installed after static initialisation.
QString SaveErrorCaption()
{
    return TMainWnd::tr("ファイル保存エラー");
}

QString OpenErrorCaption()
{
    return TMainWnd::tr("ファイル読み込みエラー");
}

QString FileLine(const QString& path)
{
    return QStringLiteral("\n\n") + TMainWnd::tr("ファイル: %1").arg(path);
}

}  // namespace

void TMainWnd::InitFileDialogs()
{
    FileOpenDlg.ObjectName = QStringLiteral("FileOpenDlg");
    FileOpenDlg.Title = tr("ファイルを開く", "the dialog's title");
    // "*" rather than "*.*": on this system a file name need not hold a dot.
    FileOpenDlg.Filters = {tr("リストファイル (*.lst)"), tr("テキストファイル (*.txt)"), tr("すべてのファイル (*)")};
    FileOpenDlg.FilterIndex = 1;
    FileOpenDlg.Save = false;
    FileOpenDlg.MultiSelect = false;  // a typed name need not exist

    SaveDialog.ObjectName = QStringLiteral("SaveDialog");
    SaveDialog.Title = tr("名前を付けてファイルを保存");
    SaveDialog.Filters = {tr("すべてのファイル (*)"), tr("リストファイル (*.lst)")};
    SaveDialog.FilterIndex = 2;
    SaveDialog.Save = true;
    SaveDialog.DefaultExt = QStringLiteral("lst");
    SaveDialog.FileName = tr("ファイル名.lst");
}

bool TMainWnd::SavePrompt()
{
    if (!Doc.EditFlag)
        return true;
    switch (Shell.MessageBox(this, tr("データが編集されています。\n保存しますか？"), tr("ファイル保存確認"), MB_YESNOCANCEL)) {
    case IDYES:
        // A cancelled or failed save keeps the list: the command must not go on to discard it.
        return MmiFileSaveClick();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TMainWnd::MmiFileNewClick()
{
    if (Busy() || !SavePrompt())
        return;
    Doc.New();
    CurRow = -1;
    DrawList();
}

void TMainWnd::MmiFileOpenClick()
{
    if (Busy() || !SavePrompt())
        return;
    if (!Shell.Execute(this, FileOpenDlg) || FileOpenDlg.FileName.isEmpty())
        return;
    OpenList(FileOpenDlg.FileName);
}

void TMainWnd::OpenList(const QString& path)
{
    if (Busy())
        return;
    if (!QFileInfo::exists(path)) {
        // A typed name of a file yet to be made: an empty list under that name.
        Doc.NewUnder(path.toStdString());
        DrawList();
        return;
    }

    if (const std::optional<ListFileRefusal> refusal = Doc.Open(path.toStdString())) {
        Shell.MessageBox(this, QString::fromStdString(refusal->Message) + FileLine(path), OpenErrorCaption(),
                         MB_OK | MB_ICONERROR);
        return;
    }
    SetOutDirText(Doc.OutDir);
    CurRow = -1;  // the keyboard starts again from the new list's anchor or first row
    DrawList();
    NoteRecentFile(Doc.ListFileName);
    Tell(tr("%n 件のリスト「%1」を開きました", nullptr, static_cast<int>(Doc.DataList.size())).arg(path));
}

bool TMainWnd::MmiFileSaveClick()
{
    if (Doc.ListFileName.empty())
        return MmiFileSaveAsClick();
    // A full disk or a crash leaves the previous list file as it was.
    if (const std::string failure = Doc.Save(Doc.ListFileName); !failure.empty()) {
        Shell.MessageBox(this, QString::fromStdString(failure) + FileLine(QString::fromStdString(Doc.ListFileName)),
                         SaveErrorCaption(), MB_OK | MB_ICONERROR);
        return false;
    }
    NoteRecentFile(Doc.ListFileName);
    ShowEditState();
    Tell(tr("%n 件のリストを保存しました → %1", nullptr, static_cast<int>(Doc.DataList.size()))
             .arg(QString::fromStdString(Doc.ListFileName)));
    return true;
}

bool TMainWnd::MmiFileSaveAsClick()
{
    if (!Shell.Execute(this, SaveDialog) || SaveDialog.FileName.isEmpty())
        return false;
    Doc.ListFileName = SaveDialog.FileName.toStdString();
    return MmiFileSaveClick();
}

void TMainWnd::NoteRecentFile(const std::string& path)
{
    RecentFiles = WithRecentFile(std::move(RecentFiles), path);
    BuildRecentMenu();
}

void TMainWnd::BuildRecentMenu()
{
    MmiFileRecent->clear();
    for (std::size_t i = 0; i < RecentFiles.size(); ++i) {
        const std::string path = RecentFiles[i];
        QAction* item = MmiFileRecent->addAction(QStringLiteral("&%1  %2").arg(i + 1).arg(QString::fromStdString(path)));
        item->setObjectName(QStringLiteral("MmiFileRecent%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, path] { MmiFileRecentClick(path); });
    }
    if (RecentFiles.empty())
        MmiFileRecent->addAction(tr("（なし）"))->setEnabled(false);
    MmiFileRecent->addSeparator();
    QAction* clear = MmiFileRecent->addAction(tr("一覧を消去 (&C)"));
    clear->setObjectName(QStringLiteral("MmiFileRecentClear"));
    clear->setEnabled(!RecentFiles.empty());
    connect(clear, &QAction::triggered, this, [this] { MmiFileRecentClearClick(); });
}

void TMainWnd::MmiFileRecentClick(const std::string& path)
{
    if (Busy() || !SavePrompt())
        return;
    const QString name = QString::fromStdString(path);
    if (!QFileInfo::exists(name)) {
        Shell.MessageBox(this,
                         tr("リストファイル「%1」が見つかりません。\n最近使ったファイルの一覧から外しました。").arg(name),
                         OpenErrorCaption(), MB_OK | MB_ICONWARNING);
        std::erase(RecentFiles, path);
        BuildRecentMenu();
        return;
    }
    OpenList(name);
}

void TMainWnd::MmiFileRecentClearClick()
{
    RecentFiles.clear();
    BuildRecentMenu();
}

void TMainWnd::MmiFileExitClick()
{
    // The save prompt is asked as the window closes, so that closing by the frame asks it too.
    close();
}

void TMainWnd::closeEvent(QCloseEvent* event)
{
    // The copy thread and the other workers run while the window waits on them.
    if (Busy()) {
        event->ignore();
        return;
    }
    if (SavePrompt())
        event->accept();
    else
        event->ignore();
}

}  // namespace sortena
