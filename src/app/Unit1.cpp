/*
 * Builds the main window from hand-placed widgets and keeps it in step with the list document that
 * it shows and edits. The constructor makes the parts in dependency order, reads the settings,
 * measures a row and then places the window; the destructor writes the settings back. Menu items,
 * toolbar buttons and panel buttons lead to the same Click handlers, so a command behaves alike
 * wherever it is given. There is no layout manager: a resize of Client arrives in eventFilter,
 * which places the children and then redraws. Scrolling counts in rows, and TopRow, CurRow and
 * LineHeight are shared by the scroll bar code, the key handling and the columns.
 */
#include "app/Unit1.h"

#include "app/AppSetup.h"
#include "app/Icons.h"
#include "app/ListBox.h"
#include "app/ListColumn.h"
#include "core/ListOps.h"
#include "core/Settings.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sortena {

namespace {

// The tool bar and the bottom panel keep fixed heights; LayoutClient gives the list whatever
// height is left between them.
constexpr int ToolBarHeight = 22;
constexpr int CtrlPanelHeight = 138;
constexpr int HeaderHeight = 17;
// ReadSettings and WriteSettings both use this section name, so changing it loses the values
// already stored under it.
constexpr const char* IniSection = "OUT";
constexpr int MinColumn = 24;  // a dragged column keeps room for a few characters
constexpr int BorderGrip = 4;  // how near a header's right border a press drags it

QAction* AddItem(QMenu* menu, const char* objectName, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}

QAction* AddSeparator(QMenu* menu, const char* objectName)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}

// The parent owns the button, so callers keep the pointer without deleting it. The geometry is in
// the parent's coordinates.
QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& caption, QRect geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setGeometry(geometry);
    // Without autoDefault a focused button lets Enter pass up to TMainWnd::keyPressEvent, which
    // does the click itself.
    b->setAutoDefault(false);
    return b;
}

