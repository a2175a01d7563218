// Editing the list: adding and removing files, selection with the mouse, reordering, categories.
#include "app/Unit1.h"

#include "app/CopyProgress.h"
#include "app/ListBox.h"
#include "app/ListColumn.h"
#include "extras/NaturalOrder.h"
#include "app/SetCate.h"
#include "core/ListOps.h"
#include "core/ListPath.h"
#include "core/Playlist.h"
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
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <numeric>
#include <optional>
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

// The local files and folders of a drop, in the order dropped.
QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

// The files directly inside a folder, in natural name order. Hidden files are left out, as file
// managers show none.
void AppendFolder(const QString& path, std::vector<std::string>& out)
{
    const QDir dir(path);
    std::vector<std::string> names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
        names.push_back(name.toStdString());
    SortNatural(names);
    for (const std::string& name : names)
        out.push_back(dir.filePath(QString::fromStdString(name)).toStdString());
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
    ItemOpenDlg.Title = tr("ファイルの追加");
    // "*" where Windows says "*.*": here it must also match names without a dot.
    ItemOpenDlg.Filters = QStringList{
        tr("すべてのファイル (*)"),
        tr("MP3ファイル (*.mp3)"),
        tr("WAVEファイル (*.wav)"),
        tr("音楽ファイル (*.mp3 *.wav *.midi *.aux)"),
        tr("BMPファイル (*.bmp)"),
        tr("JPEGファイル (*.jpg *.jpeg)"),
        tr("GIFファイル (*.gif)"),
        tr("画像ファイル (*.bmp *.jpg *.jpeg *.gif *.png *.tiff)"),
        tr("テキストファイル (*.txt)"),
        tr("プレイリスト (*.m3u *.m3u8 *.pls *.xspf)"),
    };
    ItemOpenDlg.FilterIndex = 2;
    ItemOpenDlg.MultiSelect = true;
    ItemOpenDlg.Save = false;
}

void TMainWnd::MmiEditUndoClick()
{
    // A sort that reads the files is put in place when it is done: nothing is taken back under it.
    if (Busy() || !Doc.Undo())
        return;
    SetOutDirText(Doc.OutDir);
    DrawList();
}

void TMainWnd::MmiEditRedoClick()
{
    if (Busy() || !Doc.Redo())
        return;
    SetOutDirText(Doc.OutDir);
    DrawList();
}

void TMainWnd::MmiEditAddClick()
{
    if (Busy())
        return;
    if (!Shell.Execute(this, ItemOpenDlg))
        return;
    AppendPaths(ItemOpenDlg.Files);
}

bool TMainWnd::AppendPaths(const QStringList& paths, bool tellLater)
{
    if (Busy())
        return false;
    // A folder gives the files inside it and a playlist its entries, each in its place among the rest.
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<std::size_t>(paths.size()));
    std::vector<std::string> missing;
    QStringList refused;
    bool cancelled = false;
    auto expand = [&](const ProgressReport& report) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString& path = paths[i];
            if (!report(static_cast<std::size_t>(i), static_cast<std::size_t>(paths.size()), path.toStdString())) {
                cancelled = true;
                return;
            }
            if (QFileInfo(path).isDir()) {
                AppendFolder(path, bytes);
            } else if (IsPlaylistName(path.toStdString())) {
                PlaylistEntries playlist = ReadPlaylist(path.toStdString());
                if (!playlist.Refusal.empty())
                    refused.append(tr("プレイリスト「%1」: %2").arg(path, QString::fromStdString(playlist.Refusal)));
                bytes.insert(bytes.end(), std::make_move_iterator(playlist.Paths.begin()),
                             std::make_move_iterator(playlist.Paths.end()));
                missing.insert(missing.end(), std::make_move_iterator(playlist.Missing.begin()),
                               std::make_move_iterator(playlist.Missing.end()));
                for (const std::string& note : PlaylistNotes(playlist))
                    refused.append(QString::fromStdString(note));
            } else {
                bytes.push_back(path.toStdString());
            }
        }
        cancelled = !report(static_cast<std::size_t>(paths.size()), static_cast<std::size_t>(paths.size()), {});
    };
    // A long playlist, whose entries are each looked up on disk, is read off the GUI thread, with
    // the progress dialog once it takes a while; the window keeps painting. Cancel adds nothing.
    if (std::any_of(paths.begin(), paths.end(), [](const QString& p) { return IsPlaylistName(p.toStdString()); })) {
        ProgressTexts texts;
        texts.ObjectName = QStringLiteral("PlaylistProgressDlg");
        texts.Title = tr("ファイルの追加");
        texts.Count = [](std::size_t, std::size_t) { return tr("プレイリストを読んでいます…"); };
        WorkerRunning = true;
        RunWithProgress(this, texts, ProgressDelayMs, [&](const ProgressReport& report) {
            // A count of the paths given says little while one playlist holds them all.
            expand([&](std::size_t, std::size_t, const std::string& current) { return report(0, 0, current); });
        });
        WorkerRunning = false;
    } else {
        expand([](std::size_t, std::size_t, const std::string&) { return true; });
    }
    if (cancelled)
        return false;
    if (!bytes.empty()) {
        ResolveListPaths(bytes);
        Doc.Add(bytes);
        DrawList();
        QScrollBar* bar = ListScrollBox->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    if (!refused.isEmpty() || !missing.empty()) {
        auto tell = [this, text = PlaylistProblemText(refused, missing)] {
            Shell.MessageBox(this, text, tr("ファイルの追加"), MB_OK | MB_ICONWARNING);
        };
        if (tellLater)
            QTimer::singleShot(0, this, tell);
        else
            tell();
    }
    return !bytes.empty();
}

