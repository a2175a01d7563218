// Editing the list: adding and removing files, selection with the mouse, reordering, categories.
#include "app/Unit1.h"

#include "app/ListColumn.h"
#include "app/NaturalOrder.h"
#include "app/SetCate.h"
#include "core/ListOps.h"
#include "platform/System.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

namespace sortena {

namespace {

bool HasLocalFiles(const QMimeData* data)
{
    if (!data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// The paths a drop adds, in the order dropped: a file as it is, a folder as the files directly
// inside it, in natural name order. Hidden files are left out, as file managers show none.
QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir()) {
            paths.append(path);
            continue;
        }
        const QDir dir(path);
        std::vector<std::string> names;
        for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
            names.push_back(name.toStdString());
        SortNatural(names);
        for (const std::string& name : names)
            paths.append(dir.filePath(QString::fromStdString(name)));
    }
    return paths;
}

// Adding files to a list must never read as a move to the file manager that started the drag:
// it would delete the originals once the drop is done.
bool TakeAsCopy(QDropEvent* event)
{
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

}  // namespace

void TMainWnd::InitEditDialogs()
{
    ItemOpenDlg.ObjectName = QStringLiteral("ItemOpenDlg");
    ItemOpenDlg.Title = QStringLiteral("ファイルの追加");
    // "*" where Windows says "*.*": here it must also match names without a dot.
    ItemOpenDlg.Filters = QStringList{
        QStringLiteral("すべてのファイル (*)"),
        QStringLiteral("MP3ファイル (*.mp3)"),
        QStringLiteral("WAVEファイル (*.wav)"),
        QStringLiteral("音楽ファイル (*.mp3 *.wav *.midi *.aux)"),
        QStringLiteral("BMPファイル (*.bmp)"),
        QStringLiteral("JPEGファイル (*.jpg *.jpeg)"),
        QStringLiteral("GIFファイル (*.gif)"),
        QStringLiteral("画像ファイル (*.bmp *.jpg *.jpeg *.gif *.png *.tiff)"),
        QStringLiteral("テキストファイル (*.txt)"),
    };
    ItemOpenDlg.FilterIndex = 2;
    ItemOpenDlg.MultiSelect = true;
    ItemOpenDlg.Save = false;
}

void TMainWnd::MmiEditAddClick()
{
    if (!Shell.Execute(this, ItemOpenDlg))
        return;
    AppendPaths(ItemOpenDlg.Files);
}

void TMainWnd::AppendPaths(const QStringList& paths)
{
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        bytes.push_back(path.toStdString());
    Doc.Add(bytes);
    DrawList();
    QScrollBar* bar = ListScrollBox->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TMainWnd::MmiEditDelClick()
{
    if (Doc.SelCount == 0)
        return;
    const QString text =
        QStringLiteral("選択された %1個のファイルをリストから削除します。\nよろしいですか？").arg(Doc.SelCount);
    if (Shell.MessageBox(this, text, QStringLiteral("削除"), MB_YESNO) != IDYES)
        return;
    Doc.Remove();
    DrawList();
}

void TMainWnd::MmiEditUpClick()
{
    MoveSelected(&ListDocument::Up);
}

void TMainWnd::MmiEditDownClick()
{
    MoveSelected(&ListDocument::Down);
}

void TMainWnd::MmiEditTopClick()
{
    MoveSelected(&ListDocument::Top);
}

void TMainWnd::MmiEditBottomClick()
{
    MoveSelected(&ListDocument::Bottom);
}

void TMainWnd::MoveSelected(bool (ListDocument::*move)())
{
    const GroupPlace current = PlaceInGroup(Doc.SelList, CurRow);
    const GroupPlace anchor = PlaceInGroup(Doc.SelList, Doc.SelAnchor);
    if (!(Doc.*move)())
        return;
    if (current.Valid)
        CurRow = RowAtPlace(Doc.SelList, current);
    if (anchor.Valid)
        Doc.SelAnchor = RowAtPlace(Doc.SelList, anchor);
    DrawList();
    const auto begin = Doc.SelList.begin();
    const auto first = std::find(begin, Doc.SelList.end(), true);
    const auto last = std::find(Doc.SelList.rbegin(), Doc.SelList.rend(), true);
    ShowRows(static_cast<std::int32_t>(first - begin),
             static_cast<std::int32_t>(Doc.SelList.rend() - last) - 1);
}

void TMainWnd::MmiEditSelectClick()
{
    Doc.SelectAll();
    DrawList();
}

void TMainWnd::MmiEditSetCateClick()
{
    if (Doc.SelCount == 0)
        return;
    TSetCateDlg dlg(this, Shell);
    dlg.SetCategory(QString::fromLatin1(DefaultCategory));  // never the choice of last time
    if (dlg.exec() != QDialog::Accepted)
        return;
    Doc.SetCategory(dlg.Category().toStdString());
    DrawList();
}

void TMainWnd::MmiEditSortNameClick()
{
    std::vector<std::string> names;
    names.reserve(Doc.DataList.size());
    for (const TData& e : Doc.DataList)
        names.push_back(e.Name);
    const std::vector<QCollatorSortKey> keys = NaturalSortKeys(names);
    if (Doc.Sort([&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; }))
        DrawList();
}

void TMainWnd::MmiEditSortFolderClick()
{
    std::vector<std::string> names;
    std::vector<std::string> folders;
    for (const TData& e : Doc.DataList) {
        names.push_back(e.Name);
        folders.push_back(e.Path);
    }
    const std::vector<QCollatorSortKey> nameKeys = NaturalSortKeys(names);
    const std::vector<QCollatorSortKey> folderKeys = NaturalSortKeys(folders);
    if (Doc.Sort([&](std::size_t a, std::size_t b) {
            const int byFolder = folderKeys[a].compare(folderKeys[b]);
            return byFolder != 0 ? byFolder < 0 : nameKeys[a].compare(nameKeys[b]) < 0;
        }))
        DrawList();
}

void TMainWnd::MmiEditSortReverseClick()
{
    if (Doc.Reverse())
        DrawList();
}

void TMainWnd::NameImgMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int y)
{
    // The columns take no focus themselves; the scroll box does, for the list's keys.
    ListScrollBox->setFocus(Qt::MouseFocusReason);
    const bool left = button == Qt::LeftButton;
    if (left)
        Dragging = true;
    const std::int32_t row = RowAt(y, LineHeight, TopRow, Doc.DataList.size());
    if (row >= 0)
        CurRow = row;
    Doc.Press(left ? PressButton::Left : PressButton::Other, modifiers.testFlag(Qt::ControlModifier),
              modifiers.testFlag(Qt::ShiftModifier), row);
    DrawList();
}

void TMainWnd::NameImgMouseMove(int y)
{
    if (!Dragging)
        return;
    const std::int64_t now = platform::Clock();
    const ScrollStep step = AutoScrollStep(y, ListScrollBox->viewport()->height(), TopRow, Doc.DataList.size(),
                                           PageRows(), now, ScrollUpTime, ScrollDownTime);
    if (step.Direction == ScrollDirection::None)
        return;
    ListScrollBox->verticalScrollBar()->setValue(step.Top);
    (step.Direction == ScrollDirection::Up ? ScrollUpTime : ScrollDownTime) = now;
}

void TMainWnd::NameImgMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        Dragging = false;
}

