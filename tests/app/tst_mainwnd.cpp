/*
 * Drives the main window through its widgets and checks what a user would see: captions, enabling,
 * layout, colours, title, edit mark and the settings file. Each test builds its own fixture, which
 * shows a window over a fresh folder, reaches the widgets by object name through a TMainWndProbe,
 * and changes the list either through commands or directly in the document. Answers to dialogs are
 * queued in the fixture's Desktop before the command that asks for them is run. Tests of the
 * settings close the window, which writes the file, and open it again to see what was read back.
 */
#include "ModalAnswer.h"
#include "WindowFixture.h"
#include "app/AppSetup.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <cmath>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace sortena;

namespace {

// A shown window with its settings beside a fake executable in a fresh folder.
struct Fixture : WindowFixture {
    // The window is on screen once the constructor is done, so tests may read sizes, focus and
    // visibility at once.
    Fixture() : WindowFixture({.Show = true}) {}
    // Decoded as UTF-8, so tests can search for text outside ASCII. The default name belongs to
    // the executable name the fixture starts with; a test that renames the executable passes the
    // other name.
    QString IniText(const QString& name = QStringLiteral("sortena.ini")) const
    {
        return QString::fromUtf8(ReadBytes(Path(name)));
    }
};

// Each entry gets a folder and a file name of its own: for i = 2 the path is "/music/album
// 2/track2.mp3". n must not be negative, since the cast for reserve would turn it into a huge
// size; 0 gives an empty list.
std::vector<TData> Entries(int n)
{
    std::vector<TData> v;
    v.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v.emplace_back("/music/album " + std::to_string(i) + "/track" + std::to_string(i) + ".mp3");
    return v;
}

// Counts the pixels of a colour in one band of rows of a picture.
int CountColour(const QImage& img, int top, int height, QColor colour)
{
    int count = 0;
    // Rows past the bottom of the picture are skipped, so a band that is partly or wholly below it
    // counts only what exists. The colour must match exactly: blended pixels at the edge of a
    // glyph do not count, which is why callers ask for more than 0 text pixels and not for a
    // number.
    for (int y = top; y < top + height && y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour)
                ++count;
    return count;
}

}  // namespace

// Qt Test finds the tests as private slots, so a test has to be listed here to run. They run in
// the order of this list, not in that of the definitions below.
class TstMainWnd : public QObject {
    Q_OBJECT
private slots:
    void keepsItsSizePlaceAndColumns();
    void aPlaceOnNoScreenIsNotTaken();
    void titleNamesTheListAndItsEdits();
    void initialState();
    void componentsCarryTheirNames();
    void enablingWithAnEmptyList();
    // The suffix _data ties this slot to layout(): Qt Test calls it first and then runs layout()
    // once for each row it adds.
    void layout_data();
    void layout();
    void columnSplitAtBaseWidth();
    void minimumSize();
    void headersAreInert();
    void resizeLeavesEditFlag();
    void enterInOutDirLeavesTheWindowOpen();
    void changedFolderOfAListIsAnEdit();
    void folderBrowserStartsAtTheOutputFolder_data();
    void folderBrowserStartsAtTheOutputFolder();
    void realFolderBrowserOpensAtTheOutputFolder();
    void settingsFirstExitWritesDefaults();
    void settingsComeBack();
    void settingsEmptyOutDirComesBackEmpty();
    void settingsRenamedExecutableUsesItsOwnFile();
    void settingsKeepOtherKeys();
    void rowsShowSelection();
    void drawsTheLastRowOfALongList();
    void listTakesItsColoursFromThePalette();
    void lineHeightFollowsTheListFont();
};

// The baseline the other tests start from: an empty, unedited list, the default number format and
// no output folder.
void TstMainWnd::initialState()
{
    Fixture f;
    TMainWndProbe p = f.P();
    // windowTitle() returns the text with its [*] placeholder. Qt shows the mark in that place
    // only while isWindowModified() is true.
    QCOMPARE(f.W->windowTitle(), QStringLiteral("ソルテナ[*]"));
    QVERIFY(!f.W->isWindowModified());
    QCOMPARE(p.BaseWidth(), 531);
    QCOMPARE(p.BaseHeight(), 400);
    QVERIFY(f.Doc().DataList.empty());
    QVERIFY(f.Doc().SelList.empty());
    QCOMPARE(f.Doc().SelCount, 0);
    QVERIFY(!f.Doc().EditFlag);
    QVERIFY(!p.Dragging());
    QVERIFY(f.Doc().FailIfExists);
    QVERIFY(f.Doc().ListFileName.empty());
    QCOMPARE(f.Doc().Format.PreStr, std::string());
    QCOMPARE(f.Doc().Format.PstStr, std::string("_"));
    QCOMPARE(f.Doc().Format.KetaNum, 3);
    QCOMPARE(f.Doc().Format.InitNum, 1);
    QVERIFY(p.LineHeight() > 0);
    QCOMPARE(p.Find<QLineEdit>("OutDir")->text(), QString());  // no folder until one is picked
    QVERIFY(p.Find<QCheckBox>("OpenCheck")->isChecked());
    // Room for the columns at first, as much as the screen allows: the designed 531 by 400 is
    // the smallest first size.
    const QSize wanted = QSize(760, 540).boundedTo(f.W->screen()->availableGeometry().size() * 9 / 10);
    // The outer minimum is turned into an inner size by taking off the frame. On a screen with 800
    // by 600 free, nine tenths are 720 by 540, so the wanted 760 by 540 becomes 720 by 540; on a
    // very small screen the designed size wins over the screen limit.
    QCOMPARE(f.W->size(), wanted.expandedTo(QSize(531 - TMainWnd::FrameWidth, 400 - TMainWnd::FrameHeight)));
    QCOMPARE(QApplication::focusWidget(), p.Find<QPushButton>("Exit"));
    // A column is as high as the rows it shows, so with no entries it has no height.
    QCOMPARE(p.Find<QWidget>("CateImg")->height(), 0);
}