QString TMainWnd::PlaylistProblemText(const QStringList& refused, const std::vector<std::string>& missing) const
{
    QStringList parts;
    if (!refused.isEmpty())
        parts.append(refused.join(QLatin1Char('\n')));
    if (!missing.empty()) {
        // A few names tell which files they are; a long list would only make the box too tall.
        constexpr std::size_t Named = 5;
        const int count = static_cast<int>(missing.size());
        QString text = tr("プレイリストにある %n 個のファイルが見つからないため、リストに加えませんでした。", nullptr, count);
        for (std::size_t i = 0; i < std::min(Named, missing.size()); ++i)
            text += QStringLiteral("\n    ") + QString::fromStdString(missing[i]);
        if (missing.size() > Named)
            text += QStringLiteral("\n    ") + tr("ほか %n 個", nullptr, count - static_cast<int>(Named));
        parts.append(text);
    }
    return parts.join(QStringLiteral("\n\n"));
}

void TMainWnd::MmiEditDelClick()
{
    if (Busy() || Doc.SelCount == 0)
        return;
    const QString text =
        tr("選択された %n個のファイルをリストから削除します。\nよろしいですか？", nullptr, static_cast<int>(Doc.SelCount));
    if (Shell.MessageBox(this, text, tr("削除"), MB_YESNO) != IDYES)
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
    if (Busy())
        return;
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
    if (Busy())
        return;
    Doc.SelectAll();
    DrawList();
}

void TMainWnd::MmiEditSetCateClick()
{
    if (Busy() || Doc.SelCount == 0)
        return;
    TSetCateDlg dlg(this, Shell);
    dlg.SetCategory(QString::fromLatin1(DefaultCategory));  // never the choice of last time
    if (dlg.exec() != QDialog::Accepted)
        return;
    Doc.SetCategory(dlg.Category().toStdString());
    DrawList();
}

void TMainWnd::SortDone()
{
    // The rows under the frame moved away: the frame goes to the first of the rows sorted.
    const std::vector<std::size_t> places = Doc.SortPlaces();
    if (CurRow >= 0 && !places.empty())
        CurRow = static_cast<std::int32_t>(places.front());
    DrawList();
}

void TMainWnd::MmiEditSortNameClick()
{
    if (Busy())
        return;
    std::vector<std::string> names;
    names.reserve(Doc.DataList.size());
    for (const EntryView e : Doc.DataList)
        names.emplace_back(e.Name);
    const std::vector<QCollatorSortKey> keys = NaturalSortKeys(names);
    if (Doc.Sort([&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; }))
        SortDone();
}

void TMainWnd::MmiEditSortFolderClick()
{
    if (Busy())
        return;
    std::vector<std::string> names;
    std::vector<std::string> folders;
    for (const EntryView e : Doc.DataList) {
        names.emplace_back(e.Name);
        folders.emplace_back(e.Path);
    }
    const std::vector<QCollatorSortKey> nameKeys = NaturalSortKeys(names);
    const std::vector<QCollatorSortKey> folderKeys = NaturalSortKeys(folders);
    if (Doc.Sort([&](std::size_t a, std::size_t b) {
            const int byFolder = folderKeys[a].compare(folderKeys[b]);
            return byFolder != 0 ? byFolder < 0 : nameKeys[a].compare(nameKeys[b]) < 0;
        }))
        SortDone();
}

void TMainWnd::MmiEditSortReverseClick()
{
    if (!Busy() && Doc.Reverse())
        SortDone();
}