// The designed sizes were measured for the Windows faces; the Japanese faces here run wider and
// taller. A caption that would be cut gets the room it needs, keeping its left and bottom edges.
void FitCaption(QWidget* w, QRect design)
{
    const QSize hint = w->sizeHint();
    const int width = std::max(design.width(), hint.width());
    const int height = std::max(design.height(), hint.height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For the design (0, 44,
    // 93, 12) and a hint 16 high, bottom() is 55, so the top becomes 40 and the lower edge stays
    // at 56.
    w->setGeometry(design.left(), design.bottom() + 1 - height, width, height);
}

// A caption wider than its small button (an English one) gets the room it needs, growing to the
// right; one that fits keeps the designed width.
void WidenForCaption(QPushButton* b)
{
    const int text = b->fontMetrics().horizontalAdvance(b->text());
    // A caption of 40 pixels on a button 33 wide makes it 48 wide; a caption of 33 or less leaves
    // it alone.
    if (text > b->width())
        b->resize(text + 8, b->height());
}

}  // namespace

// The order of the steps matters. The icons come before the menus and the toolbar that use them,
// Client before the areas built inside it, and the widgets before InitWindow, which puts the
// stored settings into them.
TMainWnd::TMainWnd(QWidget* owner, Desktop& desktop)
    : QMainWindow(owner),
      BaseWidth(531),
      BaseHeight(400),
      LineHeight(0),
      Dragging(false),
      Shell(desktop)
{
    setObjectName(QStringLiteral("MainWnd"));
    setWindowTitle(tr("ソルテナ"));
    setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    // Must be set before InitWindow, since ReadSettings opens the file by this name; WriteSettings
    // opens it again at exit.
    SettingsFileName = SettingsFilePath(Shell.ExeName().toStdString());

    ImageList = MakeImageList();
    BuildMenus();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    // A label of its own, not a passing message: a menu's hints, shown over it, do not wipe it out.
    StatusLine = new QLabel(statusBar());
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    statusBar()->addWidget(StatusLine, 1);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->setAutoFillBackground(true);
    // The resize events of Client are what drive LayoutClient; without this filter the children
    // would keep the geometry they were built with.
    Client->installEventFilter(this);
    setCentralWidget(Client);
    BuildToolBar();
    BuildListArea();
    BuildCtrlPanel();

    AutoScrollTimer = new QTimer(this);
    AutoScrollTimer->setObjectName(QStringLiteral("AutoScrollTimer"));
    AutoScrollTimer->setInterval(40);
    connect(AutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    InitEditDialogs();
    InitFileDialogs();
    setAcceptDrops(true);
    InitWindow();
    // Measured on a column because that is where the rows are painted, so NameImg must exist
    // first. Until this line LineHeight is 0, and PageRows answers 1 instead of dividing by it.
    LineHeight = QFontMetrics(NameImg->font()).height();

    // Runs after InitWindow because PlaceWindow uses the Placement that ReadSettings has filled
    // in.
    FormCreate();
    Exit->setFocus();
}

TMainWnd::~TMainWnd()
{
    // The child widgets still exist in the destructor's body; Qt deletes them later, in the base
    // classes. WriteSettings can therefore still read the check boxes and the window's geometry
    // here.
    WriteSettings();
}

// The actions are kept in members because AdjustListArea and ShowEditState enable and disable them
// as the list, the selection and the undo history change.
void TMainWnd::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    MmiFile = bar->addMenu(tr("ファイル(&F)"));
    MmiFile->setObjectName(QStringLiteral("MmiFile"));
    MmiFileNew = AddItem(MmiFile, "MmiFileNew", tr("新規作成 (&N)"));
    MmiFileNew->setIcon(ImageList[ImageNew]);
    MmiFileSep1 = AddSeparator(MmiFile, "MmiFileSep1");
    MmiFileOpen = AddItem(MmiFile, "MmiFileOpen", tr("ファイルを開く (&O) ..."));
    MmiFileOpen->setIcon(ImageList[ImageOpen]);
    MmiFileSaveAs = AddItem(MmiFile, "MmiFileSaveAs", tr("名前を付けて保存 (&N) ..."));
    MmiFileSaveAs->setIcon(ImageList[ImageSave]);
    MmiFileSave = AddItem(MmiFile, "MmiFileSave", tr("上書き保存 (&S)"));
    MmiFileSave->setIcon(ImageList[ImageSave]);
    MmiFileRecent = MmiFile->addMenu(tr("最近使ったファイル (&R)"));
    MmiFileRecent->setObjectName(QStringLiteral("MmiFileRecent"));
    MmiFileSep2 = AddSeparator(MmiFile, "MmiFileSep2");
    MmiFileExit = AddItem(MmiFile, "MmiFileExit", tr("終了 (&X)"));

    MmiEdit = bar->addMenu(tr("編集(&E)"));
    MmiEdit->setObjectName(QStringLiteral("MmiEdit"));
    MmiEditUndo = AddItem(MmiEdit, "MmiEditUndo", tr("元に戻す (&Z)"));
    MmiEditRedo = AddItem(MmiEdit, "MmiEditRedo", tr("やり直し (&Y)"));
    MmiEditSep0 = AddSeparator(MmiEdit, "MmiEditSep0");
    MmiEditAdd = AddItem(MmiEdit, "MmiEditAdd", tr("ファイルの追加 (&A)"));
    MmiEditAdd->setIcon(ImageList[ImageAdd]);
    MmiEditDel = AddItem(MmiEdit, "MmiEditDel", tr("ファイルの削除 (&D)"));
    MmiEditDel->setIcon(ImageList[ImageDelete]);
    MmiEditSep1 = AddSeparator(MmiEdit, "MmiEditSep1");
    MmiEditUp = AddItem(MmiEdit, "MmiEditUp", tr("１つ上へ (&U)"));
    MmiEditDown = AddItem(MmiEdit, "MmiEditDown", tr("１つ下へ (&D)"));
    MmiEditTop = AddItem(MmiEdit, "MmiEditTop", tr("先頭へ (&T)"));
    MmiEditBottom = AddItem(MmiEdit, "MmiEditBottom", tr("終端へ (&E)"));
    MmiEditSort = MmiEdit->addMenu(tr("並べ替え (&O)"));
    MmiEditSort->setObjectName(QStringLiteral("MmiEditSort"));
    MmiEditSortName = AddItem(MmiEditSort, "MmiEditSortName", tr("名前順 (&N)"));
    MmiEditSortFolder = AddItem(MmiEditSort, "MmiEditSortFolder", tr("フォルダ順 (&F)"));
    MmiEditSortReverse = AddItem(MmiEditSort, "MmiEditSortReverse", tr("逆順 (&R)"));
    MmiEditSortSep1 = AddSeparator(MmiEditSort, "MmiEditSortSep1");
    MmiEditSortTrack = AddItem(MmiEditSort, "MmiEditSortTrack", tr("トラック番号順 (&T)"));
    MmiEditSortTaken = AddItem(MmiEditSort, "MmiEditSortTaken", tr("撮影日時順 (&P)"));
    MmiEditSortModified = AddItem(MmiEditSort, "MmiEditSortModified", tr("更新日時順 (&M)"));
    MmiEditSep2 = AddSeparator(MmiEdit, "MmiEditSep2");
    MmiEditSelect = AddItem(MmiEdit, "MmiEditSelect", tr("すべて選択 (&S)"));
    MmiEditSep3 = AddSeparator(MmiEdit, "MmiEditSep3");
    MmiEditSetCate = AddItem(MmiEdit, "MmiEditSetCate", tr("カテゴリ設定 (&C) ..."));
    MmiEditSep4 = AddSeparator(MmiEdit, "MmiEditSep4");
    MmiEditSetFmt = AddItem(MmiEdit, "MmiEditSetFmt", tr("連番書式設定 (&N) ..."));
    MmiEditOutDir = AddItem(MmiEdit, "MmiEditOutDir", tr("出力先の選択 (&O) ..."));

    MmiRun = bar->addMenu(tr("実行(&R)"));
    MmiRun->setObjectName(QStringLiteral("MmiRun"));
    MmiRunNumber = AddItem(MmiRun, "MmiRunNumber", tr("連番を付加してコピーを実行(&R)"));
    MmiRunNumSelect = AddItem(MmiRun, "MmiRunNumSelect", tr("ソルテナ（選択範囲のみ出力） (&S)"));
    MmiRunPreview = AddItem(MmiRun, "MmiRunPreview", tr("実行結果のプレビュー (&P) ..."));
    MmiRunUpdate = AddItem(MmiRun, "MmiRunUpdate", tr("出力先を更新 (&D) ..."));
    MmiRunSep1 = AddSeparator(MmiRun, "MmiRunSep1");
    MmiRunUndo = AddItem(MmiRun, "MmiRunUndo", tr("直前のコピーを取り消す (&U) ..."));

    MmiHelp = bar->addMenu(tr("ﾍﾙﾌﾟ(&H)"));
    MmiHelp->setObjectName(QStringLiteral("MmiHelp"));
    MmiHelpReadMe = AddItem(MmiHelp, "MmiHelpReadMe", tr("はじめにお読み下さい。(&R)"));
    MmiHelpInfo = AddItem(MmiHelp, "MmiHelpInfo", tr("ﾍﾙﾌﾟの表示(&H)"));
    MmiHelpSep1 = AddSeparator(MmiHelp, "MmiHelpSep1");
    MmiHelpAbout = AddItem(MmiHelp, "MmiHelpAbout", tr("バージョン情報(&V)"));

    // The desktop's usual keys, shown in the menus; the accelerator letters stay as they are.
    MmiFileNew->setShortcut(QKeySequence::New);
    MmiFileOpen->setShortcut(QKeySequence::Open);
    MmiFileSave->setShortcut(QKeySequence::Save);
    MmiFileSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    MmiFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    MmiEditUndo->setShortcut(QKeySequence::Undo);
    // Ctrl+Shift+Z as most programs here take it, and Ctrl+Y as Windows does.
    MmiEditRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // A shortcut of the whole window, yet Delete and Ctrl+A still edit the text while the output
    // folder field has the focus: QLineEdit claims its editing keys before shortcuts are matched.
    MmiEditDel->setShortcut(QKeySequence::Delete);
    MmiEditSelect->setShortcut(QKeySequence::SelectAll);
    MmiHelpInfo->setShortcut(QKeySequence::HelpContents);

    // The lambdas take no argument, which drops the checked flag that triggered carries. The
    // toolbar and the panel buttons connect to these same handlers.
    connect(MmiFileNew, &QAction::triggered, this, [this] { MmiFileNewClick(); });
    connect(MmiFileOpen, &QAction::triggered, this, [this] { MmiFileOpenClick(); });
    connect(MmiFileSaveAs, &QAction::triggered, this, [this] { MmiFileSaveAsClick(); });
    connect(MmiFileSave, &QAction::triggered, this, [this] { MmiFileSaveClick(); });
    connect(MmiFileExit, &QAction::triggered, this, [this] { MmiFileExitClick(); });
    connect(MmiEditUndo, &QAction::triggered, this, [this] { MmiEditUndoClick(); });
    connect(MmiEditRedo, &QAction::triggered, this, [this] { MmiEditRedoClick(); });
    connect(MmiEditAdd, &QAction::triggered, this, [this] { MmiEditAddClick(); });
    connect(MmiEditDel, &QAction::triggered, this, [this] { MmiEditDelClick(); });
    connect(MmiEditUp, &QAction::triggered, this, [this] { MmiEditUpClick(); });
    connect(MmiEditDown, &QAction::triggered, this, [this] { MmiEditDownClick(); });
    connect(MmiEditTop, &QAction::triggered, this, [this] { MmiEditTopClick(); });
    connect(MmiEditBottom, &QAction::triggered, this, [this] { MmiEditBottomClick(); });
    connect(MmiEditSelect, &QAction::triggered, this, [this] { MmiEditSelectClick(); });
    connect(MmiEditSetCate, &QAction::triggered, this, [this] { MmiEditSetCateClick(); });
    connect(MmiEditSortName, &QAction::triggered, this, [this] { MmiEditSortNameClick(); });
    connect(MmiEditSortFolder, &QAction::triggered, this, [this] { MmiEditSortFolderClick(); });
    connect(MmiEditSortReverse, &QAction::triggered, this, [this] { MmiEditSortReverseClick(); });
    connect(MmiEditSortTrack, &QAction::triggered, this, [this] { MmiEditSortTrackClick(); });
    connect(MmiEditSortTaken, &QAction::triggered, this, [this] { MmiEditSortTakenClick(); });
    connect(MmiEditSortModified, &QAction::triggered, this, [this] { MmiEditSortModifiedClick(); });
    connect(MmiEditSetFmt, &QAction::triggered, this, [this] { MmiEditSetFmtClick(); });
    connect(MmiEditOutDir, &QAction::triggered, this, [this] { MmiEditOutDirClick(); });
    connect(MmiRunNumber, &QAction::triggered, this, [this] { MmiRunNumberClick(); });
    connect(MmiRunNumSelect, &QAction::triggered, this, [this] { MmiRunNumSelectClick(); });
    connect(MmiRunPreview, &QAction::triggered, this, [this] { MmiRunPreviewClick(); });
    connect(MmiRunUpdate, &QAction::triggered, this, [this] { MmiRunUpdateClick(); });
    connect(MmiRunUndo, &QAction::triggered, this, [this] { MmiRunUndoClick(); });
    connect(MmiHelpReadMe, &QAction::triggered, this, [this] { MmiHelpReadMeClick(); });
    connect(MmiHelpInfo, &QAction::triggered, this, [this] { MmiHelpInfoClick(); });
    connect(MmiHelpAbout, &QAction::triggered, this, [this] { MmiHelpAboutClick(); });
}

void TMainWnd::BuildToolBar()
{
    MainToolBar = new QToolBar(Client);
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    MainToolBar->setIconSize(QSize(16, 16));
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    // A button with the keyboard's focus shows it: the raised buttons draw no frame of their own.
    MainToolBar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 0px; padding: 0px; }"
                                              "QToolButton:focus { border: 1px solid palette(highlight); border-radius: 2px; }"));
    // Makes one icon button and adds it to the toolbar, so the order of the calls below is the
    // order on screen. The caption is not drawn in the icon-only style, but it remains the
    // button's text.
    auto tool = [this](const char* objectName, int image, const QString& hint, const QString& caption) {
        auto* b = new QToolButton(MainToolBar);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setIcon(ImageList[image]);
        b->setText(caption);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(23, 22);
        MainToolBar->addWidget(b);
        return b;
    };
    MtlFileNew = tool("MtlFileNew", ImageNew, tr("新規作成"), tr("新規作成"));
    MtlFileOpen = tool("MtlFileOpen", ImageOpen, tr("ファイルを開く"), tr("ファイルを開く"));
    MtlFileSave = tool("MtlFileSave", ImageSave, tr("上書き保存"), tr("上書き保存"));
    ToolButton1 = new QWidget(MainToolBar);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    // An empty widget 8 pixels wide serves as the gap between the file buttons and the edit
    // buttons.
    ToolButton1->setFixedSize(8, 22);
    MainToolBar->addWidget(ToolButton1);
    MtlEditAdd = tool("MtlEditAdd", ImageAdd, QString(), tr("ファイル追加"));
    MtlEditDel = tool("MtlEditDel", ImageDelete, QString(), tr("ファイル削除"));

    connect(MtlFileNew, &QToolButton::clicked, this, [this] { MmiFileNewClick(); });
    connect(MtlFileOpen, &QToolButton::clicked, this, [this] { MmiFileOpenClick(); });
    connect(MtlFileSave, &QToolButton::clicked, this, [this] { MmiFileSaveClick(); });
    connect(MtlEditAdd, &QToolButton::clicked, this, [this] { MmiEditAddClick(); });
    connect(MtlEditDel, &QToolButton::clicked, this, [this] { MmiEditDelClick(); });
}