// The object names matter beyond this test: the others find widgets and run commands by them, so a
// renamed object breaks those tests too.
void TstMainWnd::componentsCarryTheirNames()
{
    Fixture f;
    TMainWndProbe p = f.P();
    const struct {
        const char* Name;
        const char* Caption;
    } actions[] = {
        {"MmiFileNew", "新規作成 (&N)"},          {"MmiFileOpen", "ファイルを開く (&O) ..."},
        {"MmiFileSaveAs", "名前を付けて保存 (&N) ..."}, {"MmiFileSave", "上書き保存 (&S)"},
        {"MmiFileExit", "終了 (&X)"},             {"MmiEditAdd", "ファイルの追加 (&A)"},
        {"MmiEditDel", "ファイルの削除 (&D)"},      {"MmiEditUp", "１つ上へ (&U)"},
        {"MmiEditDown", "１つ下へ (&D)"},          {"MmiEditTop", "先頭へ (&T)"},
        {"MmiEditBottom", "終端へ (&E)"},          {"MmiEditSelect", "すべて選択 (&S)"},
        {"MmiEditSetCate", "カテゴリ設定 (&C) ..."}, {"MmiEditSetFmt", "連番書式設定 (&N) ..."},
        {"MmiEditOutDir", "出力先の選択 (&O) ..."},  {"MmiRunNumber", "連番を付加してコピーを実行(&R)"},
        {"MmiRunNumSelect", "ソルテナ（選択範囲のみ出力） (&S)"},
        {"MmiHelpReadMe", "はじめにお読み下さい。(&R)"}, {"MmiHelpInfo", "ﾍﾙﾌﾟの表示(&H)"},
        {"MmiHelpAbout", "バージョン情報(&V)"},
    };
    for (const auto& a : actions) {
        QAction* action = p.Find<QAction>(a.Name);
        // Checked before the next line uses the pointer, and with the name as the message, because
        // the loop alone would not tell which entry failed.
        QVERIFY2(action, a.Name);
        QCOMPARE(action->text(), QString::fromUtf8(a.Caption));
    }
    // The desktop's usual keys, beside the accelerator letters.
    const struct {
        const char* Name;
        QKeySequence Keys;
    } shortcuts[] = {
        {"MmiFileNew", QKeySequence(QStringLiteral("Ctrl+N"))},      {"MmiFileOpen", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"MmiFileSave", QKeySequence(QStringLiteral("Ctrl+S"))},     {"MmiFileSaveAs", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        {"MmiFileExit", QKeySequence(QStringLiteral("Ctrl+Q"))},     {"MmiEditDel", QKeySequence(QStringLiteral("Del"))},
        {"MmiEditSelect", QKeySequence(QStringLiteral("Ctrl+A"))},   {"MmiHelpInfo", QKeySequence(QStringLiteral("F1"))},
    };
    // Compared as key sequences and not as text, so the way a desktop spells a shortcut does not
    // matter.
    for (const auto& s : shortcuts)
        QCOMPARE(p.Find<QAction>(s.Name)->shortcut(), s.Keys);
    const struct {
        const char* Name;
        const char* Caption;
    } buttons[] = {
        {"ItemSetCate", "設定"}, {"ItemUp", "↑"},      {"ItemDown", "↓"},           {"ItemTop", "先頭"},
        {"ItemBottom", "終端"},  {"SetOutDir", "参照(&R)"}, {"Exit", "終了(&X)"},
        {"ItemRunNumber", "連番を付加してコピーを実行(&R)"}, {"CateSortBtn", "カテゴリ"},
        {"NameSortBtn", "ファイル名"}, {"DirSortBtn", "ディレクトリパス"},
    };
    for (const auto& b : buttons) {
        QPushButton* button = p.Find<QPushButton>(b.Name);
        QVERIFY2(button, b.Name);
        // The & before the accelerator letter is part of text(), so the expected captions carry it
        // too.
        QCOMPARE(button->text(), QString::fromUtf8(b.Caption));
    }
    QCOMPARE(p.Find<QToolButton>("MtlFileNew")->toolTip(), QStringLiteral("新規作成"));
    QCOMPARE(p.Find<QToolButton>("MtlFileOpen")->toolTip(), QStringLiteral("ファイルを開く"));
    QCOMPARE(p.Find<QToolButton>("MtlFileSave")->toolTip(), QStringLiteral("上書き保存"));
    // Only the presence of a picture is checked here, not which one it is.
    QVERIFY(!p.Find<QToolButton>("MtlEditAdd")->icon().isNull());
    QVERIFY(!p.Find<QToolButton>("MtlEditDel")->icon().isNull());
    QCOMPARE(p.Find<QWidget>("ToolButton1")->width(), 8);
    QCOMPARE(p.Find<QLabel>("Label1")->text(), QStringLiteral("出力先ディレクトリ"));
    QCOMPARE(p.Find<QCheckBox>("OpenCheck")->text(), QStringLiteral("コピー実行後にディレクトリを開く"));
    for (const char* name : {"MainToolBar", "ListPanel", "SortBtnPanel", "ListScrollBox", "CtrlPanel", "CateImg",
                             "NameImg", "PathImg"})
        QVERIFY2(p.Find<QWidget>(name), name);
}

// Runs the same check in four steps: empty, filled, all selected, and emptied again. The last step
// shows that commands enabled earlier are disabled again, not just left disabled from the start.
void TstMainWnd::enablingWithAnEmptyList()
{
    Fixture f;
    TMainWndProbe p = f.P();
    // Entries and selection are separate conditions, as a filled list with nothing selected
    // enables only the first group. A failing QVERIFY leaves this lambda, not the test, so the
    // steps after it still run.
    auto check = [&](bool withEntries, bool withSelection) {
        // Some of these names belong to a menu and not to an action, so the lookup tries QAction
        // first and falls back to QMenu.
        for (const char* name : {"MmiEditSort", "MmiRunNumber", "MmiRunPreview"})
            QVERIFY2(p.Find<QAction>(name) ? p.Find<QAction>(name)->isEnabled() == withEntries
                                           : p.Find<QMenu>(name)->isEnabled() == withEntries, name);
        QVERIFY(p.Find<QPushButton>("ItemRunNumber")->isEnabled() == withEntries);
        // The commands on the selected rows, 選択範囲のみ出力 among them, wait for a selection.
        for (const char* name : {"MmiEditSetCate", "MmiEditDel", "MmiEditUp", "MmiEditDown", "MmiEditTop",
                                 "MmiEditBottom", "MmiRunNumSelect"})
            QVERIFY2(p.Find<QAction>(name)->isEnabled() == withSelection, name);
        for (const char* name : {"ItemSetCate", "ItemUp", "ItemDown", "ItemTop", "ItemBottom"})
            QVERIFY2(p.Find<QPushButton>(name)->isEnabled() == withSelection, name);
        QCOMPARE(p.Find<QToolButton>("MtlEditDel")->isEnabled(), withSelection);
        // Always there, whatever the list holds.
        for (const char* name : {"MmiFileNew", "MmiFileOpen", "MmiFileSave", "MmiFileSaveAs", "MmiFileExit",
                                 "MmiEditAdd", "MmiEditSelect", "MmiEditSetFmt", "MmiEditOutDir", "MmiHelpReadMe",
                                 "MmiHelpInfo", "MmiHelpAbout"})
            QVERIFY2(p.Find<QAction>(name)->isEnabled(), name);
        QVERIFY(p.Find<QToolButton>("MtlEditAdd")->isEnabled());
        QVERIFY(p.Find<QPushButton>("SetOutDir")->isEnabled());
        QVERIFY(p.Find<QPushButton>("Exit")->isEnabled());
        QVERIFY(p.Find<QCheckBox>("OpenCheck")->isEnabled());
    };
    check(false, false);
    f.Fill(Entries(10));
    check(true, false);
    // This changes the document directly and not through a command of the window, so DrawList is
    // called before the widgets are checked.
    f.Doc().SelectAll();
    p.DrawList();
    check(true, true);
    // The columns hold the rows in view.
    const int view = p.Find<QAbstractScrollArea>("ListScrollBox")->viewport()->height();
    // With rows 16 pixels high, ten entries need 160 pixels; a viewport of 120 would cap the
    // column at 120.
    QCOMPARE(p.Find<QWidget>("NameImg")->height(), std::min(10 * p.LineHeight(), view));
    // Filling with nothing has to drop the selection as well, or the commands on selected rows
    // would stay enabled with no row to work on.
    f.Fill({});
    check(false, false);
}

// The four buttons move as one group with the middle of the window. The first stands at half the
// outer width, rounded down, less 25, and the others follow at 40, 96 and 136 pixels from it: 531
// / 2 = 265 gives 240, 280, 336 and 376. The odd width 631 and the even 430 cover both cases of
// the halving.
void TstMainWnd::layout_data()
{
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("base 531") << 531 << 240 << 280 << 336 << 376;
    QTest::newRow("wider 631") << 631 << 290 << 330 << 386 << 426;
    QTest::newRow("narrower 430") << 430 << 190 << 230 << 286 << 326;
}

// Only the width varies between the rows; the height stays as the window opened.
void TstMainWnd::layout()
{
    QFETCH(int, outerWidth);
    Fixture f;
    TMainWndProbe p = f.P();
    // resize() takes the inner size while the rows give the outer one, so the frame comes off
    // first. The check that follows waits until the resize has arrived, as the positions below are
    // only valid then.
    f.W->resize(outerWidth - TMainWnd::FrameWidth, f.W->height());
    QTRY_COMPARE(f.W->OuterWidth(), outerWidth);
    QTEST(p.Find<QWidget>("ItemUp")->x(), "up");
    QTEST(p.Find<QWidget>("ItemDown")->x(), "down");
    QTEST(p.Find<QWidget>("ItemTop")->x(), "top");
    QTEST(p.Find<QWidget>("ItemBottom")->x(), "bottom");
    // One pixel above the top of its parent.
    QCOMPARE(p.Find<QWidget>("ItemUp")->y(), -1);

    const int w = p.Find<QWidget>("CtrlPanel")->width();
    QCOMPARE(w, outerWidth - 18);  // frame and the 5-pixel border on both sides
    // These two buttons keep to the right edge: at an outer width of 531 the panel is 513 wide and
    // both stand at 433. The folder field takes up the change in width and ends exactly where
    // SetOutDir begins.
    QCOMPARE(p.Find<QWidget>("SetOutDir")->x(), w - 80);
    QCOMPARE(p.Find<QWidget>("Exit")->x(), w - 80);
    QCOMPARE(p.Find<QWidget>("OutDir")->x() + p.Find<QWidget>("OutDir")->width(), p.Find<QWidget>("SetOutDir")->x());
    QCOMPARE(p.Find<QWidget>("ItemSetCate")->x(), 0);
    QCOMPARE(p.Find<QWidget>("ItemRunNumber")->x(), 0);

    // The columns follow their headers at every width.
    for (auto [img, btn] : {std::pair{"CateImg", "CateSortBtn"}, {"NameImg", "NameSortBtn"}, {"PathImg", "DirSortBtn"}}) {
        // Picture and header are separate widgets, so x and width are both compared; a change to
        // one without the other would put the rows out of line with their caption.
        QCOMPARE(p.Find<QWidget>(img)->x(), p.Find<QWidget>(btn)->x());
        QCOMPARE(p.Find<QWidget>(img)->width(), p.Find<QWidget>(btn)->width());
    }
    // Its caption uncut: at least the designed 49 pixels.
    auto* cate = p.Find<QPushButton>("CateSortBtn");
    // The caption's width depends on the font found on the machine. A caption of 30 pixels gives
    // 42, so the 49 holds; one of 40 gives 52.
    QCOMPARE(cate->width(), std::max(49, cate->fontMetrics().horizontalAdvance(cate->text()) + 12));
    // Neighbouring headers overlap by one pixel, so their borders are drawn as a single line.
    QCOMPARE(p.Find<QWidget>("NameSortBtn")->x(), cate->width() - 1);
}

void TstMainWnd::columnSplitAtBaseWidth()
{
    Fixture f;
    TMainWndProbe p = f.P();
    f.W->resize(531 - TMainWnd::FrameWidth, 400 - TMainWnd::FrameHeight);
    // 531 less the 18 pixels of frame and border. Waiting for this value makes sure that the split
    // below is measured after the resize.
    QTRY_COMPARE(p.Find<QWidget>("ListPanel")->width(), 513);
    // The name column takes 45 % of what the category column leaves, the folder column the rest.
    const int cate = p.Find<QWidget>("CateSortBtn")->width();
    // With a category column of 49 pixels, 464 are left: 208.8 rounds up to 209 for the names and
    // 255.2 rounds down to 255 for the folders. Rounding one up and the other down keeps their sum
    // at 464, with no gap or overlap from the fractions.
    const double rest = 513 - cate;
    QCOMPARE(p.Find<QWidget>("NameImg")->x(), cate - 1);
    QCOMPARE(p.Find<QWidget>("NameImg")->width(), int(std::ceil(rest * 0.45)));
    // Carries on the one-pixel overlap: with 49 and 209 the names start at 48 and the folders at
    // 257.
    QCOMPARE(p.Find<QWidget>("PathImg")->x(), cate - 1 + int(std::ceil(rest * 0.45)));
    QCOMPARE(p.Find<QWidget>("PathImg")->width(), int(std::floor(rest * 0.55)));
    QCOMPARE(p.Find<QWidget>("CtrlPanel")->height(), 138);
}

// Asks for far less than the window allows and expects it to stop at 350 by 300, measured with the
// frame.
void TstMainWnd::minimumSize()
{
    Fixture f;
    f.W->resize(100, 100);
    // Waits for the limit to take effect first; the exact width is compared afterwards, so a
    // window that stops too wide fails as well.
    QTRY_VERIFY(f.W->OuterWidth() >= 350);
    QCOMPARE(f.W->OuterWidth(), 350);
    QCOMPARE(f.W->height() + TMainWnd::FrameHeight, 300);
}

// The headers are push buttons, but a click on one neither sorts the list nor marks it as edited,
// asks something or closes the window.
void TstMainWnd::headersAreInert()
{
    Fixture f;
    TMainWndProbe p = f.P();
    f.Fill(Entries(3));
    // A copy taken before the clicks, so that a change of order shows up as well as a change of
    // content.
    const auto before = f.Doc().DataList;
    for (const char* name : {"CateSortBtn", "NameSortBtn", "DirSortBtn"})
        QTest::mouseClick(p.Find<QPushButton>(name), Qt::LeftButton);
    QCOMPARE(f.Doc().DataList, before);
    QVERIFY(!f.Doc().EditFlag);
    QVERIFY(f.Desktop.Messages.isEmpty());
    QVERIFY(f.W->isVisible());
}

// Tried with the flag off and on, since resizing must neither set it nor clear it.
void TstMainWnd::resizeLeavesEditFlag()
{
    Fixture f;
    f.W->resize(700, 500);
    QTRY_COMPARE(f.W->width(), 700);
    QVERIFY(!f.Doc().EditFlag);
    f.Doc().EditFlag = true;
    f.W->resize(600, 450);
    QTRY_COMPARE(f.W->width(), 600);
    QVERIFY(f.Doc().EditFlag);
}

// Enter where no button has the focus does nothing: the window never closes by surprise.
void TstMainWnd::enterInOutDirLeavesTheWindowOpen()
{
    Fixture f;
    f.Show();
    TMainWndProbe p = f.P();
    QLineEdit* outDir = p.Find<QLineEdit>("OutDir");
    outDir->setFocus();
    // Return is the main key and Enter the one on the number pad; Qt reports them as different
    // keys, so both are tried.
    QTest::keyClick(outDir, Qt::Key_Return);
    QTest::keyClick(outDir, Qt::Key_Enter);
    // Gives a close that was only queued by the keys time to happen before the window is checked.
    QTest::qWait(50);
    QVERIFY(f.W->isVisible());
    QVERIFY(!p.Find<QPushButton>("Exit")->isDefault());
    // A button with the focus still takes Enter.
    QPushButton* exit = p.Find<QPushButton>("Exit");
    // Comes last because it closes the window.
    exit->setFocus();
    QTest::keyClick(exit, Qt::Key_Return);
    QTRY_VERIFY(!f.W->isVisible());
}

// The list file keeps its output folder: a list with entries or a file of its own counts a changed
// folder, typed or browsed, as an edit, so that Exit asks before it is lost. An empty new list does
// not: the folder is then only the settings file's.
void TstMainWnd::changedFolderOfAListIsAnEdit()
{
    Fixture f;
    QLineEdit* outDir = f.OutDir();
    // Typed key by key, as a user would, while the list is still empty and has no file.
    QTest::keyClicks(outDir, QStringLiteral("/media/stick"));
    QVERIFY(!f.Doc().EditFlag);

    f.Fill({TData("/m/", "a.mp3", "AA")});
    QVERIFY(!f.Doc().EditFlag);
    // Removes the last letter of the typed folder. The document follows the field at once, so
    // OutDir reads "/media/stic" without leaving the field.
    QTest::keyClick(outDir, Qt::Key_Backspace);
    QVERIFY(f.Doc().EditFlag);
    QCOMPARE(f.Doc().OutDir, std::string("/media/stic"));

    // Cleared by hand so that the browsed folder has to set it again by itself.
    f.Doc().EditFlag = false;
    f.Desktop.FolderAnswers = {QStringLiteral("/media/other")};
    f.Run("MmiEditOutDir");
    QVERIFY(f.Doc().EditFlag);
    // Cancel has to stop the exit: one question is shown and the window stays open.
    f.Desktop.MessageAnswers = {IDCANCEL};
    f.Run("MmiFileExit");
    QCOMPARE(f.Desktop.Messages.size(), 1);
    QCOMPARE(f.Desktop.Messages[0].Text, QStringLiteral("データが編集されています。\n保存しますか？"));
    QVERIFY(f.W->isVisible());
}

// The "=" stands in for a path that is not known yet, because the folder is made with the fixture,
// after these rows are built. The test replaces it.
void TstMainWnd::folderBrowserStartsAtTheOutputFolder_data()
{
    QTest::addColumn<QString>("outDir");  // "=": the fixture's own folder, which exists
    QTest::addColumn<bool>("atOutDir");
    QTest::newRow("existing") << "=" << true;
    // The start folder is expected as it was typed, with the slash still at its end.
    QTest::newRow("existingWithTrailingSlash") << "=/" << true;
    QTest::newRow("missing") << "/no/such/folder" << false;
    QTest::newRow("aFile") << "=/sortena.ini" << false;
    QTest::newRow("empty") << "" << false;
    // "." does exist as a folder, so this row shows that existing is not enough: the path must be
    // absolute too.
    QTest::newRow("relative") << "." << false;
}

void TstMainWnd::folderBrowserStartsAtTheOutputFolder()
{
    QFETCH(QString, outDir);
    QFETCH(bool, atOutDir);
    Fixture f;
    // Closing writes sortena.ini. Without it the aFile row would name something that does not
    // exist and only repeat the missing row.
    f.Close();  // the settings file, for the case of a file named as the folder
    f.Open();
    QVERIFY(QFile::exists(f.Path(QStringLiteral("sortena.ini"))));
    if (outDir.startsWith(QLatin1Char('=')))
        outDir = f.Dir.path() + outDir.mid(1);
    f.OutDir()->setText(outDir);
    // An empty answer stands for a cancelled browser.
    f.Desktop.FolderAnswers = {std::nullopt};
    f.Run("MmiEditOutDir");
    // Comparing the whole list also shows that the browser was opened exactly once. A folder that
    // cannot be used falls back to the home folder.
    QCOMPARE(f.Desktop.FolderStarts, QStringList{atOutDir ? outDir : QDir::homePath()});
    QCOMPARE(f.OutDir()->text(), outDir);  // cancelled: left as it was
}

// Uses the real dialog where the other tests use queued answers, to show that the start folder
// really reaches QFileDialog.
void TstMainWnd::realFolderBrowserOpensAtTheOutputFolder()
{
    WindowFixture f({.Folders = true, .Show = true, .RealDialogs = true});
    // Set up before the command is run, because the dialog is modal and has to be answered while
    // that command is still waiting. The captured fixture stays alive for as long as the answer
    // does.
    ModalAnswer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QFileDialog*>(modal);
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("BrowseForFolder"));
        // Both sides go through absolutePath(), so a different spelling of the same folder does
        // not count as a difference.
        QCOMPARE(box->directory().absolutePath(), QDir(f.Out).absolutePath());
        box->reject();
    });
    f.Run("MmiEditOutDir");
    // Without this the test would pass even if no dialog had come up, since the checks inside the
    // lambda would not have run.
    QVERIFY(answer.Answered);
    QCOMPARE(f.OutDir()->text(), f.Out);
}

