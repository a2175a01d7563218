// The main window: a front end on one ListDocument (src/core), which holds the program's state: the
// file list with its selection flags, the naming format, the overwrite guard, the output folder,
// the edited mark and the current list file. Its handlers are thin: they ask the user through the
// Desktop seam, make one call on the document, and repaint the list with DrawList. The handlers
// are spread over Unit1*.cpp by command family: the list (Edit), list files (File), the copy run
// (Run), the preview (Preview) and help (Help).
#pragma once

#include "app/Desktop.h"
#include "core/ListDocument.h"
#include "core/MediaOrder.h"
#include "core/Settings.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QUrl;
class QCheckBox;
class QFrame;
class QHelpEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QAbstractScrollArea;
class QToolBar;
class QTimer;
class QToolButton;

namespace sortena {

class ListBox;
class ListColumn;
struct CopyRun;
struct ListRef;
struct TMainWndProbe;  // the tests' view of the private state

class TMainWnd : public QMainWindow {
    Q_OBJECT
public:
    // The window's designed sizes are outer sizes, a Windows frame included; Qt's geometry has no
    // frame. The window takes the outer size less a nominal frame of 4 pixels on each side and a
    // 23-pixel caption.
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 31;
    static constexpr int BorderWidth = 5;

    TMainWnd(QWidget* owner, Desktop& desktop);
    ~TMainWnd() override;

    // The window's outer width in the sense above.
    int OuterWidth() const { return width() + FrameWidth; }

    // The list, its format and file: what the window shows and edits.
    ListDocument& Document() { return Doc; }
    const ListDocument& Document() const { return Doc; }

    // Opens the list file as the Open command does after its dialog, with its refusals: a list
    // given on the command line, or by the file manager.
    void OpenList(const QString& path);