// Builds the headers first, then the scroll box and, inside its viewport, ListContent with the
// three columns. The geometries given here are starting values; FormConstrainedResize and
// PlaceColumns replace them.
void TMainWnd::BuildListArea()
{
    ListPanel = new QFrame(Client);
    ListPanel->setObjectName(QStringLiteral("ListPanel"));
    ListPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    ListPanel->setLineWidth(1);

    SortBtnPanel = new QWidget(ListPanel);
    SortBtnPanel->setObjectName(QStringLiteral("SortBtnPanel"));
    // Inert column headers: no handler is ever connected to them.
    CateSortBtn = MakeButton(SortBtnPanel, "CateSortBtn", tr("カテゴリ"), QRect(0, 0, 49, HeaderHeight));
    // Neighbouring headers overlap by one pixel so that they share a border: the first spans 0 to
    // 48 and the second starts at 48.
    NameSortBtn = MakeButton(SortBtnPanel, "NameSortBtn", tr("ファイル名"), QRect(48, 0, 169, HeaderHeight));
    DirSortBtn = MakeButton(SortBtnPanel, "DirSortBtn", tr("ディレクトリパス"), QRect(216, 0, 297, HeaderHeight));
    // The headers only name their columns: they take no focus, and their borders drag.
    for (QPushButton* header : {CateSortBtn, NameSortBtn, DirSortBtn}) {
        header->setFocusPolicy(Qt::NoFocus);
        // Brings move events while no button is down, which HeaderMouseEvent needs to change the
        // cursor near a border.
        header->setMouseTracking(true);
        header->installEventFilter(this);
    }
    // The style's padding takes room beside the caption, which it would cut otherwise.
    const int cateText = CateSortBtn->fontMetrics().horizontalAdvance(CateSortBtn->text()) + 12;
    CateSortBtn->resize(std::max(CateSortBtn->width(), cateText), CateSortBtn->height());
    // Follows the width just settled and keeps the one-pixel overlap. FormConstrainedResize
    // repeats this whenever the width changes.
    NameSortBtn->move(CateSortBtn->width() - 1, 0);

    // One view description goes to the list box and to the three columns, so that they work from
    // the same rows, selection and scroll position.
    const ListView view{Doc.DataList, Doc.SelList, LineHeight, TopRow, CurRow, ListFocused};
    ListScrollBox = new ListBox(view, ListPanel);
    ListScrollBox->setAccessibleName(tr("ファイルの一覧"));
    ListScrollBox->setObjectName(QStringLiteral("ListScrollBox"));
    ListScrollBox->setFrameShape(QFrame::NoFrame);
    // The bar is hidden but still in use: PlaceColumns sets its range, and its value decides how
    // far ListContent is shifted to the left.
    ListScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListScrollBox->setBackgroundRole(QPalette::Base);
    ListScrollBox->setFont(WindowsFont(QStringLiteral("MS UI Gothic"), 12));
    ListScrollBox->setFocusPolicy(Qt::StrongFocus);
    ListScrollBox->installEventFilter(this);
    ListScrollBox->viewport()->installEventFilter(this);  // its size sets the rows in view
    QScrollBar* rows = ListScrollBox->verticalScrollBar();
    rows->setSingleStep(1);
    // The bar's value is a row number, not a pixel offset; AdjustListArea sets its range to match.
    connect(rows, &QScrollBar::valueChanged, this, [this](int top) { ListScrolled(top); });
    QScrollBar* across = ListScrollBox->horizontalScrollBar();
    across->setSingleStep(20);
    // ListContent is made a few lines further down. The lambda reads the member when it runs, so
    // nothing may change this bar's value before then.
    connect(across, &QScrollBar::valueChanged, this, [this](int x) { ListContent->move(-x, 0); });

    ListContent = new QWidget(ListScrollBox->viewport());
    ListContent->setObjectName(QStringLiteral("ListContent"));
    // No background of its own: the view's is Base already.
    CateImg = new ListColumn(view, ListColumn::Field::Cate, ListContent);
    CateImg->setObjectName(QStringLiteral("CateImg"));
    CateImg->setGeometry(0, 0, 49, 145);
    NameImg = new ListColumn(view, ListColumn::Field::Name, ListContent);
    NameImg->setObjectName(QStringLiteral("NameImg"));
    NameImg->setGeometry(48, 0, 169, 145);
    PathImg = new ListColumn(view, ListColumn::Field::Path, ListContent);
    PathImg->setObjectName(QStringLiteral("PathImg"));
    PathImg->setGeometry(216, 0, 233, 145);

    ListScrollBox->SetColumns({CateImg, NameImg, PathImg}, {CateSortBtn->text(), NameSortBtn->text(), DirSortBtn->text()});
    for (ListColumn* column : {CateImg, NameImg, PathImg}) {
        column->installEventFilter(this);  // for the tooltips
        // The three columns report to the same handlers and pass just the height of the pointer,
        // so the mouse picks a row whichever column it is over.
        connect(column, &ListColumn::MouseDown, this,
                [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int y) { NameImgMouseDown(b, m, y); });
        connect(column, &ListColumn::MouseMove, this, [this](int y) { NameImgMouseMove(y); });
        connect(column, &ListColumn::MouseUp, this, [this](Qt::MouseButton b) { NameImgMouseUp(b); });
    }
}