void TstMainWnd::settingsFirstExitWritesDefaults()
{
    Fixture f;
    QVERIFY(!QFile::exists(f.Dir.filePath(QStringLiteral("sortena.ini"))));
    f.Close();
    const QString ini = f.IniText();
    QVERIFY2(ini.contains(QStringLiteral("[OUT]")), qPrintable(ini));
    // The line break belongs to the searched text: it shows that the value is empty, where
    // "OutDr=" alone would match any folder.
    QVERIFY2(ini.contains(QStringLiteral("OutDr=\n")), qPrintable(ini));
    QVERIFY2(ini.contains(QStringLiteral("OpenCheck=1")), qPrintable(ini));
}

void TstMainWnd::settingsComeBack()
{
    Fixture f;
    TMainWndProbe p = f.P();
    // A folder name outside ASCII, so the test also covers the encoding of the file. The check box
    // is set to the opposite of its default, as otherwise a value that was never read would go
    // unnoticed.
    p.Find<QLineEdit>("OutDir")->setText(QStringLiteral("/home/u/出力先"));
    p.Find<QCheckBox>("OpenCheck")->setChecked(false);
    f.Close();
    QVERIFY(f.IniText().contains(QStringLiteral("OpenCheck=0")));
    f.Open();
    // A new probe for the window that Open shows; p was taken from the one before it.
    TMainWndProbe q = f.P();
    QCOMPARE(q.Find<QLineEdit>("OutDir")->text(), QStringLiteral("/home/u/出力先"));
    QVERIFY(!q.Find<QCheckBox>("OpenCheck")->isChecked());
    // Putting the stored folder into the field at the start does not count as an edit.
    QVERIFY(!f.Doc().EditFlag);
}