    // The list's current row, where its keys act and the focus frame is drawn; -1 for none.
    std::int32_t CurrentRow() const { return CurRow; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Why the device chosen cannot be used, and where the window lets the user choose another.
    static QString DeviceProblemText(const std::string& problem);
    friend struct TMainWndProbe;

    // --- state
    ListDocument Doc;
    std::int32_t BaseWidth;
    std::int32_t BaseHeight;
    std::int32_t LineHeight;
    bool Dragging;
    // Clock readings at the last auto-scroll step upwards and downwards.
    std::int64_t ScrollUpTime = 0;
    std::int64_t ScrollDownTime = 0;
    // While the button is held beyond the list's edge, the list goes on scrolling on this timer.
    QTimer* AutoScrollTimer = nullptr;
    int DragY = 0;                  // where the pointer was last, in the view's pixels
    std::vector<bool> DragBase;     // the selection the press left, which a drag adds its rows to
    std::int32_t DragRow = -1;      // the pressed row, where the dragged range starts
    std::int32_t CurRow = -1;
    bool ListFocused = false;  // the list has the keyboard focus
    std::int32_t TopRow = 0;   // the first row in view: the vertical scroll bar's value
    // The column split the user dragged, kept in the settings file: the category column's width
    // (0 for the designed one) and the name column's share of the rest, in thousandths.
    int CateWidth = 0;
    int NameShare = 450;
    int ColumnDrag = -1;  // while a header border is dragged: 0 the category's, 1 the name's
    int ColumnGrab = 0;   // how far right of the pointer the dragged border is
    // Where the window was when the program last closed; read before the window is sized.
    WindowPlacement Placement;

    Desktop& Shell;
    std::string SettingsFileName;
    // The program's options from the settings file; PerCategory is also the document format's.
    ProgramOptions Options;

    // --- window (Unit1.cpp)
    void InitWindow();
    void BuildMenus();
    void BuildToolBar();
    void BuildListArea();
    void BuildCtrlPanel();
    void FormCreate();
    void FormConstrainedResize();
    void FormResize();
    void LayoutClient();
    void ReadSettings();
    void WriteSettings();
    // Repaints the list and enables the list commands. The document marks itself edited.
    void DrawList();
    // The title (the list's name, the edited mark) and Undo and Redo as the document stands.
    void ShowEditState();
    // Fits the scroll bars to the list and the view, and the columns to the rows in view.
    void AdjustListArea();
    void PlaceColumns();
    // A header's mouse events: a press near its right border drags that border.
    bool HeaderMouseEvent(QWidget* header, QEvent* event);
    // The window's first size: the one it closed with, on a screen still there; else large enough
    // for its columns on the screen it opens on.
    void PlaceWindow();
    // The vertical scroll bar moved: the columns paint from its row.
    void ListScrolled(int top);
    // Scrolls the list as little as shows rows first to last, or first at the top when they do not fit.
    void ShowRows(std::int32_t first, std::int32_t last);
    // The number of whole rows the list shows at once, at least one.
    int PageRows() const;
    // Puts the text into the output directory field, and so into the document, as no edit.
    void SetOutDirText(const std::string& text);
    bool SettingOutDir = false;

    // --- editing the list (Unit1Edit.cpp)
    void InitEditDialogs();  // sets up ItemOpenDlg
    // Takes back the last list command, or does again the last one taken back.
    void MmiEditUndoClick();
    void MmiEditRedoClick();
    void MmiEditAddClick();
    void MmiEditDelClick();
    void MmiEditUpClick();
    void MmiEditDownClick();
    void MmiEditTopClick();
    void MmiEditBottomClick();
    void MmiEditSelectClick();
    void MmiEditSetCateClick();
    // Sorting: by name in natural order, by folder then name, or reversed; the selected rows, or
    // all when none is selected.
    void MmiEditSortNameClick();
    void MmiEditSortFolderClick();
    void MmiEditSortReverseClick();
    // By what the files say of themselves: read on a worker thread, with the progress dialog once
    // it lasts longer than ProgressDelayMs; a cancel changes nothing.
    void MmiEditSortTrackClick() { SortByFiles(FileOrder::Track); }
    void MmiEditSortTakenClick() { SortByFiles(FileOrder::Taken); }
    void MmiEditSortModifiedClick() { SortByFiles(FileOrder::Modified); }
    void SortByFiles(FileOrder order);
    // After a sort: the keyboard's row goes to the first place sorted, and the list repaints.
    void SortDone();
    // For tests: called on the reading thread after each file read, with how many are done.
    std::function<void(std::size_t)> ReadFileHook;
    // True while a sort reads the files or an undo removes copies, on a worker thread.
    bool WorkerRunning = false;
    void NameImgMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int y);
    void NameImgMouseMove(int y);
    void NameImgMouseUp(Qt::MouseButton button);
    // A tick of AutoScrollTimer: scrolls as far as the pointer is out and selects up to the row at
    // the edge.
    void AutoScrollTick();
    // Selects the rows from the pressed one to the one under the pointer (the nearest in view).
    void DragSelect();
    // Appends files in the order given: a folder as the files directly inside it, a playlist as its
    // entries. Playlists that cannot be read and entries not found are told in one message. True
    // when anything was added. tellLater: the message waits for the event loop (in a drop).
    bool AppendPaths(const QStringList& paths, bool tellLater = false);
    QString PlaylistProblemText(const QStringList& refused, const std::vector<std::string>& missing) const;
    // Keys pressed while the list has the focus; true when the key was used.
    bool ListKeyPress(QKeyEvent* event);
    // Runs one of the document's moves; the current row and the anchor stay on their entries, and
    // the view shows the moved rows.
    void MoveSelected(bool (ListDocument::*move)());
    // The whole name and folder of a row whose text its column cuts.
    void ListToolTip(ListColumn* column, QHelpEvent* event);

    // --- list files (Unit1File.cpp)
    void InitFileDialogs();  // sets up FileOpenDlg and SaveDialog
    void MmiFileNewClick();
    void MmiFileOpenClick();
    // Save and Save As: true when the list was written; false when cancelled or failed.
    bool MmiFileSaveClick();
    bool MmiFileSaveAsClick();
    void MmiFileExitClick();
    // Asks whether to save an edited list; true when the command may go on.
    bool SavePrompt();
    // The recent files: one opened or saved goes first; the menu shows the list.
    void NoteRecentFile(const std::string& path);
    void BuildRecentMenu();
    void MmiFileRecentClick(const std::string& path);
    void MmiFileRecentClearClick();
    std::vector<std::string> RecentFiles;

    // --- the copy run (Unit1Run.cpp)
    void MmiEditSetFmtClick();
    void MmiEditOutDirClick();
    void MmiRunNumberClick();
    void MmiRunNumSelectClick();
    // Brings the output folder up to date with the whole list, after asking (UpdateConfirmText).
    void MmiRunUpdateClick();
    void ExecNumberCopy(bool selectedOnly, bool update = false);
    // Takes back the last run that the journals know of, after asking.
    void MmiRunUndoClick();
    // The question before a run, from its plan: where, how many, what becomes of the files already
    // there, how many numbers break the name order. When nothing would be copied, says so instead.
    // True when the run may go on.
    bool ConfirmRun(const CopyPlan& plan);
    // The status line after a run: how many were copied where, or why nothing was.
    QString TellRun(const CopyRun& run);
    // A run shows its progress dialog when it lasts longer than this.
    int ProgressDelayMs = 500;
    // For tests: called on the copying thread before each entry, with its position in the run.
    std::function<void(std::size_t)> RunEntryHook;
    // The journal of this window's last run: the run its undo offers first.
    std::string LastRunJournal;
    // True while a copy run is going: the window must not close under it.
    bool CopyRunning = false;
    // While a run or other worker holds the list, nothing may change it: a run's plan reads the
    // document's entries in place, from another thread, until the run is over. Every command that
    // edits, adds to, opens, empties or closes the list asks this first and does nothing when true.
    bool Busy() const { return CopyRunning || WorkerRunning; }