// Creation order is also Qt's default tab order, so a new control belongs at its place in the
// sequence and not simply at the end.
void TMainWnd::BuildCtrlPanel()
{
    CtrlPanel = new QWidget(Client);
    CtrlPanel->setObjectName(QStringLiteral("CtrlPanel"));
    // Made in tab order.
    ItemSetCate = MakeButton(CtrlPanel, "ItemSetCate", tr("設定"), QRect(0, 0, 49, 25));
    ItemUp = MakeButton(CtrlPanel, "ItemUp", QStringLiteral("↑"), QRect(240, -1, 33, 25));
    ItemDown = MakeButton(CtrlPanel, "ItemDown", QStringLiteral("↓"), QRect(280, -1, 33, 25));
    ItemTop = MakeButton(CtrlPanel, "ItemTop", tr("先頭"), QRect(336, -1, 33, 25));
    ItemBottom = MakeButton(CtrlPanel, "ItemBottom", tr("終端"), QRect(376, -1, 33, 25));
    for (QPushButton* b : {ItemSetCate, ItemTop, ItemBottom})
        WidenForCaption(b);
    OpenCheck = new QCheckBox(tr("コピー実行後にディレクトリを開く"), CtrlPanel);
    OpenCheck->setObjectName(QStringLiteral("OpenCheck"));
    FitCaption(OpenCheck, QRect(136, 40, 233, 17));
    OpenCheck->setChecked(true);
    VerifyCheck = new QCheckBox(tr("コピー後に読み戻して確かめる"), CtrlPanel);
    VerifyCheck->setObjectName(QStringLiteral("VerifyCheck"));
    // Placed from the right edge of OpenCheck, which must therefore have been fitted to its own
    // caption already.
    FitCaption(VerifyCheck, QRect(OpenCheck->geometry().right() + 16, 40, 180, 17));
    VerifyCheck->setToolTip(tr("コピーしたファイルを媒体から読み戻して書き込んだ内容と比べ、媒体上の並び順も確かめます"));
    OutDir = new QLineEdit(CtrlPanel);
    OutDir->setObjectName(QStringLiteral("OutDir"));
    OutDir->setGeometry(0, 57, 433, 23);
    OutDir->setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 15));
    SetOutDir = MakeButton(CtrlPanel, "SetOutDir", tr("参照(&R)"), QRect(432, 55, 75, 25));
    ItemRunNumber = MakeButton(CtrlPanel, "ItemRunNumber", tr("連番を付加してコピーを実行(&R)"),
                               QRect(0, 104, 169, 25));
    ItemRunNumber->setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    // The size hint depends on the font, so the font is set first. The designed 169 pixels remain
    // the least width.
    ItemRunNumber->resize(std::max(169, ItemRunNumber->sizeHint().width()), 25);
    Exit = MakeButton(CtrlPanel, "Exit", tr("終了(&X)"), QRect(432, 103, 75, 25));
    Label1 = new QLabel(tr("出力先ディレクトリ"), CtrlPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    FitCaption(Label1, QRect(0, 44, 93, 12));
    Label1->setBuddy(OutDir);  // names the field for a screen reader

    connect(ItemSetCate, &QPushButton::clicked, this, [this] { MmiEditSetCateClick(); });
    connect(ItemUp, &QPushButton::clicked, this, [this] { MmiEditUpClick(); });
    connect(ItemDown, &QPushButton::clicked, this, [this] { MmiEditDownClick(); });
    connect(ItemTop, &QPushButton::clicked, this, [this] { MmiEditTopClick(); });
    connect(ItemBottom, &QPushButton::clicked, this, [this] { MmiEditBottomClick(); });
    connect(SetOutDir, &QPushButton::clicked, this, [this] { MmiEditOutDirClick(); });
    connect(ItemRunNumber, &QPushButton::clicked, this, [this] { MmiRunNumberClick(); });
    connect(Exit, &QPushButton::clicked, this, [this] { MmiFileExitClick(); });
    // The field is the document's output folder as the user types it. A list with entries or a
    // file of its own keeps its folder, so a change there is an edit that the save prompt asks about.
    connect(OutDir, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::string dir = text.toStdString();
        // Ends the round trip when the document already holds this folder and the field is merely
        // catching up with it, so no edit is recorded for that.
        if (dir == Doc.OutDir)
            return;
        // Typing counts as an edit when there is a list to lose: at least one entry, or a list
        // file already named. With neither, or while SetOutDirText is at work, the folder is just
        // noted.
        if (!SettingOutDir && (!Doc.DataList.empty() || !Doc.ListFileName.empty())) {
            Doc.SetOutDir(dir);
            ShowEditState();
        } else {
            Doc.OutDir = dir;
        }
    });
    // The connection hears later changes alone, so the document is brought level with the field
    // once by hand.
    Doc.OutDir = OutDir->text().toStdString();
}