void TstMainWnd::settingsEmptyOutDirComesBackEmpty()
{
    Fixture f;
    f.P().Find<QLineEdit>("OutDir")->clear();
    f.Close();
    f.Open();
    QCOMPARE(f.P().Find<QLineEdit>("OutDir")->text(), QString());
}

// The file takes its name from the executable: "renamed" reads and writes renamed.ini, and
// sortena.ini keeps its old content.
void TstMainWnd::settingsRenamedExecutableUsesItsOwnFile()
{
    Fixture f;
    f.P().Find<QLineEdit>("OutDir")->setText(QStringLiteral("/old/name"));
    f.Close();
    // Changed while the window is closed, so the old name is used for the first file and the new
    // one from the next start.
    f.Desktop.Exe = f.Dir.filePath(QStringLiteral("renamed"));
    f.Open();
    // renamed.ini does not exist yet, so the field is empty and does not take over the folder of
    // the other file.
    QCOMPARE(f.P().Find<QLineEdit>("OutDir")->text(), QString());
    f.P().Find<QLineEdit>("OutDir")->setText(QStringLiteral("/new/name"));
    f.Close();
    QVERIFY(f.IniText(QStringLiteral("sortena.ini")).contains(QStringLiteral("OutDr=/old/name")));
    QVERIFY(f.IniText(QStringLiteral("renamed.ini")).contains(QStringLiteral("OutDr=/new/name")));
}