bool TMainWnd::ListKeyPress(QKeyEvent* event)
{
    // Delete and Ctrl+A are the menu items' shortcuts, for the whole window. Alt belongs to the menus.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    ListKey key = ListKey::Down;
    switch (event->key()) {
    case Qt::Key_Up:
        if (ctrl) {
            MmiEditUpClick();
            return true;
        }
        key = ListKey::Up;
        break;
    case Qt::Key_Down:
        if (ctrl) {
            MmiEditDownClick();
            return true;
        }
        key = ListKey::Down;
        break;
    case Qt::Key_PageUp: key = ListKey::PageUp; break;
    case Qt::Key_PageDown: key = ListKey::PageDown; break;
    case Qt::Key_Home: key = ListKey::Home; break;
    case Qt::Key_End: key = ListKey::End; break;
    case Qt::Key_Space:
        if (CurRow >= 0) {
            ToggleRow(Doc.Ref(), Doc.SelAnchor, CurRow);
            DrawList();
            ShowRows(CurRow, CurRow);
        }
        return true;
    default: return false;
    }
    const std::int32_t row = KeyRow(key, CurRow, Doc.DataList.size(), PageRows());
    if (row < 0)
        return true;
    CurRow = row;
    // The row alone, or with Shift the rows from the anchor, as a click would.
    Doc.Press(PressButton::Left, false, modifiers.testFlag(Qt::ShiftModifier), row);
    DrawList();
    ShowRows(row, row);
    return true;
}

void TMainWnd::ListToolTip(ListColumn* column, QHelpEvent* event)
{
    const std::int32_t row = RowAt(event->pos().y(), LineHeight, TopRow, Doc.DataList.size());
    const auto r = static_cast<std::size_t>(row);
    if (row < 0 || !(NameImg->Cuts(r) || PathImg->Cuts(r))) {
        QToolTip::hideText();
        event->ignore();
        return;
    }
    // As rich text, escaped, since a file name may hold what reads as markup; one line each, as
    // the tip would otherwise wrap them narrowly.
    const TData& d = Doc.DataList[r];
    QString tip = QStringLiteral("<p style='white-space:pre'>") + QString::fromStdString(d.Name).toHtmlEscaped();
    if (!d.Path.empty())
        tip += QStringLiteral("<br>") + QString::fromStdString(d.Path).toHtmlEscaped();
    tip += QStringLiteral("</p>");
    QToolTip::showText(event->globalPos(), tip, column,
                       QRect(0, (row - TopRow) * LineHeight, column->width(), LineHeight));
}

void TMainWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (!HasLocalFiles(event->mimeData()) || !TakeAsCopy(event))
        event->ignore();
}

void TMainWnd::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty() || !TakeAsCopy(event)) {
        event->ignore();
        return;
    }
    AppendPaths(paths);
}

}  // namespace sortena