void TMainWnd::InitWindow()
{
    // The columns paint straight from DataList, so there are no column bitmaps to make.
    AdjustListArea();
    ReadSettings();
}

// Needs the widgets of BuildCtrlPanel and the menus in place, as it writes straight into them. The
// key names, "OutDr" included, must stay the same as in WriteSettings, or the value is not found
// again.
void TMainWnd::ReadSettings()
{
    TIniFile ini(SettingsFileName);
    // Said once, at start: the exit leaves the file alone without another word.
    if (!ini.Problem().empty())
        std::fprintf(stderr, "sortena: %s\n", ini.Problem().c_str());
    // No folder until the user picks one: a run with none says so.
    SetOutDirText(ini.ReadString(IniSection, "OutDr", ""));
    OpenCheck->setChecked(ini.ReadBool(IniSection, "OpenCheck", true));
    RecentFiles = ReadRecentFiles(ini);
    BuildRecentMenu();
    Options = ReadOptions(ini);
    // The option is copied into the document's format here, so the document starts with the stored
    // choice.
    Doc.Format.PerCategory = Options.PerCategory;
    VerifyCheck->setChecked(Options.Verify);
    // Only read here; PlaceWindow applies it later, from FormCreate.
    Placement = ReadWindowPlacement(ini);
}