void TstMainWnd::settingsKeepOtherKeys()
{
    Fixture f;
    // The window must be closed before the file is written by hand, or its own exit would write
    // over the text below.
    f.Close();
    WriteBytes(f.Path(QStringLiteral("sortena.ini")), "[Window]\nLeft=10\n[OUT]\nOutDr=/a\nOpenCheck=0\nMine=keep\n");
    f.Open();
    QCOMPARE(f.P().Find<QLineEdit>("OutDir")->text(), QStringLiteral("/a"));
    // This exit writes the settings again, and both the foreign section and the foreign key within
    // [OUT] have to survive it.
    f.Close();
    const QString text = f.IniText();
    QVERIFY(text.contains(QStringLiteral("Left=10")));
    QVERIFY(text.contains(QStringLiteral("Mine=keep")));
    QVERIFY(text.contains(QStringLiteral("OutDr=/a")));
}

// Reads the drawn pixels: a selected row has the highlight colour behind white text, any other row
// has black text on white.
void TstMainWnd::rowsShowSelection()
{
    Fixture f;
    TMainWndProbe p = f.P();
    f.Fill(Entries(5));
    f.Select({1, 3});
    p.DrawList();
    const int lh = p.LineHeight();
    const QColor highlight = p.Find<QWidget>("NameImg")->palette().color(QPalette::Active, QPalette::Highlight);
    for (const char* column : {"CateImg", "NameImg", "PathImg"}) {
        QWidget* img = p.Find<QWidget>(column);
        const QImage pic = img->grab().toImage();
        QCOMPARE(pic.height(), 5 * lh);
        for (int row = 0; row < 5; ++row) {
            const bool selected = row == 1 || row == 3;
            // The number of pixels in one row. The background must fill more than half of it,
            // which leaves room for the glyphs and their blended edges.
            const int band = pic.width() * lh;
            const int back = CountColour(pic, row * lh, lh, selected ? highlight : QColor(Qt::white));
            const int glyphs = CountColour(pic, row * lh, lh, selected ? QColor(Qt::white) : QColor(Qt::black));
            QVERIFY2(back > band / 2, qPrintable(QStringLiteral("%1 row %2 background").arg(column).arg(row)));
            QVERIFY2(glyphs > 0, qPrintable(QStringLiteral("%1 row %2 text").arg(column).arg(row)));
            if (!selected)
                QCOMPARE(CountColour(pic, row * lh, lh, highlight), 0);
            // The band spans the column's full width.
            if (selected)
                QCOMPARE(pic.pixelColor(pic.width() - 1, row * lh + lh / 2), highlight);
        }
    }
    // Deselecting clears the band.
    f.Doc().SelList[1] = false;
    // The count is kept beside the flags, so a test that clears a flag directly has to lower the
    // count as well: here from 2 to 1.
    f.Doc().SelCount = 1;
    p.DrawList();
    const QImage pic = p.Find<QWidget>("NameImg")->grab().toImage();
    // Row 1 covers the pixels from lh to 2 * lh - 1, hence lh both as the top and as the height.
    QCOMPARE(CountColour(pic, lh, lh, highlight), 0);
    QVERIFY(!f.Doc().EditFlag);
}