void TMainWnd::SortByFiles(FileOrder order)
{
    if (Busy())
        return;
    // The reader works on its own copy of the entries it sorts, so that nothing it reads can change
    // under it; the window only repaints while it works.
    const std::vector<std::size_t> places = Doc.SortPlaces();
    EntryList entries;
    entries.reserve(places.size());
    for (std::size_t place : places)
        entries.push_back(Doc.DataList[place]);
    std::vector<std::size_t> all(entries.size());
    std::iota(all.begin(), all.end(), std::size_t(0));

    std::optional<std::vector<std::size_t>> sorted;
    ProgressTexts texts;
    texts.ObjectName = QStringLiteral("SortProgressDlg");
    texts.Title = tr("並べ替え");
    texts.Count = [](std::size_t done, std::size_t total) {
        return tr("%1 / %n 件のファイルを調べました", nullptr, static_cast<int>(total)).arg(done);
    };
    WorkerRunning = true;
    RunWithProgress(this, texts, ProgressDelayMs, [&](const ProgressReport& report) {
        sorted = OrderByMedia(entries, all, order, [&](std::size_t done, std::size_t total) {
            // The name of the file just read, as the files are read in the order given.
            const std::size_t at = std::min(done, entries.size());
            const std::string name = at == 0 ? std::string() : entries[at - 1].FullPath();
            if (!ReadFileHook)
                return report(done, total, name);
            // Shown before a test's hook holds the reader, and asked again after it.
            report(done, total, name);
            ReadFileHook(done);
            return report(done, total, name);
        });
    });
    WorkerRunning = false;
    if (!sorted)
        return;  // cancelled: the list stays as it was

    std::vector<std::size_t> newOrder;
    newOrder.reserve(sorted->size());
    for (std::size_t k : *sorted)
        newOrder.push_back(places[k]);
    if (Doc.Reorder(newOrder))
        SortDone();
}

void TMainWnd::NameImgMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int y)
{
    if (Busy())
        return;  // the selection too is the run's until it is over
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
    // A drag from here selects the rows it passes over, added to what the press left.
    DragRow = left ? row : -1;
    if (DragRow >= 0)
        DragBase = Doc.SelList;
    DragY = y;
    DrawList();
}

void TMainWnd::NameImgMouseMove(int y)
{
    if (!Dragging)
        return;
    DragY = y;
    const int height = ListScrollBox->viewport()->height();
    const std::int64_t now = platform::Clock();
    const ScrollStep step = AutoScrollStep(y, height, TopRow, Doc.DataList.size(), PageRows(), now, ScrollUpTime,
                                           ScrollDownTime);
    if (step.Direction != ScrollDirection::None) {
        ListScrollBox->verticalScrollBar()->setValue(step.Top);
        (step.Direction == ScrollDirection::Up ? ScrollUpTime : ScrollDownTime) = now;
    }
    // Held still out there, the pointer sends no more moves: the timer goes on scrolling.
    if (AutoScrollRows(y, height, LineHeight, PageRows()) > 0) {
        if (!AutoScrollTimer->isActive())
            AutoScrollTimer->start();
    } else {
        AutoScrollTimer->stop();
    }
    DragSelect();
}

void TMainWnd::NameImgMouseUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    Dragging = false;
    AutoScrollTimer->stop();
    DragBase.clear();
    DragBase.shrink_to_fit();
    DragRow = -1;
}

void TMainWnd::AutoScrollTick()
{
    const int rows = AutoScrollRows(DragY, ListScrollBox->viewport()->height(), LineHeight, PageRows());
    if (!Dragging || rows == 0) {
        AutoScrollTimer->stop();
        return;
    }
    QScrollBar* bar = ListScrollBox->verticalScrollBar();
    bar->setValue(bar->value() + (DragY < 0 ? -rows : rows));
    DragSelect();
}

void TMainWnd::DragSelect()
{
    const auto n = static_cast<std::int32_t>(Doc.DataList.size());
    if (DragRow < 0 || DragRow >= n || DragBase.size() != Doc.SelList.size() || LineHeight <= 0)
        return;
    // Beyond an edge, the row at that edge.
    const int y = std::clamp(DragY, 0, std::max(0, PageRows() * LineHeight - 1));
    const std::int32_t row = std::min(n - 1, TopRow + y / LineHeight);
    if (row == CurRow && Doc.SelList[static_cast<std::size_t>(row)])
        return;  // nothing new under the pointer
    DragRange(Doc.Ref(), DragBase, DragRow, row);
    CurRow = row;
    DrawList();
}

bool TMainWnd::ListKeyPress(QKeyEvent* event)
{
    // Delete and Ctrl+A are the menu items' shortcuts, for the whole window. Alt belongs to the menus.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (Busy())
        return true;  // taken, so that nothing else acts on it, and nothing moves or selects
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
    const EntryView d = Doc.DataList[r];
    QString tip = QStringLiteral("<p style='white-space:pre'>") + QString::fromUtf8(d.Name).toHtmlEscaped();
    if (!d.Path.empty())
        tip += QStringLiteral("<br>") + QString::fromUtf8(d.Path).toHtmlEscaped();
    tip += QStringLiteral("</p>");
    QToolTip::showText(event->globalPos(), tip, column,
                       QRect(0, (row - TopRow) * LineHeight, column->width(), LineHeight));
}

void TMainWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (Busy() || !HasLocalFiles(event->mimeData()) || !TakeAsCopy(event))
        event->ignore();
}

void TMainWnd::dropEvent(QDropEvent* event)
{
    const QStringList paths = Busy() ? QStringList() : DroppedPaths(event->mimeData());
    if (paths.isEmpty() || !TakeAsCopy(event)) {
        event->ignore();
        return;
    }
    // A drop that added nothing (an empty folder) is not taken.
    // The message about a playlist waits until the drop is over: the program the files were dragged
    // from would wait for the box to close otherwise.
    if (!AppendPaths(paths, true))
        event->ignore();
}

}  // namespace sortena