void TMainWnd::WriteSettings()
{
    // A settings file that cannot be written costs only the remembered folder: nothing to report.
    TIniFile ini(SettingsFileName);
    ini.WriteString(IniSection, "OutDr", Doc.OutDir);
    ini.WriteBool(IniSection, "OpenCheck", OpenCheck->isChecked());
    WriteRecentFiles(ini, RecentFiles);
    // The check box holds the current choice while the window is open, so Options takes it over
    // just before being written.
    Options.Verify = VerifyCheck->isChecked();
    WriteOptions(ini, Options);
    WindowPlacement placement;
    placement.Known = true;
    // A maximized or full-screen window stores the geometry it would return to, so that leaving
    // the maximized state next time does not give a screen-sized window. Otherwise pos() and
    // size() are the pair that move() and resize() set again in PlaceWindow.
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : QRect(pos(), size());
    placement.Left = normal.x();
    placement.Top = normal.y();
    placement.Width = normal.width();
    placement.Height = normal.height();
    placement.Maximized = isMaximized();
    // CateWidth is stored in pixels but NameShare in thousandths of the width right of the first
    // column, so the name column scales with the window and the category column does not.
    placement.CateWidth = CateWidth;
    placement.NameShare = NameShare;
    WriteWindowPlacement(ini, placement);
    ini.UpdateFile();
}

void TMainWnd::SetOutDirText(const std::string& text)
{
    // The program's own setting of the field (the settings file, an opened list) edits nothing.
    SettingOutDir = true;
    // setText emits textChanged before it returns, so the handler in BuildCtrlPanel runs while
    // SettingOutDir is still true. Queuing that connection would make the text look typed by the
    // user.
    OutDir->setText(QString::fromStdString(text));
    SettingOutDir = false;
}

void TMainWnd::FormCreate()
{
    // Gives the window its designed outer size, less the frame. When no placement is stored,
    // PlaceWindow uses this size as the floor for its own.
    resize(BaseWidth - FrameWidth, BaseHeight - FrameHeight);
    PlaceWindow();
}