void TstMainWnd::drawsTheLastRowOfALongList()
{
    Fixture f;
    TMainWndProbe p = f.P();
    std::vector<TData> entries = Entries(1000);
    entries.back().Name = "最後の曲.mp3";
    f.Doc().SetEntries(EntryList(entries));
    // Set before drawing to show that DrawList does not clear it.
    f.Doc().EditFlag = true;
    p.DrawList();
    QVERIFY(f.Doc().EditFlag);
    auto* box = p.Find<QAbstractScrollArea>("ListScrollBox");
    QScrollBar* bar = box->verticalScrollBar();
    const int lh = p.LineHeight();
    // Whole rows only: a viewport of 250 pixels with rows of 16 gives a page of 15, and the bar
    // then ends at 985.
    const int page = box->viewport()->height() / lh;
    // The bar counts rows: its end shows the last rows whole.
    QCOMPARE(bar->pageStep(), page);
    QCOMPARE(bar->maximum(), 1000 - page);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QWidget* name = p.Find<QWidget>("NameImg");
    QCOMPARE(name->height(), page * lh);  // no column below the last row, to paint or press on
    // The column holds only the rows in view, so a row's place is its index less the bar's value:
    // with the bar at 985, row 999 starts at 14 * lh.
    const QImage last = name->grab(QRect(0, (999 - bar->value()) * lh, name->width(), lh)).toImage();
    QVERIFY(CountColour(last, 0, lh, Qt::black) > 0);
    // Far below any fixed-size bitmap: row 800 lies beyond 3000 pixels for every font size here.
    bar->setValue(800);
    QApplication::processEvents();
    // Away from the end the column fills the whole viewport, and the last row in it may be cut.
    QCOMPARE(name->height(), box->viewport()->height());
    const QImage middle = name->grab(QRect(0, 0, name->width(), lh)).toImage();
    QVERIFY(CountColour(middle, 0, lh, Qt::black) > 0);
}