    // --- the preview of a run (Unit1Preview.cpp)
    void MmiRunPreviewClick();

    // --- help (Unit1Help.cpp)
    void MmiHelpReadMeClick();
    void MmiHelpInfoClick();
    void MmiHelpAboutClick();
    // Opens a page or folder on the desktop; when nothing opens it, says so in the status line and
    // in a message under the caption.
    bool OpenPage(const QUrl& url, const QString& caption);
    // A line in the status bar that says what the last command did.
    void Tell(const QString& text);

    // --- components
    QList<QIcon> ImageList;  // five pictures: new list, open, save, add file, delete file

    QMenu* MmiFile;
    QAction* MmiFileNew;
    QAction* MmiFileSep1;
    QAction* MmiFileOpen;
    QAction* MmiFileSaveAs;
    QAction* MmiFileSave;
    QMenu* MmiFileRecent;
    QAction* MmiFileSep2;
    QAction* MmiFileExit;
    QMenu* MmiEdit;
    QAction* MmiEditUndo;
    QAction* MmiEditRedo;
    QAction* MmiEditSep0;
    QAction* MmiEditAdd;
    QAction* MmiEditDel;
    QAction* MmiEditSep1;
    QAction* MmiEditUp;
    QAction* MmiEditDown;
    QAction* MmiEditTop;
    QAction* MmiEditBottom;
    QMenu* MmiEditSort;
    QAction* MmiEditSortName;
    QAction* MmiEditSortFolder;
    QAction* MmiEditSortReverse;
    QAction* MmiEditSortSep1;
    QAction* MmiEditSortTrack;
    QAction* MmiEditSortTaken;
    QAction* MmiEditSortModified;
    QAction* MmiEditSep2;
    QAction* MmiEditSelect;
    QAction* MmiEditSep3;
    QAction* MmiEditSetCate;
    QAction* MmiEditSep4;
    QAction* MmiEditSetFmt;
    QAction* MmiEditOutDir;
    QMenu* MmiRun;
    QAction* MmiRunNumber;
    QAction* MmiRunNumSelect;
    QAction* MmiRunPreview;
    QAction* MmiRunUpdate;
    QAction* MmiRunSep1;
    QAction* MmiRunUndo;
    QMenu* MmiHelp;
    QAction* MmiHelpReadMe;
    QAction* MmiHelpInfo;
    QAction* MmiHelpSep1;
    QAction* MmiHelpAbout;

    QWidget* Client;  // the form's client area, inside which the parts are laid out
    QToolBar* MainToolBar;
    QToolButton* MtlFileNew;
    QToolButton* MtlFileOpen;
    QToolButton* MtlFileSave;
    QWidget* ToolButton1;
    QToolButton* MtlEditAdd;
    QToolButton* MtlEditDel;

    QFrame* ListPanel;
    QWidget* SortBtnPanel;
    QPushButton* CateSortBtn;
    QPushButton* NameSortBtn;
    QPushButton* DirSortBtn;
    // Scrolls by rows: its vertical bar's value is the first row in view, its range the rows that
    // do not fit. Its horizontal bar shifts the content, which is wider than the view.
    // Null until BuildListArea makes it: the event filter sees the client's events before then.
    ListBox* ListScrollBox = nullptr;
    QWidget* ListContent;  // holds the three columns inside the scroll box, as tall as the view
    ListColumn* CateImg;
    ListColumn* NameImg;
    ListColumn* PathImg;

    QWidget* CtrlPanel;
    QPushButton* ItemSetCate;
    QPushButton* ItemUp;
    QPushButton* ItemDown;
    QPushButton* ItemTop;
    QPushButton* ItemBottom;
    QCheckBox* OpenCheck;
    QCheckBox* VerifyCheck;  // each copy read back from the medium after the run
    QLineEdit* OutDir;
    QPushButton* SetOutDir;
    QPushButton* ItemRunNumber;
    QPushButton* Exit;
    QLabel* Label1;
    QLabel* StatusLine;  // in the status bar: what the last command did

    FileDialog ItemOpenDlg;
    FileDialog FileOpenDlg;
    FileDialog SaveDialog;
};

}  // namespace sortena