void TMainWnd::PlaceWindow()
{
    // Taken over whether or not a window position is known. A CateWidth of 0 leaves the first
    // header at the width its caption needs.
    CateWidth = Placement.CateWidth;
    NameShare = Placement.NameShare;
    if (Placement.Known) {
        resize(std::max(Placement.Width, minimumWidth()), std::max(Placement.Height, minimumHeight()));
        // Only onto a screen that is still there: a screen taken away would hide the window.
        const QRect saved(Placement.Left, Placement.Top, width(), height());
        // Judged by the centre of the saved rectangle. If no screen lies there, the size is still
        // restored and the position is left to the window system.
        if (QScreen* on = QGuiApplication::screenAt(saved.center()); on && on->availableGeometry().intersects(saved))
            move(saved.topLeft());
        // Comes after the size and position, which thus become the geometry the window returns to
        // when it is no longer maximized.
        if (Placement.Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // The designed size leaves the folder column a sliver at today's font sizes: on the screen it
    // opens on, the window takes room for its columns, within what that screen has.
    const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize wanted(760, 540);
    QSize size = wanted;
    // Takes at most nine tenths of the free screen area in each direction. On 800 by 600 that is
    // 720 by 540, so the wanted 760 by 540 becomes 720 by 540.
    if (on)
        size = size.boundedTo(on->availableGeometry().size() * 9 / 10);
    // Never smaller than the size FormCreate has just set, even on a small screen.
    resize(size.expandedTo(this->size()));
}

// Handles the dragging of column borders. A return of true tells eventFilter to stop the event
// there, so the button does not react to it; false lets it go on. The cast relies on eventFilter
// passing nothing but mouse press, move and release events.
bool TMainWnd::HeaderMouseEvent(QWidget* header, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Names the border at the header's right edge: 0 after the category column, 1 after the name
    // column. The last column has none to drag and gets -1.
    const int border = header == CateSortBtn ? 0 : header == NameSortBtn ? 1 : -1;
    // With a header 49 wide and a grip of 4, positions from 45 on count as near.
    const bool nearBorder = border >= 0 && mouse->position().x() >= header->width() - BorderGrip;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!nearBorder || mouse->button() != Qt::LeftButton)
            return false;
        ColumnDrag = border;
        // Remembers how far inside the border the press was, so the border does not jump to the
        // pointer. A press at 47 in a header 49 wide keeps 2, which each move adds back.
        ColumnGrab = header->width() - static_cast<int>(mouse->position().x());
        return true;
    case QEvent::MouseMove: {
        // No drag is going on, so the move merely shows by the cursor whether a press here would
        // start one.
        if (ColumnDrag < 0) {
            header->setCursor(nearBorder ? Qt::SplitHCursor : Qt::ArrowCursor);
            return false;
        }
        // Where the border goes, in the header panel's pixels: as far from the pointer as when grabbed.
        const int x = header->mapTo(SortBtnPanel, mouse->position().toPoint()).x() + ColumnGrab;
        const int panel = ListPanel->width();
        if (ColumnDrag == 0) {
            // The upper limit leaves MinColumn for each of the other two columns. The inner max
            // keeps that limit from falling below the lower one in a very narrow panel, which
            // std::clamp does not allow.
            CateWidth = std::clamp(x, MinColumn, std::max(MinColumn, panel - 2 * MinColumn));
        } else {
            // At least 1, because it is a divisor in the next two lines.
            const int rest = std::max(1, panel - CateSortBtn->width());
            // With a panel of 500 and a first column of 49, rest is 451. A border at 248 with the
            // name column starting at 48 gives 200 * 1000 / 451 = 443 thousandths.
            NameShare = std::clamp((x - NameSortBtn->x()) * 1000 / rest, 1, 999);
            // Turns the minimum width into thousandths for both neighbours: with rest at 400, 24
            // pixels are 60, so the share stays between 60 and 940.
            NameShare = std::clamp(NameShare, MinColumn * 1000 / rest, 1000 - MinColumn * 1000 / rest);
        }
        // Moves headers and columns to the new widths. DrawList must follow, because it recomputes
        // the width of the content and the horizontal range from them.
        FormConstrainedResize();
        DrawList();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (ColumnDrag < 0)
            return false;
        // The widths stay in CateWidth and NameShare, from which WriteSettings stores them.
        ColumnDrag = -1;
        return true;
    default: return false;
    }
}

// Places whatever depends on the width, and reads the widths of CtrlPanel and ListPanel to do so.
// LayoutClient must have set those first.
void TMainWnd::FormConstrainedResize()
{
    setMinimumSize(350 - FrameWidth, 300 - FrameHeight);
    // Keeps the arrow buttons in the same place relative to the middle of the window. An outer
    // width of 631 gives 50, so ItemUp goes to 290; one of 351 gives -90 and puts it at 150.
    const int offset = (OuterWidth() - BaseWidth) / 2;  // truncates toward zero
    ItemUp->move(offset + 240, -1);
    ItemDown->move(offset + 280, -1);
    ItemTop->move(offset + 336, -1);
    ItemBottom->move(offset + 376, -1);

    const int w = CtrlPanel->width();
    // The button starts at w - 80, exactly where the field, made w - 80 wide from 0, comes to an
    // end.
    SetOutDir->move(w - 80, SetOutDir->y());
    OutDir->resize(w - 80, OutDir->height());
    Exit->move(w - 80, Exit->y());

    // A CateWidth of 0 means no width was chosen. A chosen one is limited again here, since the
    // window may have become narrower; CateWidth itself keeps the wish, so widening the window
    // brings it back.
    if (CateWidth > 0)
        CateSortBtn->resize(std::clamp(CateWidth, MinColumn, std::max(MinColumn, ListPanel->width() - 2 * MinColumn)),
                            CateSortBtn->height());
    NameSortBtn->move(CateSortBtn->width() - 1, 0);
    const double d = ListPanel->width() - CateSortBtn->width();
    // The name column rounds up and the folder column rounds down, so that together they fill d.
    // For d = 451 and a share of 443 these are 200 and 251.
    NameSortBtn->resize(static_cast<int>(std::ceil(d * NameShare / 1000.0)), NameSortBtn->height());
    DirSortBtn->move(NameSortBtn->x() + NameSortBtn->width(), DirSortBtn->y());
    DirSortBtn->resize(static_cast<int>(std::floor(d * (1000 - NameShare) / 1000.0)), DirSortBtn->height());
    // The columns copy the position and width of their headers but keep their height, which
    // PlaceColumns sets from the number of rows.
    CateImg->resize(CateSortBtn->width(), CateImg->height());
    NameImg->setGeometry(NameSortBtn->x(), 0, NameSortBtn->width(), NameImg->height());
    PathImg->setGeometry(DirSortBtn->x(), 0, DirSortBtn->width(), PathImg->height());
}

// Stacks toolbar, list and control panel from top to bottom inside the border. The panels get
// their sizes before FormConstrainedResize is called, because it measures them.
void TMainWnd::LayoutClient()
{
    const QRect inner = Client->rect().adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
    MainToolBar->setGeometry(inner.left(), inner.top(), inner.width(), ToolBarHeight);
    // An inner height of 340 leaves 340 - 22 - 138 = 180 for the list. A window too low for both
    // fixed parts gives 0 and not a negative height.
    const int listHeight = std::max(0, inner.height() - ToolBarHeight - CtrlPanelHeight);
    ListPanel->setGeometry(inner.left(), inner.top() + ToolBarHeight, inner.width(), listHeight);
    CtrlPanel->setGeometry(inner.left(), inner.top() + ToolBarHeight + listHeight, inner.width(), CtrlPanelHeight);
    const QRect panelInner = ListPanel->contentsRect();
    SortBtnPanel->setGeometry(panelInner.left(), panelInner.top(), panelInner.width(), HeaderHeight);
    ListScrollBox->setGeometry(panelInner.left(), panelInner.top() + HeaderHeight, panelInner.width(),
                               std::max(0, panelInner.height() - HeaderHeight));
    FormConstrainedResize();
}

void TMainWnd::FormResize()
{
    DrawList();
}

// Receives the events of the widgets that had this window installed as their filter. Returning
// true consumes the event; the other branches do their work and let the widget handle the event as
// well.
bool TMainWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Placing comes first, because DrawList derives the page size and the scroll ranges from the
    // new geometry.
    if (watched == Client && event->type() == QEvent::Resize) {
        LayoutClient();
        FormResize();
    } else if (ListScrollBox && watched == ListScrollBox->viewport() && event->type() == QEvent::Resize) {
        // The viewport can change without Client doing so, for instance when the vertical scroll
        // bar appears and takes some of its width.
        DrawList();
    } else if (watched == ListScrollBox && event->type() == QEvent::KeyPress) {
        // Keys that ListKeyPress does not use fall through to the list box.
        if (ListKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (watched == ListScrollBox && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        ListFocused = event->type() == QEvent::FocusIn;
        // The keys need a row to start from: the anchor's, else the first.
        if (ListFocused && CurRow < 0 && !Doc.DataList.empty())
            CurRow = Doc.SelAnchor >= 0 && static_cast<std::size_t>(Doc.SelAnchor) < Doc.DataList.size() ? Doc.SelAnchor : 0;
        // Redraws on losing the focus as well, so that the painting can follow ListFocused both
        // ways.
        DrawList();
    } else if ((watched == CateSortBtn || watched == NameSortBtn || watched == DirSortBtn) &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                event->type() == QEvent::MouseButtonRelease)) {
        if (HeaderMouseEvent(static_cast<QWidget*>(watched), event))
            return true;
    } else if (event->type() == QEvent::ToolTip && (watched == CateImg || watched == NameImg || watched == PathImg)) {
        ListToolTip(static_cast<ListColumn*>(watched), static_cast<QHelpEvent*>(event));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainWnd::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button that has the focus, and nothing else: no button is the default,
    // so Enter in the output folder field never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A tool button or a text field is not a QPushButton, so the cast gives null and nothing
        // is clicked. It does the same when nothing has the focus.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        // Accepted even without a click, so Enter goes no further than this window.
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMainWnd::Tell(const QString& text)
{
    StatusLine->setText(text);
}

void TMainWnd::ShowEditState()
{
    // The list's file by its name, and Qt's mark while it holds edits not saved.
    const QString name = QFileInfo(QString::fromStdString(Doc.ListFileName)).fileName();
    // Qt shows "[*]" as an asterisk while the window is marked modified and as nothing otherwise.
    // The title must hold that placeholder before setWindowModified is called.
    setWindowTitle(name.isEmpty() ? tr("ソルテナ[*]") : tr("%1[*] — ソルテナ").arg(name));
    setWindowModified(Doc.EditFlag);
    MmiEditUndo->setEnabled(Doc.CanUndo());
    MmiEditRedo->setEnabled(Doc.CanRedo());
}

// The full refresh after a change to rows, selection or size. AdjustListArea goes first so that
// TopRow and CurRow fit the list by the time the columns repaint.
void TMainWnd::DrawList()
{
    AdjustListArea();
    ShowEditState();
    ListScrollBox->Changed(Doc.Revision());
    CateImg->update();
    NameImg->update();
    PathImg->update();
}

// Brings the scroll range, the current row and the enabled state of the commands into line with
// the list. It also runs from InitWindow, before any row height is known.
void TMainWnd::AdjustListArea()
{
    // For an empty list n - 1 is -1, so CurRow becomes -1, the value for no row. The FocusIn
    // branch of eventFilter chooses a row again once there are entries.
    const long long n = static_cast<long long>(Doc.DataList.size());
    // A shortened list takes the current row to its last one.
    CurRow = static_cast<std::int32_t>(std::min<long long>(CurRow, n - 1));
    // In rows, not pixels: no widget need be as tall as the list, so every row can be reached.
    QScrollBar* bar = ListScrollBox->verticalScrollBar();
    const int page = PageRows();
    bar->setPageStep(page);
    // The last position shows the final page in full: 100 rows with 10 in view give a range of 0
    // to 90. A list shorter than a page gives 0 to 0.
    bar->setRange(0, static_cast<int>(std::max<long long>(0, n - page)));
    // Read back after setRange, which may have pulled the value down for a shorter list.
    // PlaceColumns needs the corrected TopRow.
    TopRow = bar->value();
    PlaceColumns();

    // The commands on the selected rows wait for a selection; a sort takes every row without one.
    const bool any = n > 0;
    // Menu, toolbar and panel are switched by the same two conditions, so a new command that needs
    // a selection belongs in the matching list below.
    const bool selected = any && Doc.SelCount > 0;
    for (QAction* a : {MmiEditSetCate, MmiEditDel, MmiEditUp, MmiEditDown, MmiEditTop, MmiEditBottom, MmiRunNumSelect})
        a->setEnabled(selected);
    MtlEditDel->setEnabled(selected);
    for (QPushButton* b : {ItemSetCate, ItemUp, ItemDown, ItemTop, ItemBottom})
        b->setEnabled(selected);
    MmiEditSort->setEnabled(any);
    MmiRunNumber->setEnabled(any);
    ItemRunNumber->setEnabled(any);
    MmiRunPreview->setEnabled(any);
    MmiRunUpdate->setEnabled(any);
}

// Relies on TopRow and on the widths from FormConstrainedResize, and must run again after either
// changes.
void TMainWnd::PlaceColumns()
{
    QWidget* view = ListScrollBox->viewport();
    // As tall as the rows in view, so that a press below the last row meets no column.
    const long long below = static_cast<long long>(Doc.DataList.size()) - TopRow;
    // With 100 rows of 16 pixels and TopRow at 95, five rows remain and the columns are 80 high.
    // The product is formed in long long, so a very long list does not overflow before the clamp.
    const int h = static_cast<int>(std::clamp<long long>(below * LineHeight, 0, view->height()));
    for (ListColumn* column : {CateImg, NameImg, PathImg})
        column->resize(column->width(), h);
    const int contentWidth = std::max(view->width(), PathImg->x() + PathImg->width());
    QScrollBar* across = ListScrollBox->horizontalScrollBar();
    across->setPageStep(view->width());
    // contentWidth is at least the view's width, so the range cannot be negative. Columns ending
    // at 460 in a view of 400 give 0 to 60.
    across->setRange(0, contentWidth - view->width());
    // The value is read after setRange, which may have reduced it, so a widened window does not
    // leave the content shifted too far.
    ListContent->setGeometry(-across->value(), 0, contentWidth, view->height());
}

// Scrolling alters neither the entries nor the selection, so it skips the command states and
// ranges that DrawList would recompute.
void TMainWnd::ListScrolled(int top)
{
    TopRow = top;
    PlaceColumns();
    CateImg->update();
    NameImg->update();
    PathImg->update();
}

// Moving the bar is enough: valueChanged calls ListScrolled, which does the rest. setValue is
// limited to the present range, so after adding rows DrawList has to run before this.
void TMainWnd::ShowRows(std::int32_t first, std::int32_t last)
{
    QScrollBar* bar = ListScrollBox->verticalScrollBar();
    bar->setValue(ScrollToShow(bar->value(), PageRows(), first, last));
}

// Counts whole rows only: a view of 100 pixels with rows of 16 holds 6, and the cut-off seventh is
// left out so that the last row can be scrolled fully into view. The answer is at least 1, even in
// a view lower than one row.
int TMainWnd::PageRows() const
{
    return LineHeight > 0 ? std::max(1, ListScrollBox->viewport()->height() / LineHeight) : 1;
}

}  // namespace sortena