// Under a dark palette the list is dark as well: rows, text, selection, headers and the empty part.
void TstMainWnd::listTakesItsColoursFromThePalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    const QPalette before = QApplication::palette();
    // Puts the old palette back on every way out, including the early return of a failed check;
    // the tests that follow expect black text on white. Declared before the fixture, it is
    // destroyed after it, when the window is already gone.
    struct Restore {
        QPalette Palette;
        ~Restore() { QApplication::setPalette(Palette); }
    } restore{before};
    // Set before the fixture is built, so the window starts out with the dark colours.
    QApplication::setPalette(dark);

    Fixture f;
    TMainWndProbe p = f.P();
    f.Fill(Entries(3));
    f.Select({1});
    p.DrawList();
    const int lh = p.LineHeight();
    for (const char* column : {"CateImg", "NameImg", "PathImg"}) {
        const QImage pic = p.Find<QWidget>(column)->grab().toImage();
        // Three pixels from the right edge at half the row's height, meant to hit background and
        // not text.
        const QColor plain = pic.pixelColor(pic.width() - 3, lh / 2);
        QVERIFY2(plain.lightness() < 60, qPrintable(QStringLiteral("%1: %2").arg(column, plain.name())));
        QCOMPARE(plain, dark.color(QPalette::Base));
        QCOMPARE(pic.pixelColor(pic.width() - 3, lh + lh / 2), dark.color(QPalette::Highlight));
        QVERIFY(CountColour(pic, 0, lh, dark.color(QPalette::Text)) > 0);
        QVERIFY(CountColour(pic, lh, lh, dark.color(QPalette::HighlightedText)) > 0);
        // Only row 0 can be checked for white, because the selected row draws its text in white
        // under this palette too.
        QCOMPARE(CountColour(pic, 0, lh, Qt::white), 0);
    }
    // The rest of the list below the rows.
    QWidget* viewport = p.Find<QAbstractScrollArea>("ListScrollBox")->viewport();
    const QImage area = viewport->grab().toImage();
    // Makes sure there is empty space under the three rows, so the sample near the bottom edge
    // cannot fall into one of them.
    QVERIFY(area.height() > 3 * lh + 10);
    QCOMPARE(area.pixelColor(area.width() / 2, area.height() - 3), dark.color(QPalette::Base));
    // The headers and the window around the list: nothing as light as the default face.
    for (const char* name : {"CateSortBtn", "NameSortBtn", "DirSortBtn", "SortBtnPanel", "ListPanel"}) {
        const QImage pic = p.Find<QWidget>(name)->grab().toImage();
        // A few pixels in from the left, past the border line. The limit of 100 leaves a style
        // room to shade the face while still ruling out a light one.
        const QColor face = pic.pixelColor(3, pic.height() / 2);
        QVERIFY2(face.lightness() < 100, qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), face.name())));
    }
}

void TstMainWnd::lineHeightFollowsTheListFont()
{
    Fixture f;
    TMainWndProbe p = f.P();
    QWidget* name = p.Find<QWidget>("NameImg");
    QCOMPARE(name->font().pixelSize(), 12);
    QCOMPARE(p.LineHeight(), QFontMetrics(name->font()).height());
    // QFontInfo tells which font was really found, while font() would only repeat the one asked
    // for. Without a Japanese font on the machine this check fails.
    QVERIFY(QFontInfo(name->font()).family().contains(QStringLiteral("CJK"), Qt::CaseInsensitive) ||
            QFontInfo(name->font()).family().contains(QStringLiteral("Gothic"), Qt::CaseInsensitive));
}

// The title names the list file and carries Qt's mark while the list holds unsaved edits.
void TstMainWnd::titleNamesTheListAndItsEdits()
{
    Fixture f;
    f.Fill(Entries(3));
    f.Run(QStringLiteral("MmiEditSelect"));
    f.Run(QStringLiteral("ItemBottom"));
    QCOMPARE(f.W->windowTitle(), QStringLiteral("ソルテナ[*]"));
    // Moving rows counts as an edit, even while the list has no file name to show in the title.
    QVERIFY(f.W->isWindowModified());

    const QString path = f.Path(QStringLiteral("夏.lst"));
    // Queued before the command, which takes it in place of an answer from a file dialog.
    f.Desktop.FileAnswers.push_back(QStringList{path});
    f.Run(QStringLiteral("MmiFileSaveAs"));
    QCOMPARE(f.W->windowTitle(), QStringLiteral("夏.lst[*] — ソルテナ"));
    QVERIFY(!f.W->isWindowModified());
    QCOMPARE(f.P().StatusText(), QStringLiteral("3 件のリストを保存しました → %1").arg(path));

    f.Run(QStringLiteral("ItemUp"));
    QVERIFY(f.W->isWindowModified());
    f.Run(QStringLiteral("MmiEditUndo"));
    // Undoing back to the saved state removes the mark, so it tells whether the list differs from
    // its file and not whether something was done.
    QVERIFY(!f.W->isWindowModified());

    f.Run(QStringLiteral("MmiFileNew"));
    QCOMPARE(f.W->windowTitle(), QStringLiteral("ソルテナ[*]"));
    // Reads the file saved above. The title shows only the file's name, the status line the full
    // path.
    f.W->OpenList(path);
    QCOMPARE(f.W->windowTitle(), QStringLiteral("夏.lst[*] — ソルテナ"));
    QCOMPARE(f.P().StatusText(), QStringLiteral("3 件のリスト「%1」を開きました").arg(path));
}

// The size, the place and the column borders the user dragged come back at the next start.
void TstMainWnd::keepsItsSizePlaceAndColumns()
{
    Fixture f;
    TMainWndProbe p = f.P();
    f.W->resize(900, 640);
    // The place is read back further down and not assumed to be 30, 40, as a window system may put
    // the window elsewhere.
    f.W->move(30, 40);
    QTRY_COMPARE(f.W->size(), QSize(900, 640));
    auto* name = p.Find<QPushButton>("NameSortBtn");
    const int before = name->width();
    // The border between the name and the folder columns, dragged 60 pixels to the right.
    const QPoint border(name->width() - 2, name->height() / 2);
    QTest::mousePress(name, Qt::LeftButton, Qt::NoModifier, border);
    // Built by hand so that the left button is reported as held during the move. The button
    // argument is NoButton because a move itself presses nothing.
    QMouseEvent drag(QEvent::MouseMove, QPointF(border + QPoint(60, 0)), name->mapToGlobal(QPointF(border + QPoint(60, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(name, &drag);
    QTest::mouseRelease(name, Qt::LeftButton, Qt::NoModifier, border + QPoint(60, 0));
    // The split is kept in thousandths of the width: the border lands within a pixel or two.
    QVERIFY2(std::abs(name->width() - (before + 60)) <= 2, qPrintable(QStringLiteral("%1 from %2").arg(name->width()).arg(before)));
    QCOMPARE(p.Find<QWidget>("NameImg")->width(), name->width());
    QCOMPARE(p.Find<QWidget>("PathImg")->x(), p.Find<QWidget>("DirSortBtn")->x());
    const int widthAfter = name->width();
    const QPoint place = f.W->pos();

    f.Open();
    QCOMPARE(f.W->size(), QSize(900, 640));
    QCOMPARE(f.W->pos(), place);
    // Waits, because the columns may get their final width only after the window is shown.
    QTRY_COMPARE(f.P().Find<QPushButton>("NameSortBtn")->width(), widthAfter);
    QCOMPARE(f.P().Find<QWidget>("NameImg")->width(), widthAfter);
}

// A screen taken away since: the window does not go back where no screen would show it.
void TstMainWnd::aPlaceOnNoScreenIsNotTaken()
{
    Fixture f;
    f.Close();
    // Written while the window is closed, so that the next start reads it. The place lies far
    // outside an ordinary screen, but the size is a usable one.
    WriteBytes(f.Path(QStringLiteral("sortena.ini")),
               "[MainWnd]\nLeft=20000\nTop=20000\nWidth=700\nHeight=500\nMaximized=0\nCateWidth=0\nNameShare=450\n");
    f.Open();
    // The stored size is still taken; only the place is dropped. For the place it is enough that
    // part of the window lies on the screen.
    QCOMPARE(f.W->size(), QSize(700, 500));
    QVERIFY2(f.W->screen()->availableGeometry().intersects(f.W->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2").arg(f.W->x()).arg(f.W->y())));
}

// Written out and not left to QTEST_MAIN, so that SetUpApplication can run after the QApplication
// exists and before the first window is made. The exit code is that of qExec, which is 0 only if
// no test failed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstMainWnd t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwnd.moc"
