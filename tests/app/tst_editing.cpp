// Editing the list through the real window: adding (scripted and in the real Qt file dialog),
// removing, mouse selection with its repaint and auto-scroll, select all, reordering and the view
// that follows it, the category dialog, drag and drop, the list keys and the focus frame, the
// tooltips of cut rows, and which commands mark the list as edited.
#include "ModalAnswer.h"
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/ListColumn.h"
#include "app/SetCate.h"
#include "core/ListFile.h"
#include "platform/System.h"

#include <QtTest>

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

using namespace sortena;

namespace {

using Rows = QList<int>;

// The number in each name is the entry's identity: Order() reads it back after a command has moved
// entries about. Each entry is made from a whole path, which the list keeps as folder, name and
// the category "AA"; lastOfTwoMillionRowsCanBeClicked checks e1999998 in just that form.
std::vector<TData> Entries(int n)
{
    std::vector<TData> entries;
    for (int i = 0; i < n; ++i)
        entries.emplace_back("/music/e" + std::to_string(i) + ".mp3");
    return entries;
}

// A window listing entries "/music/eN.mp3", none selected, with the views of the list the checks use.
struct Window : WindowFixture {
    explicit Window(int entries = 0) { Fill(Entries(entries)); }

    // Turns the flag kept for each row into row numbers, in ascending order whatever order the
    // rows were selected in. Expected values in the tests must therefore be written ascending too.
    Rows Selected()
    {
        Rows rows;
        for (std::size_t i = 0; i < Doc().SelList.size(); ++i) {
            if (Doc().SelList[i])
                rows.append(static_cast<int>(i));
        }
        return rows;
    }

    // The original number of each entry made by Entries(), in list order.
    Rows Order()
    {
        Rows order;
        // Cuts off the leading "e" and lets stoi stop at the dot, so "e12.mp3" gives 12. A name
        // without a digit after its first character makes stoi throw, so this works only on lists
        // whose names have the form Entries() gives them.
        for (const EntryView d : Doc().DataList)
            order.append(std::stoi(std::string(d.Name.substr(1))));
        return order;
    }

    // Holds the two rules that tie the selection to the list: one flag for each entry, and a count
    // equal to the flags that are set. A command that adds, removes or moves entries has to keep
    // both. A failing QCOMPARE returns from this helper only; the test is marked as failed but
    // runs on.
    void CheckInvariants()
    {
        QCOMPARE(Doc().SelList.size(), Doc().DataList.size());
        QCOMPARE(Doc().SelCount, static_cast<std::int32_t>(Selected().size()));
    }

    // Finds a column by its object name. The tests use "CateImg", "NameImg" and "PathImg" for
    // category, name and folder.
    ListColumn* Column(const char* name) { return P().Find<ListColumn>(name); }
    QAbstractScrollArea* Box() { return P().Find<QAbstractScrollArea>("ListScrollBox"); }
    // Its value is the first row in view.
    QScrollBar* Bar() { return Box()->verticalScrollBar(); }

    // The division drops a row that is cut at the bottom: a view 250 pixels high with rows of 20
    // counts 12. InView() relies on this, so a half visible last row is not in view.
    int PageRows() { return Box()->viewport()->height() / P().LineHeight(); }
    // True when the whole row lies in the visible part of the list.
    bool InView(int row) { return row >= Bar()->value() && row < Bar()->value() + PageRows(); }
    // Where the middle of the row is, in a column, in the view as it is scrolled now.
    QPoint RowPoint(int row)
    {
        // The bar's value is subtracted because the columns paint from the first row in view. With
        // the bar at 10 and rows 16 pixels high, row 12 is at y = 2 * 16 + 8 = 40. The point is
        // stale once the list has scrolled.
        const int h = P().LineHeight();
        return QPoint(3, (row - Bar()->value()) * h + h / 2);
    }

    void Press(const char* column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int row)
    {
        // Without this check a row outside the view would give a point outside the visible list,
        // and the click would test something else. On failure the helper returns without clicking,
        // and the test that called it goes on.
        QVERIFY2(InView(row), qPrintable(QStringLiteral("row %1 is not in view").arg(row)));
        QTest::mouseClick(Column(column), button, modifiers, RowPoint(row));
    }
};

// One byte is enough, as the tests look at a file's name and folder and not at what is in it.
void MakeFile(const QString& path)
{
    WriteBytes(path, "x");
}

// Types the text key by key, characters outside ASCII included.
void TypeText(QWidget* widget, const QString& text)
{
    // Sends one press and one release for each QChar, with the character as the event's text. The
    // line edit inserts that text, so no key code is needed for "曲". A character outside the basic
    // plane would arrive as two halves.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The ways category() leaves the category dialog. Enter and EscInField go to the text field, Esc
// goes to the dialog itself and Close stands for the window frame's close, so that a key swallowed
// by the field would show up.
enum class Answer { Ok, Enter, Cancel, Esc, EscInField, Close };

}  // namespace

// Needed for Answer to be a column of a test table and to be read by QFETCH. The macro has to
// stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Answer)

class TstEditing : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order they are declared. A slot ending in _data is not a
    // test: it fills the table for the slot it is named after, which then runs once for each row.
    void currentRowAfterASortAndAnOpen();
    void addDialogComponent();
    void addScripted_data();
    void addScripted();
    void addScrollsToEnd();
    void addInRealQtDialog();
    void addDialogComesBackWithTheFilterAndFolderOfLastTime();
    void addInRealQtDialogComesBackWhereTheUserLeftIt();
    void remove_data();
    void remove();
    void removeAllDisablesCommands();
    void clickSelects_data();
    void clickSelects();
    void clickRepaintsHighlight();
    void clickFocusesListForKeys();
    void viewScrollsByRows();
    void lastOfTwoMillionRowsCanBeClicked();
    void listKeys_data();
    void listKeys();
    void pageKeysMoveByTheRowsInView();
    void focusFrameOnlyWhileTheListHasTheFocus_data();
    void focusFrameOnlyWhileTheListHasTheFocus();
    void cutRowShowsItsWholeNameAndFolder_data();
    void cutRowShowsItsWholeNameAndFolder();
    void anchorOutlivesNewList();
    void selectAll_data();
    void selectAll();
    void autoScroll();
    void autoScrollGoesOnWithTheMouseHeldStill();
    void reorder_data();
    void reorder();
    void movesShowTheMovedRows_data();
    void movesShowTheMovedRows();
    void category_data();
    void category();
    void categoryRefused_data();
    void categoryRefused();
    void categoryDialogForm();
    void categoryNotShownWithoutSelection();
    void dropFilesAndFolder();
    void dropIsNeverAMove();
    void dropIgnoresWhatIsNoLocalFile();
    void resizeLeavesEditedStateAlone();
    void undoAndRedoByTheirKeys_data();
    void undoAndRedoByTheirKeys();
    void undoTakesBackTheTypedOutputFolder();
};

void TstEditing::addDialogComponent()
{
    Window win;
    const FileDialog& dlg = win.P().ItemOpenDlg();
    QCOMPARE(dlg.Title, QStringLiteral("ファイルの追加"));
    // The filter index counts from one, so 2 means Filters[1], the MP3 filter. addInRealQtDialog
    // sees the same filter chosen in the dialog on the screen.
    QCOMPARE(dlg.FilterIndex, 2);
    QVERIFY(dlg.MultiSelect);
    QVERIFY(!dlg.Save);
    const QStringList names{QStringLiteral("すべてのファイル"), QStringLiteral("MP3ファイル"),
                            QStringLiteral("WAVEファイル"),     QStringLiteral("音楽ファイル"),
                            QStringLiteral("BMPファイル"),      QStringLiteral("JPEGファイル"),
                            QStringLiteral("GIFファイル"),      QStringLiteral("画像ファイル"),
                            QStringLiteral("テキストファイル"), QStringLiteral("プレイリスト")};
    // Compared before the loop, which would otherwise read past the end of a shorter list: a
    // failing QCOMPARE leaves the test here.
    QCOMPARE(dlg.Filters.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(dlg.Filters[i].startsWith(names[i] + QStringLiteral(" (")), qPrintable(dlg.Filters[i]));
    QCOMPARE(dlg.Filters[1], QStringLiteral("MP3ファイル (*.mp3)"));
    QCOMPARE(dlg.Filters[3], QStringLiteral("音楽ファイル (*.mp3 *.wav *.midi *.aux)"));
    QCOMPARE(dlg.Filters[7], QStringLiteral("画像ファイル (*.bmp *.jpg *.jpeg *.gif *.png *.tiff)"));
}

void TstEditing::addScripted_data()
{
    // The object name of what sets the command off, a menu item or a tool button, so both routes
    // are checked against the same result.
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("before");
    QTest::addColumn<Rows>("selectedBefore");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("menuToEmptyList") << "MmiEditAdd" << 0 << Rows{} << false;
    QTest::newRow("toolButtonAfterSelection") << "MtlEditAdd" << 3 << Rows{0, 2} << false;
    QTest::newRow("cancelled") << "MmiEditAdd" << 3 << Rows{1} << true;
}

void TstEditing::addScripted()
{
    QFETCH(QString, trigger);
    QFETCH(int, before);
    QFETCH(Rows, selectedBefore);
    QFETCH(bool, cancel);
    Window win(before);
    win.Select(selectedBefore);
    // Out of alphabetical order and with one file twice, so that sorting the picks or dropping a
    // duplicate would show.
    const QStringList picked{"/home/u/b.mp3", "/home/u/a.mp3", "/home/u/b.mp3"};
    // An empty optional is the answer of a cancelled dialog, as opposed to a list of picked files.
    if (cancel)
        win.Desktop.FileAnswers.push_back(std::nullopt);
    else
        win.Desktop.FileAnswers.push_back(picked);

    win.Run(trigger);

    QCOMPARE(win.Desktop.Dialogs.size(), 1);
    QCOMPARE(win.Desktop.Dialogs[0].Title, QStringLiteral("ファイルの追加"));
    win.CheckInvariants();
    // Adding appends, so the rows selected before keep both their numbers and their selection, and
    // the new rows are not selected.
    QCOMPARE(win.Selected(), selectedBefore);
    if (cancel) {
        QCOMPARE(win.Doc().DataList.size(), std::size_t(before));
        QVERIFY(!win.Doc().EditFlag);
        return;
    }
    QCOMPARE(win.Doc().DataList.size(), std::size_t(before + 3));
    // In the dialog's order, the same file twice as two entries.
    const auto& list = win.Doc().DataList;
    // The first new row has the old count as its index: with three entries before, the picks are
    // at 3, 4 and 5. The whole path is split after its last slash, so the folder keeps the slash,
    // and the category starts as "AA".
    QCOMPARE(list[before], TData("/home/u/", "b.mp3", "AA"));
    QCOMPARE(list[before + 1], TData("/home/u/", "a.mp3", "AA"));
    QCOMPARE(list[before + 2], TData("/home/u/", "b.mp3", "AA"));
    QVERIFY(win.Doc().EditFlag);
    QVERIFY(win.P().Find<QMenu>("MmiEditSort")->isEnabled());
    QVERIFY(win.P().Find<QAction>("MmiRunNumber")->isEnabled());
    // The added rows come unselected: the commands on a selection stay as the selection has them.
    QCOMPARE(win.P().Find<QAction>("MmiEditDel")->isEnabled(), !selectedBefore.isEmpty());
    QCOMPARE(win.P().Find<QPushButton>("ItemUp")->isEnabled(), !selectedBefore.isEmpty());
}

void TstEditing::addScrollsToEnd()
{
    Window win(200);
    win.Show();
    // The scroll checks mean nothing unless the list is longer than the view, so this is made sure
    // of first.
    QVERIFY(win.Bar()->maximum() > 0);
    QCOMPARE(win.Bar()->value(), 0);
    win.Desktop.FileAnswers.push_back(QStringList{"/x/new.mp3"});
    win.Run(QStringLiteral("MmiEditAdd"));
    QCOMPARE(win.Doc().DataList.size(), std::size_t(201));
    QCOMPARE(win.Bar()->value(), win.Bar()->maximum());
    // The bar's maximum is the number of rows less the rows of a page, which puts the last row at
    // the bottom edge when scrolled to the end. The sum must therefore have grown to 201 with the
    // new entry.
    QCOMPARE(win.Bar()->maximum() + win.Bar()->pageStep(), 201);
    QVERIFY(win.InView(200));
}

void TstEditing::addInRealQtDialog()
{
    QTemporaryDir files;
    MakeFile(files.filePath(QStringLiteral("a.mp3")));
    MakeFile(files.filePath(QStringLiteral("b.mp3")));
    WindowFixture win({.Show = true, .RealDialogs = true});

    // The handler works on the dialog while win.Run() below is still waiting for it to close. A
    // failing check inside returns from the handler alone, and the check of Answered after the run
    // tells whether a dialog came up at all.
    ModalAnswer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QFileDialog*>(modal);
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("ItemOpenDlg"));
        QCOMPARE(box->windowTitle(), QStringLiteral("ファイルの追加"));
        QCOMPARE(box->nameFilters().size(), 10);
        QCOMPARE(box->selectedNameFilter(), QStringLiteral("MP3ファイル (*.mp3)"));
        QCOMPARE(box->fileMode(), QFileDialog::ExistingFiles);
        // The names typed below have no folder, so the dialog must first stand in the folder where
        // the files were made.
        box->setDirectory(files.path());
        auto* edit = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        // Entered as a paste would: typed key by key, the dialog's completer eats the leading quote.
        edit->setText(QStringLiteral("\"a.mp3\" \"b.mp3\""));
        QTest::keyClick(edit, Qt::Key_Return);
        // The dialog must be gone by the Return key, which shows that both quoted names were
        // accepted as existing files.
        QVERIFY(!box->isVisible());
    });
    win.Run(QStringLiteral("MmiEditAdd"));

    QVERIFY(answer.Answered);
    QCOMPARE(win.Doc().DataList.size(), std::size_t(2));
    const std::string dir = files.path().toStdString() + "/";
    QCOMPARE(win.Doc().DataList[0], TData(dir, "a.mp3", "AA"));
    QCOMPARE(win.Doc().DataList[1], TData(dir, "b.mp3", "AA"));
    QCOMPARE(win.Doc().SelCount, 0);
    QVERIFY(win.Doc().EditFlag);
}

void TstEditing::addDialogComesBackWithTheFilterAndFolderOfLastTime()
{
    Window win;
    // One answer for each of the three runs: a pick, a cancel and another pick. Each run shows
    // what the one before it left behind.
    win.Desktop.FileAnswers = {QStringList{"/home/u/曲/a.wav"}, std::nullopt, QStringList{"/home/u/b.mp3"}};
    // Only one filter choice is given for three dialogs. The 3 seen in the second and third
    // dialogs is therefore remembered from the first and not chosen again.
    win.Desktop.FilterAnswers = {3};
    for (int i = 0; i < 3; ++i)
        win.Run(QStringLiteral("MmiEditAdd"));
    const QList<FileDialog>& shown = win.Desktop.Dialogs;
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].FilterIndex, 2);
    QCOMPARE(shown[0].Directory, QString());
    QCOMPARE(shown[1].FilterIndex, 3);
    // The folder is the one of the picked file, without the slash at its end: "/home/u/曲/a.wav"
    // leaves "/home/u/曲".
    QCOMPARE(shown[1].Directory, QStringLiteral("/home/u/曲"));
    // A cancelled dialog leaves them as they were.
    QCOMPARE(shown[2].FilterIndex, 3);
    QCOMPARE(shown[2].Directory, QStringLiteral("/home/u/曲"));
    // One entry from the first run, none from the cancelled one and one from the third.
    QCOMPARE(win.Doc().DataList.size(), std::size_t(2));
}

void TstEditing::addInRealQtDialogComesBackWhereTheUserLeftIt()
{
    QTemporaryDir files;
    MakeFile(files.filePath(QStringLiteral("a.wav")));
    QTemporaryDir elsewhere;
    MakeFile(elsewhere.filePath(QStringLiteral("other.txt")));
    WindowFixture win({.Show = true, .RealDialogs = true});
    // The third filter in the list, which is why FilterIndex must read 3 after the first dialog.
    const QString wave = QStringLiteral("WAVEファイル (*.wav)");
    {
        // Each dialog has its handler in a block of its own, so one handler is destroyed before
        // the next dialog is opened and cannot answer it.
        ModalAnswer answer([&](QWidget* modal) {
            auto* box = qobject_cast<QFileDialog*>(modal);
            QVERIFY(box);
            QCOMPARE(box->selectedNameFilter(), QStringLiteral("MP3ファイル (*.mp3)"));
            box->setDirectory(files.path());
            box->selectNameFilter(wave);
            auto* edit = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(QStringLiteral("a.wav"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        win.Run(QStringLiteral("MmiEditAdd"));
        QVERIFY(answer.Answered);
    }
    QCOMPARE(win.Doc().DataList.size(), std::size_t(1));
    // Left behind in the window's dialog for the next time.
    QCOMPARE(win.P().ItemOpenDlg().FilterIndex, 3);
    QCOMPARE(win.P().ItemOpenDlg().Directory, QDir(files.path()).absolutePath());
    // Another file dialog chooses elsewhere in between, which is where Qt opens the next one that
    // is given no folder: the add dialog keeps its own.
    {
        ModalAnswer answer([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(elsewhere.filePath(QStringLiteral("other.txt")));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QFileDialog other(win.W.get());
        // The handler looks for "fileNameEdit", a child of Qt's own file dialog that a native one
        // does not have.
        other.setOption(QFileDialog::DontUseNativeDialog, true);
        other.setDirectory(elsewhere.path());
        QCOMPARE(other.exec(), int(QDialog::Accepted));
        QVERIFY(answer.Answered);
        // Makes sure of the starting point for the next block: a dialog given no folder would now
        // open elsewhere. Without this the last check could pass even if the add dialog had
        // forgotten its folder.
        QCOMPARE(QFileDialog().directory().absolutePath(), QDir(elsewhere.path()).absolutePath());
    }
    {
        ModalAnswer answer([&](QWidget* modal) {
            auto* box = qobject_cast<QFileDialog*>(modal);
            QVERIFY(box);
            QCOMPARE(box->directory().absolutePath(), QDir(files.path()).absolutePath());
            QCOMPARE(box->selectedNameFilter(), wave);
            // Leaves without a pick, so the list must still hold just the one entry from the first
            // dialog.
            box->reject();
        });
        win.Run(QStringLiteral("MmiEditAdd"));
        QVERIFY(answer.Answered);
    }
    QCOMPARE(win.Doc().DataList.size(), std::size_t(1));
}

void TstEditing::remove_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<Rows>("selected");
    // The button that answers the question, or 0 where no question is expected; remove() then
    // scripts no answer and requires that no message was shown.
    QTest::addColumn<int>("answer");
    QTest::addColumn<Rows>("orderAfter");
    QTest::newRow("menuYes") << "MmiEditDel" << Rows{1, 3} << int(IDYES) << Rows{0, 2, 4};
    QTest::newRow("toolButtonYes") << "MtlEditDel" << Rows{0, 4} << int(IDYES) << Rows{1, 2, 3};
    QTest::newRow("deleteKeyYes") << "Key_Delete" << Rows{2} << int(IDYES) << Rows{0, 1, 3, 4};
    QTest::newRow("no") << "MmiEditDel" << Rows{1, 3} << int(IDNO) << Rows{0, 1, 2, 3, 4};
    QTest::newRow("deleteKeyNo") << "Key_Delete" << Rows{1, 3} << int(IDNO) << Rows{0, 1, 2, 3, 4};
    QTest::newRow("nothingSelected") << "MmiEditDel" << Rows{} << 0 << Rows{0, 1, 2, 3, 4};
    QTest::newRow("deleteKeyNothingSelected") << "Key_Delete" << Rows{} << 0 << Rows{0, 1, 2, 3, 4};
}

void TstEditing::remove()
{
    QFETCH(QString, trigger);
    QFETCH(Rows, selected);
    QFETCH(int, answer);
    QFETCH(Rows, orderAfter);
    Window win(5);
    win.Select(selected);
    if (answer != 0)
        win.Desktop.MessageAnswers.push_back(answer);

    // "Key_Delete" is not an object's name but marks the rows that use the key. A key press needs
    // a shown window, while a command can be run on a hidden one.
    if (trigger == QStringLiteral("Key_Delete")) {
        win.Show();
        QTest::keyClick(win.Box(), Qt::Key_Delete);
    } else {
        win.Run(trigger);
    }

    win.CheckInvariants();
    // The names still carry their first positions, so the order tells which entries are left:
    // removing rows 1 and 3 of five gives 0, 2, 4.
    QCOMPARE(win.Order(), orderAfter);
    if (answer == 0) {
        QVERIFY(win.Desktop.Messages.isEmpty());
        QVERIFY(!win.Doc().EditFlag);
        return;
    }
    QCOMPARE(win.Desktop.Messages.size(), 1);
    const ScriptedDesktop::Message& m = win.Desktop.Messages[0];
    QCOMPARE(m.Text, QStringLiteral("選択された %1個のファイルをリストから削除します。\nよろしいですか？").arg(selected.size()));
    QCOMPARE(m.Caption, QStringLiteral("削除"));
    // Compared whole, so an icon or another default button added to the question would fail here.
    QCOMPARE(m.Flags, unsigned(MB_YESNO));
    // After Yes the selected entries are gone and no other row takes over the selection. After No
    // the selection and the unedited state are both as before.
    if (answer == IDYES) {
        QCOMPARE(win.Selected(), Rows{});
        QVERIFY(win.Doc().EditFlag);
    } else {
        QCOMPARE(win.Selected(), selected);
        QVERIFY(!win.Doc().EditFlag);
    }
}

void TstEditing::removeAllDisablesCommands()
{
    Window win(3);
    win.Select({0, 1, 2});
    win.Desktop.MessageAnswers.push_back(IDYES);
    win.Run(QStringLiteral("MmiEditDel"));
    QVERIFY(win.Doc().DataList.empty());
    QCOMPARE(win.Doc().SelCount, 0);
    // These commands work on selected rows and must go dead with the last of them. Adding and
    // selecting all stay usable on the empty list, as checked below.
    for (const char* name : {"MmiEditDel", "MmiEditUp", "MmiEditBottom", "MmiEditSetCate", "MmiRunNumSelect"})
        QVERIFY2(!win.P().Find<QAction>(name)->isEnabled(), name);
    QVERIFY(!win.P().Find<QToolButton>("MtlEditDel")->isEnabled());
    QVERIFY(win.P().Find<QAction>("MmiEditAdd")->isEnabled());
    QVERIFY(win.P().Find<QAction>("MmiEditSelect")->isEnabled());
}

// One mouse click on a list row, as clickSelects() and listKeys() replay it through
// Window::Press(). Column is the object name of the column clicked.
struct ListClick {
    const char* Column;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Modifiers;
    int Row;
};
// Lets a whole series of clicks stand in one cell of a test table.
Q_DECLARE_METATYPE(QList<ListClick>)

void TstEditing::clickSelects_data()
{
    QTest::addColumn<Rows>("selectedBefore");
    QTest::addColumn<QList<ListClick>>("clicks");
    QTest::addColumn<Rows>("selectedAfter");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<bool>("dragging");
    const auto none = Qt::NoModifier;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    QTest::newRow("plain") << Rows{0, 4} << QList<ListClick>{{"NameImg", Qt::LeftButton, none, 2}} << Rows{2} << 2
                           << false;
    // Ctrl+click adds and does not toggle: the click on 2 gives {2}, the first Ctrl+click on 3
    // gives {2, 3}, and the second leaves 3 selected. Taking a row out is left to the Space key,
    // see listKeys_data().
    QTest::newRow("ctrlTwiceOnPathColumn")
        << Rows{} << QList<ListClick>{{"NameImg", Qt::LeftButton, none, 2}, {"PathImg", Qt::LeftButton, ctrl, 3},
                                      {"PathImg", Qt::LeftButton, ctrl, 3}}
        << Rows{2, 3} << 3 << false;
    // The range runs from the anchor to the clicked row in either direction, here from 3 up to 0,
    // and the clicked row then becomes the anchor.
    QTest::newRow("shiftRangeOnCateColumn")
        << Rows{} << QList<ListClick>{{"NameImg", Qt::LeftButton, none, 3}, {"CateImg", Qt::LeftButton, shift, 0}}
        << Rows{0, 1, 2, 3} << 0 << false;
    // Shift+click adds its range to what is selected. The clicks on 4 and 2 give {2, 4} with the
    // anchor at 2, then Shift on 1 adds rows 1 to 2, which makes {1, 2, 4}.
    QTest::newRow("shiftAddsToCtrl")
        << Rows{} << QList<ListClick>{{"NameImg", Qt::LeftButton, none, 4}, {"NameImg", Qt::LeftButton, ctrl, 2},
                                      {"NameImg", Qt::LeftButton, shift, 1}}
        << Rows{1, 2, 4} << 1 << false;
    // A button other than the left one clears the selection and leaves no anchor, shown as -1,
    // even when the row clicked was itself selected, as in the next row of the table.
    QTest::newRow("rightClears") << Rows{1, 2} << QList<ListClick>{{"NameImg", Qt::RightButton, none, 0}} << Rows{}
                                 << -1 << false;
    QTest::newRow("middleClears") << Rows{3} << QList<ListClick>{{"PathImg", Qt::MiddleButton, none, 3}} << Rows{}
                                  << -1 << false;
    // With no anchor left by the right click, the range starts at the first row, so Shift on 3
    // selects 0 to 3 and not 3 to 4.
    QTest::newRow("shiftAfterRight")
        << Rows{} << QList<ListClick>{{"NameImg", Qt::LeftButton, none, 4}, {"NameImg", Qt::RightButton, none, 4},
                                      {"NameImg", Qt::LeftButton, shift, 3}}
        << Rows{0, 1, 2, 3} << 3 << false;
    // Ctrl wins when both are held: row 3 is added alone, and rows 1 and 2 between it and the
    // anchor stay unselected.
    QTest::newRow("ctrlShiftActsAsCtrl")
        << Rows{} << QList<ListClick>{{"NameImg", Qt::LeftButton, none, 0},
                                      {"NameImg", Qt::LeftButton, ctrl | shift, 3}}
        << Rows{0, 3} << 3 << false;
}

void TstEditing::clickSelects()
{
    QFETCH(Rows, selectedBefore);
    QFETCH(QList<ListClick>, clicks);
    QFETCH(Rows, selectedAfter);
    QFETCH(int, anchorAfter);
    QFETCH(bool, dragging);
    Window win(5);
    win.Select(selectedBefore);
    win.Show();
    for (const ListClick& c : clicks) {
        win.Press(c.Column, c.Button, c.Modifiers, c.Row);
        win.CheckInvariants();
    }
    QCOMPARE(win.Selected(), selectedAfter);
    QCOMPARE(win.Doc().SelAnchor, anchorAfter);
    QCOMPARE(win.W->CurrentRow(), clicks.back().Row);  // whatever the button
    // A click is a press and a release, so no drag may be left open. Otherwise later mouse moves
    // would scroll and extend the selection.
    QCOMPARE(win.P().Dragging(), dragging);
    QCOMPARE(win.Order(), (Rows{0, 1, 2, 3, 4}));
    QVERIFY(!win.Doc().EditFlag);
}

void TstEditing::clickRepaintsHighlight()
{
    Window win(5);
    win.Show();
    const int h = win.P().LineHeight();
    auto rowColour = [&](const char* column, int row) {
        // The column is grabbed as it is painted now. The row's place is reckoned from the top of
        // the picture, which holds because five rows are not scrolled.
        ListColumn* c = win.Column(column);
        // Clear of the text at the left and of the focus frame's edge at the right.
        return c->grab().toImage().pixelColor(c->width() - 4, row * h + h / 2);
    };
    const QColor highlight = win.Column("NameImg")->palette().color(QPalette::Active, QPalette::Highlight);
    // If the highlight were white too, the comparisons below could not tell a selected row from an
    // unselected one.
    QVERIFY(highlight != QColor(Qt::white));

    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, 1);
    win.Press("NameImg", Qt::LeftButton, Qt::ControlModifier, 3);
    for (const char* column : {"CateImg", "NameImg", "PathImg"}) {
        for (int row = 0; row < 5; ++row) {
            const bool selected = row == 1 || row == 3;
            QCOMPARE(rowColour(column, row), selected ? highlight : QColor(Qt::white));
        }
    }
    // A plain click must repaint the rows that lose the selection as well as the clicked one, so 1
    // and 3 are looked at again.
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, 2);
    QCOMPARE(rowColour("NameImg", 1), QColor(Qt::white));
    QCOMPARE(rowColour("NameImg", 2), highlight);
    QCOMPARE(rowColour("NameImg", 3), QColor(Qt::white));
}

void TstEditing::clickFocusesListForKeys()
{
    Window win(4);
    win.Show();
    auto* box = win.Box();
    // The list must start without the focus, or the check after the click would prove nothing.
    QVERIFY(!box->hasFocus());
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, 1);
    QVERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(win.Selected(), (Rows{0, 1, 2, 3}));
    QVERIFY(!win.Doc().EditFlag);
    // They are the menu items' own shortcuts, shown there.
    QCOMPARE(win.P().Find<QAction>("MmiEditDel")->shortcut(), QKeySequence(QKeySequence::Delete));
    QCOMPARE(win.P().Find<QAction>("MmiEditSelect")->shortcut(), QKeySequence(QKeySequence::SelectAll));
}

void TstEditing::viewScrollsByRows()
{
    Window win(300);
    win.Show();
    QScrollBar* bar = win.Bar();
    const int page = win.PageRows();
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), page);
    // The last possible first row is the one that leaves the last row whole at the bottom, so the
    // bar ends a page short of 300.
    QCOMPARE(bar->maximum(), 300 - page);

    // A notch of the wheel scrolls the desktop's wheel lines, in rows.
    auto wheel = [&](int notches) {
        QWidget* view = win.Box()->viewport();
        const QPointF at(10, 10);
        // A notch of a wheel is 120 units, and a negative angle turns toward the user, which
        // scrolls down. Two notches send -240 and must move by twice the wheel lines.
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    };
    const int lines = QApplication::wheelScrollLines();
    // Two notches must fit before the end of the list, or the bar would stop early and the sums
    // below would not come out.
    QVERIFY(lines > 0 && 2 * lines < bar->maximum());
    wheel(2);
    QCOMPARE(bar->value(), 2 * lines);
    wheel(-1);
    QCOMPARE(bar->value(), lines);

    // The columns paint from the first row in view, where a press lands on it.
    const int top = bar->value();
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, top + 1);
    QCOMPARE(win.Selected(), Rows{top + 1});
    QCOMPARE(bar->value(), top);
    const QColor highlight = win.Column("NameImg")->palette().color(QPalette::Active, QPalette::Highlight);
    const int h = win.P().LineHeight();
    for (const char* name : {"CateImg", "NameImg", "PathImg"}) {
        ListColumn* c = win.Column(name);
        const QImage pic = c->grab().toImage();
        // Only the second row in view may be highlighted, and in all three columns, which shows
        // that painting and clicking use the same first row.
        for (int r = 0; r < page; ++r)
            QCOMPARE(pic.pixelColor(c->width() - 4, r * h + h / 2) == highlight, r == 1);
    }
    // Paging the bar moves by the rows in view; its end shows the last row whole.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(bar->value(), top + page);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QVERIFY(win.InView(299));
}

void TstEditing::lastOfTwoMillionRowsCanBeClicked()
{
    // Far more rows than a widget could be tall at their height in pixels.
    constexpr int n = 2'000'000;
    Window win;
    std::vector<TData> entries = Entries(n);
    // The last entry is unlike the others, so finding it again after saving proves that the very
    // row that was clicked is the one written.
    entries.back() = TData("/music/end/", "last.mp3", "CF");
    win.Fill(std::move(entries));
    win.Show();
    // Checks that the case is as large as meant. QWIDGETSIZE_MAX is 16777215, so two million rows
    // pass it from a height of 9 pixels on.
    QVERIFY(static_cast<long long>(n) * win.P().LineHeight() > QWIDGETSIZE_MAX);

    win.Bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(win.Bar()->value(), n - win.PageRows());
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, n - 1);
    QCOMPARE(win.Selected(), Rows{n - 1});
    QCOMPARE(win.W->CurrentRow(), n - 1);
    // Painted as selected where it was clicked.
    ListColumn* name = win.Column("NameImg");
    const QColor highlight = name->palette().color(QPalette::Active, QPalette::Highlight);
    QCOMPARE(name->grab().toImage().pixelColor(name->width() - 4, win.RowPoint(n - 1).y()), highlight);

    const std::string path = win.Path(QStringLiteral("long.txt")).toStdString();
    // Save() returns its error text, and an empty string means it succeeded.
    QCOMPARE(win.Doc().Save(path), std::string());
    const ListFileReadResult read = OpenListFile(path);
    QVERIFY(read);
    const EntryList& saved = read.State->Entries;
    QCOMPARE(saved.size(), std::size_t(n));
    QCOMPARE(saved.back(), win.Doc().DataList[static_cast<std::size_t>(win.Selected().front())]);
    QCOMPARE(saved.back(), TData("/music/end/", "last.mp3", "CF"));
    // The index n - 2 is also the entry's number, so the neighbour of the last row shows that
    // nothing slipped by one on the way through the file.
    QCOMPARE(saved[n - 2], TData("/music/", "e1999998.mp3", "AA"));
}

void TstEditing::anchorOutlivesNewList()
{
    Window win(10);
    win.W->resize(600, 600);  // all ten rows in view
    win.Show();
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, 9);
    QCOMPARE(win.Doc().SelAnchor, 9);
    // A list cut down to five, as New or Open would leave another one.
    win.Fill(Entries(5));
    win.Press("NameImg", Qt::LeftButton, Qt::ShiftModifier, 1);
    // The anchor still says 9, but the list now ends at row 4. The range has to be cut to the rows
    // there are, giving 1 to 4, and the count must not include rows that no longer exist.
    QCOMPARE(win.Selected(), (Rows{1, 2, 3, 4}));
    QCOMPARE(win.Doc().SelCount, 4);
}

// One key press sent to the list by listKeys(). The Ctrl modifier also tells that test to expect
// an edited list.
struct ListKeyPress {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};
Q_DECLARE_METATYPE(QList<ListKeyPress>)

void TstEditing::listKeys_data()
{
    QTest::addColumn<QList<ListClick>>("clicks");  // none: the list takes the focus without a click
    QTest::addColumn<QList<ListKeyPress>>("keys");
    QTest::addColumn<Rows>("selectedAfter");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<Rows>("orderAfter");
    const Rows same{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto none = Qt::NoModifier;
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    auto click = [](int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return ListClick{"NameImg", Qt::LeftButton, m, row};
    };
    using Clicks = QList<ListClick>;
    using Keys = QList<ListKeyPress>;
    // A plain arrow starts from the current row, the one clicked last, and drops the other
    // selected rows: from {1, 4} with 4 current it goes to 5 alone.
    QTest::newRow("downSelectsTheNextRowAlone") << Clicks{click(1), click(4, ctrl)} << Keys{{Qt::Key_Down, none}}
                                                << Rows{5} << 5 << 5 << same;
    QTest::newRow("upSelectsThePreviousRowAlone") << Clicks{click(2)} << Keys{{Qt::Key_Up, none}} << Rows{1} << 1 << 1
                                                  << same;
    QTest::newRow("upStaysAtTheTop") << Clicks{click(0)} << Keys{{Qt::Key_Up, none}} << Rows{0} << 0 << 0 << same;
    QTest::newRow("downStaysAtTheEnd") << Clicks{click(9)} << Keys{{Qt::Key_Down, none}} << Rows{9} << 9 << 9 << same;
    // Arrow keys on the keypad come with a modifier of their own, which must not be taken for
    // Shift or Ctrl.
    QTest::newRow("keypadDown") << Clicks{click(2)} << Keys{{Qt::Key_Down, Qt::KeypadModifier}} << Rows{3} << 3 << 3
                                << same;
    // The anchor moves along with the current row at each step, so the rows 2, 3 and 4 are
    // gathered from two short ranges, 2 to 3 and 3 to 4.
    QTest::newRow("shiftDownExtends") << Clicks{click(2)} << Keys{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}}
                                      << Rows{2, 3, 4} << 4 << 4 << same;
    QTest::newRow("shiftUpExtends") << Clicks{click(5)} << Keys{{Qt::Key_Up, shift}, {Qt::Key_Up, shift}}
                                    << Rows{3, 4, 5} << 3 << 3 << same;
    // As Shift+click, Shift adds: going back takes no row out.
    QTest::newRow("shiftBackKeepsTheRows")
        << Clicks{click(2)} << Keys{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Up, shift}}
        << Rows{2, 3, 4} << 3 << 3 << same;
    // The range is added from the current row: rows 5 to 6 join row 0, which Shift leaves
    // selected.
    QTest::newRow("shiftKeepsACtrlSelection") << Clicks{click(0), click(5, ctrl)} << Keys{{Qt::Key_Down, shift}}
                                              << Rows{0, 5, 6} << 6 << 6 << same;
    QTest::newRow("end") << Clicks{click(4)} << Keys{{Qt::Key_End, none}} << Rows{9} << 9 << 9 << same;
    QTest::newRow("home") << Clicks{click(4)} << Keys{{Qt::Key_Home, none}} << Rows{0} << 0 << 0 << same;
    QTest::newRow("shiftEnd") << Clicks{click(7)} << Keys{{Qt::Key_End, shift}} << Rows{7, 8, 9} << 9 << 9 << same;
    QTest::newRow("shiftHome") << Clicks{click(2)} << Keys{{Qt::Key_Home, shift}} << Rows{0, 1, 2} << 0 << 0 << same;
    // Space toggles the current row. It takes 3 out of {1, 3}, but 3 remains both the current row
    // and the anchor.
    QTest::newRow("spaceTakesTheCurrentRowOut") << Clicks{click(1), click(3, ctrl)} << Keys{{Qt::Key_Space, none}}
                                                << Rows{1} << 3 << 3 << same;
    QTest::newRow("spaceTwicePutsItBack") << Clicks{click(1), click(3, ctrl)}
                                          << Keys{{Qt::Key_Space, none}, {Qt::Key_Space, none}} << Rows{1, 3} << 3 << 3
                                          << same;
    // A right click clears the selection yet makes its row the current one, so Space has row 4 to
    // work on.
    QTest::newRow("spaceAddsTheCurrentRow") << Clicks{{"NameImg", Qt::RightButton, none, 4}}
                                            << Keys{{Qt::Key_Space, none}} << Rows{4} << 4 << 4 << same;
    QTest::newRow("focusWithoutAClickStartsAtTheFirstRow") << Clicks{} << Keys{{Qt::Key_Space, none}} << Rows{0} << 0
                                                           << 0 << same;
    // Ctrl+arrows are the ↑ ↓ buttons; the current row and the anchor stay on their entries.
    QTest::newRow("ctrlUpMovesTheSelectedRows") << Clicks{click(2), click(5, ctrl)} << Keys{{Qt::Key_Up, ctrl}}
                                                << Rows{1, 4} << 4 << 4 << Rows{0, 2, 1, 3, 5, 4, 6, 7, 8, 9};
    QTest::newRow("ctrlDownTwice") << Clicks{click(2)} << Keys{{Qt::Key_Down, ctrl}, {Qt::Key_Down, ctrl}} << Rows{4}
                                   << 4 << 4 << Rows{0, 1, 3, 4, 2, 5, 6, 7, 8, 9};
    // A run of selected rows moves as a block: rows 2 and 3 go down one place, and entry 4, which
    // was below them, passes above both.
    QTest::newRow("ctrlDownOnARunFromShift")
        << Clicks{click(2)} << Keys{{Qt::Key_Down, shift}, {Qt::Key_Down, ctrl}} << Rows{3, 4} << 4 << 4
        << Rows{0, 1, 4, 2, 3, 5, 6, 7, 8, 9};
    QTest::newRow("ctrlUpAtTheTop") << Clicks{click(0)} << Keys{{Qt::Key_Up, ctrl}} << Rows{0} << 0 << 0 << same;
    // After the clicks rows 2 and 3 are selected and 2 is current; Space takes 2 out. Ctrl+Up then
    // moves entry 3 up to row 2, which pushes entry 2 down to row 3, and the current row goes down
    // with it though it is not selected.
    QTest::newRow("unselectedCurrentRowStaysOnItsEntry")
        << Clicks{click(3), click(2, ctrl)} << Keys{{Qt::Key_Space, none}, {Qt::Key_Up, ctrl}} << Rows{2} << 3 << 3
        << Rows{0, 1, 3, 2, 4, 5, 6, 7, 8, 9};
}

void TstEditing::listKeys()
{
    QFETCH(QList<ListClick>, clicks);
    QFETCH(QList<ListKeyPress>, keys);
    QFETCH(Rows, selectedAfter);
    QFETCH(int, currentAfter);
    QFETCH(int, anchorAfter);
    QFETCH(Rows, orderAfter);
    Window win(10);
    win.W->resize(600, 600);  // all ten rows in view
    win.Show();
    for (const ListClick& c : clicks)
        win.Press(c.Column, c.Button, c.Modifiers, c.Row);
    // A row of the table without clicks gives the list the focus as the Tab key would, so there is
    // no clicked row to start from.
    if (clicks.isEmpty())
        win.Box()->setFocus(Qt::TabFocusReason);
    QVERIFY(win.Box()->hasFocus());
    for (const ListKeyPress& k : keys) {
        QTest::keyClick(win.Box(), k.Key, k.Modifiers);
        win.CheckInvariants();
    }
    QCOMPARE(win.Selected(), selectedAfter);
    QCOMPARE(win.W->CurrentRow(), currentAfter);
    QCOMPARE(win.Doc().SelAnchor, anchorAfter);
    QCOMPARE(win.Order(), orderAfter);
    // Only the moves, Ctrl+arrows, edit the list.
    QCOMPARE(win.Doc().EditFlag, std::any_of(keys.begin(), keys.end(), [](const ListKeyPress& k) {
                 return k.Modifiers.testFlag(Qt::ControlModifier);
             }));
    QVERIFY(win.Box()->hasFocus());
}

void TstEditing::pageKeysMoveByTheRowsInView()
{
    Window win(300);
    win.Show();
    const int page = win.PageRows();
    // Two pages down must stay well inside the 300 rows, or the steps below would be cut short by
    // the end of the list.
    QVERIFY(page > 2 && page < 100);
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(win.Box(), k, m); };
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, 0);

    key(Qt::Key_PageDown);
    QCOMPARE(win.W->CurrentRow(), page);
    QCOMPARE(win.Selected(), Rows{page});
    QVERIFY(win.InView(page));
    key(Qt::Key_PageDown);
    QCOMPARE(win.W->CurrentRow(), 2 * page);
    QVERIFY(win.InView(2 * page));
    // Shift adds the rows on the way back, so the run holds both ends: from page to 2 * page is
    // page + 1 rows, one more than fits in the view.
    key(Qt::Key_PageUp, Qt::ShiftModifier);
    QCOMPARE(win.W->CurrentRow(), page);
    Rows run;
    for (int r = page; r <= 2 * page; ++r)
        run.append(r);
    QCOMPARE(win.Selected(), run);
    QVERIFY(win.InView(page));

    // One row past the view's end brings that row in at the bottom, no further.
    const int below = win.Bar()->value() + page;
    // The last row in view becomes the current one, so the next Down has to go to the first row
    // below the view.
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, below - 1);
    const int before = win.Bar()->value();
    key(Qt::Key_Down);
    QVERIFY(win.InView(below));
    // This row and "below" are page - 1 apart, so both can be in view only if they are its first
    // and last rows. That pins the view to one exact place.
    QVERIFY(win.InView(below - page + 1));
    QVERIFY(win.Bar()->value() > before);

    key(Qt::Key_End);
    QCOMPARE(win.W->CurrentRow(), 299);
    QCOMPARE(win.Bar()->value(), win.Bar()->maximum());
    key(Qt::Key_PageDown);
    QCOMPARE(win.W->CurrentRow(), 299);
    key(Qt::Key_Home);
    QCOMPARE(win.W->CurrentRow(), 0);
    QCOMPARE(win.Bar()->value(), 0);
    key(Qt::Key_PageUp);
    QCOMPARE(win.W->CurrentRow(), 0);
    QCOMPARE(win.Selected(), Rows{0});
    QVERIFY(!win.Doc().EditFlag);
}

void TstEditing::focusFrameOnlyWhileTheListHasTheFocus_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("selectedCurrentRow") << true;
    QTest::newRow("unselectedCurrentRow") << false;
}

void TstEditing::focusFrameOnlyWhileTheListHasTheFocus()
{
    QFETCH(bool, selected);
    Window win(5);
    win.Show();
    const int h = win.P().LineHeight();
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, 2);
    // Space takes the row out of the selection but leaves it current, so the frame has to be drawn
    // on an unselected row.
    if (!selected)
        QTest::keyClick(win.Box(), Qt::Key_Space);
    QCOMPARE(win.Selected(), selected ? Rows{2} : Rows{});
    const QPalette& pal = win.Column("NameImg")->palette();
    // On the highlight the frame has the colour of selected text, elsewhere that of plain text.
    // The text in the row uses the same colour, which is why the pixels are compared with an
    // unfocused picture and not just counted.
    const QColor frame = pal.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor plain = pal.color(QPalette::Active, QPalette::Text);

    // Pixels of the colour in a band of rows, or down one pixel column of a row.
    auto count = [&](const QImage& img, int top, int bottom, int left, int right, const QColor& colour) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += img.pixelColor(x, y) == colour;
        return n;
    };
    // A picture of a column with the width of its visible part, as part of a column may lie under
    // the scroll bar.
    struct Shot {
        QImage Image;
        int Shown;
    };
    auto shoot = [&] {
        QList<Shot> shots;
        for (const char* name : {"CateImg", "NameImg", "PathImg"})
            shots.append({win.Column(name)->grab().toImage(), win.Column(name)->ShownWidth()});
        return shots;
    };
    QVERIFY(win.Box()->hasFocus());
    const QList<Shot> focused = shoot();
    // Moves the focus to a button so that the same rows can be painted again without the frame;
    // selection and current row stay the same.
    win.P().Find<QPushButton>("Exit")->setFocus();
    QVERIFY(!win.Box()->hasFocus());
    const QList<Shot> unfocused = shoot();

    for (int c = 0; c < 3; ++c) {
        const QImage& with = focused[c].Image;
        const QImage& without = unfocused[c].Image;
        const int right = focused[c].Shown - 1;
        // The top and bottom edges run across every column.
        for (int edge : {2 * h, 3 * h - 1}) {
            // Text in the same colour is in both pictures and cancels out, leaving what the frame
            // adds. A third of the width is enough, so the frame need not be a solid line.
            const int gained = count(with, edge, edge, 0, right, frame) - count(without, edge, edge, 0, right, frame);
            QVERIFY2(gained >= right / 3, qPrintable(QStringLiteral("column %1 edge %2: %3").arg(c).arg(edge).arg(gained)));
        }
        // The left edge in the first column, the right one where the last column's visible part ends.
        const int side = c == 0 ? 0 : c == 2 ? right : -1;
        if (side >= 0)
            QVERIFY(count(with, 2 * h, 3 * h - 1, side, side, frame) - count(without, 2 * h, 3 * h - 1, side, side, frame) >=
                    h / 3);
        // The other rows are the same with or without the focus.
        for (int row : {1, 3})
            QCOMPARE(count(with, row * h, row * h + h - 1, 0, right, plain),
                     count(without, row * h, row * h + h - 1, 0, right, plain));
    }
}

void TstEditing::cutRowShowsItsWholeNameAndFolder_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("top");  // the first row in view; the long texts stand in the rows after it
    QTest::addColumn<int>("row");  // counted from the first in view
    QTest::addColumn<bool>("tip");
    QTest::newRow("fits") << "NameImg" << 0 << 0 << false;
    QTest::newRow("nameCut") << "NameImg" << 0 << 1 << true;
    QTest::newRow("nameCutOverTheCategory") << "CateImg" << 0 << 1 << true;
    QTest::newRow("folderCut") << "PathImg" << 0 << 2 << true;
    QTest::newRow("folderUnderTheScrollBar") << "PathImg" << 0 << 3 << true;
    QTest::newRow("fitsScrolled") << "NameImg" << 50 << 0 << false;
    QTest::newRow("nameCutScrolled") << "NameImg" << 50 << 1 << true;
    QTest::newRow("folderUnderTheScrollBarScrolled") << "PathImg" << 50 << 3 << true;
}

void TstEditing::cutRowShowsItsWholeNameAndFolder()
{
    QFETCH(QString, column);
    QFETCH(int, top);
    QFETCH(int, row);
    QFETCH(bool, tip);
    Window win(100);  // with a scroll bar
    win.Show();
    auto& list = win.Doc().DataList;
    QString longName;
    QString longFolder = QStringLiteral("/");
    for (int i = 0; i < 20; ++i) {
        longName += QStringLiteral("とても長い名前");
        longFolder += QStringLiteral("フォルダ%1/").arg(i);
    }
    // Markup in a name is shown as it is.
    list.Set(top + 1, TData("/m/", ("<i>" + longName + " & .mp3").toStdString(), "AA"));
    list.Set(top + 2, TData(longFolder.toStdString(), "b.mp3", "AA"));
    // A folder as wide as its column, but not as the part that the scroll bar leaves in view.
    ListColumn* path = win.Column("PathImg");
    // The scroll bar must cover more than 10 pixels of the column, or there would be no room for a
    // folder name that fits the column but not its visible part.
    QVERIFY(path->ShownWidth() + 10 < path->width());
    QString hidden = QStringLiteral("/");
    // Adds one narrow letter at a time and stops at the first width beyond the visible part. The
    // check after the loop makes sure that the text still fits the whole column, so only the
    // scroll bar cuts it.
    while (path->fontMetrics().horizontalAdvance(hidden) <= path->ShownWidth())
        hidden += QLatin1Char('x');
    QVERIFY(path->fontMetrics().horizontalAdvance(hidden) <= path->width());
    list.Set(top + 3, TData(hidden.toStdString(), "c.mp3", "AA"));
    // The entries were changed in the list directly and not by a command, so the view has to be
    // drawn again by hand.
    win.P().DrawList();
    win.Bar()->setValue(top);
    QCOMPARE(win.Bar()->value(), top);

    auto hover = [&](ListColumn* c, int r) {
        // The event is sent straight to the column at the row's middle as it is scrolled now; r
        // counts from the first row in view.
        const QPoint at = win.RowPoint(top + r);
        QHelpEvent e(QEvent::ToolTip, at, c->mapToGlobal(at));
        QApplication::sendEvent(c, &e);
    };
    if (!tip) {  // a tip of a cut row first, which must go
        hover(win.Column("NameImg"), 1);
        QVERIFY(QToolTip::isVisible());
    }
    hover(win.Column(qPrintable(column)), row);
    if (!tip) {
        // Waited for, since Qt hides a tooltip with a short delay.
        QTRY_VERIFY(!QToolTip::isVisible());
        return;
    }
    QVERIFY(QToolTip::isVisible());
    QTextDocument shown;
    // Reading the tip as HTML and then as plain text undoes its escaping. A name with "<i>" and
    // "&" comes back letter for letter only if the tip did not treat it as markup.
    shown.setHtml(QToolTip::text());
    const EntryView d = list[static_cast<std::size_t>(top + row)];
    // The tip names the row and not the column: name and folder both appear, whichever column is
    // pointed at.
    QCOMPARE(shown.toPlainText(), QString::fromUtf8(d.Name) + QLatin1Char('\n') + QString::fromUtf8(d.Path));
    // The tip belongs to the whole application and would otherwise still be there when the next
    // row of the table starts.
    QToolTip::hideText();
}

void TstEditing::selectAll_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("by");  // the menu item, or Ctrl+A with the focus on the list or a button
    QTest::newRow("menuFour") << 4 << "menu";
    QTest::newRow("menuEmpty") << 0 << "menu";
    QTest::newRow("ctrlAFour") << 4 << "ListScrollBox";
    QTest::newRow("ctrlAOnAButton") << 4 << "ItemUp";
}

void TstEditing::selectAll()
{
    QFETCH(int, count);
    QFETCH(QString, by);
    Window win(count);
    // Besides giving a selection to replace, this enables the ItemUp button, which is disabled
    // without one and could not take the focus in the last row of the table.
    if (count > 0)
        win.Select({1});
    if (by != QStringLiteral("menu")) {
        win.Show();
        QWidget* focus = win.P().Find<QWidget>(qPrintable(by));
        focus->setFocus();
        QCOMPARE(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    } else {
        QVERIFY(win.P().Find<QAction>("MmiEditSelect")->isEnabled());
        win.Run(QStringLiteral("MmiEditSelect"));
    }
    win.CheckInvariants();
    QCOMPARE(win.Doc().SelCount, count);
    QVERIFY(!win.Doc().EditFlag);
}

void TstEditing::autoScroll()
{
    Window win(300);
    win.Show();
    ListColumn* column = win.Column("NameImg");
    QScrollBar* bar = win.Bar();
    const int height = win.Box()->viewport()->height();
    QVERIFY(bar->maximum() > 100);
    bar->setValue(60);
    // Moves with the left button held: Y below the top of the view, wherever the pointer is.
    auto moveTo = [&](int y) {
        // The event is made by hand because the point lies outside the column, and the left button
        // is reported as held only while the window is dragging, as a real mouse would do after a
        // press.
        QMouseEvent e(QEvent::MouseMove, QPointF(5, y), column->mapToGlobal(QPointF(5, y)), Qt::NoButton,
                      win.P().Dragging() ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(column, &e);
    };
    auto due = [&win] {  // the last steps lie a clock unit or more back
        // A step is allowed again once the clock has passed the time of the last one. Setting both
        // times one unit back makes the next move scroll at once, without waiting.
        win.P().ScrollUpTime() = platform::Clock() - 1;
        win.P().ScrollDownTime() = platform::Clock() - 1;
    };

    // Moving without a held button scrolls nothing.
    due();
    moveTo(-10);
    QCOMPARE(bar->value(), 60);

    QTest::mousePress(column, Qt::LeftButton, Qt::NoModifier, win.RowPoint(62));
    QVERIFY(win.P().Dragging());
    const Rows selected = win.Selected();
    QCOMPARE(selected, Rows{62});

    // A step is one row.
    due();
    // The pointer must be more than 5 pixels outside the view: -5 does nothing, -6 scrolls one
    // row. The same holds below the view, at height + 5 and height + 6.
    moveTo(-5);  // 5 pixels above: not yet
    QCOMPARE(bar->value(), 60);
    moveTo(-6);
    QCOMPARE(bar->value(), 59);
    // A second step in the same clock unit waits.
    win.P().ScrollUpTime() = platform::Clock() + 1000;
    moveTo(-10);
    QCOMPARE(bar->value(), 59);
    // Upward and downward steps are timed apart.
    win.P().ScrollDownTime() = platform::Clock() - 1;
    moveTo(height + 5);  // 5 pixels below: not yet
    QCOMPARE(bar->value(), 59);
    moveTo(height + 6);
    QCOMPARE(bar->value(), 60);
    // Back inside the area: no step.
    due();
    moveTo(20);
    QCOMPARE(bar->value(), 60);
    // Up to the top, stopping there.
    for (int i = 0; i < 70; ++i) {
        due();
        moveTo(-10);
    }
    QCOMPARE(bar->value(), 0);
    // Down to the end, stopping there.
    bar->setValue(bar->maximum() - 2);
    for (int i = 0; i < 5; ++i) {
        due();
        moveTo(height + 10);
    }
    QCOMPARE(bar->value(), bar->maximum());
    // The rows passed over are selected, from the pressed one to the last in view, as Shift+click
    // would select them.
    Rows range;
    // The drag went above row 62 before it went below it. That only 62 to 299 are selected shows
    // that the range is measured anew from the pressed row and the rows above have been let go.
    for (int r = 62; r < 300; ++r)
        range.append(r);
    QCOMPARE(win.Selected(), range);
    QCOMPARE(win.P().W.CurrentRow(), 299);

    bar->setValue(60);
    QTest::mouseRelease(column, Qt::LeftButton, Qt::NoModifier, win.RowPoint(62));
    QVERIFY(!win.P().Dragging());
    // With steps due and the pointer outside the view, only the released button can be what keeps
    // the list still.
    due();
    moveTo(-10);
    QCOMPARE(bar->value(), 60);
    QVERIFY(!win.Doc().EditFlag);
}

// Held still below the list, the pointer sends no moves: the list goes on scrolling, and the range
// grows with it; back inside, it stops, and the rows left are taken off the range.
void TstEditing::autoScrollGoesOnWithTheMouseHeldStill()
{
    // Long enough for the list not to reach its end while the test waits, as the bar must still be
    // moving when it is looked at the second time.
    Window win(2000);
    win.Show();
    ListColumn* column = win.Column("NameImg");
    QScrollBar* bar = win.Bar();
    const int height = win.Box()->viewport()->height();
    auto moveTo = [&](int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, y), column->mapToGlobal(QPointF(5, y)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(column, &e);
    };
    QTest::mousePress(column, Qt::LeftButton, Qt::NoModifier, win.RowPoint(2));
    // This is the only move sent. The waits below run the event loop, so every further row has to
    // come from the window itself.
    moveTo(height + 8);  // just below, and held there
    QTRY_VERIFY(bar->value() >= 5);
    const int near = bar->value();
    QTRY_VERIFY(bar->value() > near);
    const int last = win.Selected().last();
    QCOMPARE(win.Selected().first(), 2);
    // Rows 2 to last are last - 2 + 1 = last - 1 rows, so the size proves that the range has no
    // gap where the list scrolled.
    QCOMPARE(win.Selected().size(), last - 1);
    QCOMPARE(last, bar->value() + win.PageRows() - 1);

    moveTo(height / 2);  // back inside: no more scrolling
    const int inside = bar->value();
    // Long enough for a scrolling that had not been stopped to show as a changed bar.
    QTest::qWait(150);
    QCOMPARE(bar->value(), inside);
    // The range ends at the row under the pointer. With the bar at 8, a view of 300 pixels and
    // rows of 20, that is 8 + 150 / 20 = 15.
    QCOMPARE(win.Selected().last(), inside + (height / 2) / win.P().LineHeight());
    QTest::mouseRelease(column, Qt::LeftButton, Qt::NoModifier, QPoint(5, height / 2));
    // moveTo() still reports the left button as held, so it is the release before it, and not the
    // event's button, that must have ended the drag.
    moveTo(height + 50);
    QTest::qWait(100);
    QCOMPARE(bar->value(), inside);
}

void TstEditing::reorder_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<Rows>("orderAfter");
    QTest::addColumn<Rows>("selectedAfter");
    QTest::addColumn<bool>("edited");
    // Neighbours move as a block: entries 2 and 3 go up past entry 1, which ends up below both.
    QTest::newRow("upButton") << "ItemUp" << Rows{2, 3} << Rows{0, 2, 3, 1, 4} << Rows{1, 2} << true;
    // Rows already at the top stay, and no selected row passes another: 0 and 1 cannot move, while
    // 3 changes places with 2.
    QTest::newRow("upMenuStuckAtTop") << "MmiEditUp" << Rows{0, 1, 3} << Rows{0, 1, 3, 2, 4} << Rows{0, 1, 2} << true;
    QTest::newRow("downButton") << "ItemDown" << Rows{1, 3} << Rows{0, 2, 1, 4, 3} << Rows{2, 4} << true;
    // No row can go down, yet the list counts as edited. Only a command without any selected row,
    // as in the last two cases, leaves the flag alone.
    QTest::newRow("downMenuNothingMoves") << "MmiEditDown" << Rows{3, 4} << Rows{0, 1, 2, 3, 4} << Rows{3, 4} << true;
    // Rows sent to an end keep their order among themselves, so 1 stays above 3.
    QTest::newRow("topButton") << "ItemTop" << Rows{1, 3} << Rows{1, 3, 0, 2, 4} << Rows{0, 1} << true;
    QTest::newRow("bottomMenu") << "MmiEditBottom" << Rows{0, 2} << Rows{1, 3, 4, 0, 2} << Rows{3, 4} << true;
    QTest::newRow("upNothingSelected") << "ItemUp" << Rows{} << Rows{0, 1, 2, 3, 4} << Rows{} << false;
    QTest::newRow("bottomNothingSelected") << "ItemBottom" << Rows{} << Rows{0, 1, 2, 3, 4} << Rows{} << false;
}

void TstEditing::reorder()
{
    QFETCH(QString, trigger);
    QFETCH(Rows, selected);
    QFETCH(Rows, orderAfter);
    QFETCH(Rows, selectedAfter);
    QFETCH(bool, edited);
    Window win(5);
    win.Select(selected);
    win.Run(trigger);
    win.CheckInvariants();
    QCOMPARE(win.Order(), orderAfter);
    QCOMPARE(win.Selected(), selectedAfter);
    QCOMPARE(win.Doc().EditFlag, edited);
}

void TstEditing::movesShowTheMovedRows_data()
{
    QTest::addColumn<QString>("trigger");  // a command, or Ctrl+Up / Ctrl+Down in the list
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<bool>("fromTheEnd");  // scrolled to the end first, else at the top
    QTest::addColumn<Rows>("selectedAfter");
    QTest::newRow("topButton") << "ItemTop" << Rows{197, 198, 199} << true << Rows{0, 1, 2};
    QTest::newRow("topMenu") << "MmiEditTop" << Rows{150, 199} << true << Rows{0, 1};
    QTest::newRow("bottomButton") << "ItemBottom" << Rows{0, 1, 2} << false << Rows{197, 198, 199};
    QTest::newRow("bottomMenu") << "MmiEditBottom" << Rows{0, 50} << false << Rows{198, 199};
    QTest::newRow("upButton") << "ItemUp" << Rows{150} << false << Rows{149};
    QTest::newRow("downMenu") << "MmiEditDown" << Rows{10} << true << Rows{11};
    QTest::newRow("ctrlUp") << "Ctrl+Up" << Rows{150} << false << Rows{149};
    QTest::newRow("ctrlDown") << "Ctrl+Down" << Rows{10} << true << Rows{11};
}

void TstEditing::movesShowTheMovedRows()
{
    QFETCH(QString, trigger);
    QFETCH(Rows, selected);
    QFETCH(bool, fromTheEnd);
    QFETCH(Rows, selectedAfter);
    Window win(200);
    win.Show();
    win.Select(selected);
    // Puts the view where the moved rows will not be; the loop below makes sure of that, or the
    // check at the end would hold without any scrolling.
    win.Bar()->setValue(fromTheEnd ? win.Bar()->maximum() : 0);
    for (int row : selectedAfter)
        QVERIFY(!win.InView(row));
    // Here the trigger is a key for the list and not an object's name, so the list needs the focus
    // first.
    if (trigger.startsWith(QStringLiteral("Ctrl+"))) {
        win.Box()->setFocus();
        QTest::keyClick(win.Box(), trigger.endsWith(QStringLiteral("Up")) ? Qt::Key_Up : Qt::Key_Down,
                        Qt::ControlModifier);
    } else {
        win.Run(trigger);
    }
    QCOMPARE(win.Selected(), selectedAfter);
    for (int row : selectedAfter)
        QVERIFY2(win.InView(row), qPrintable(QString::number(row)));
}

void TstEditing::category_data()
{
    QTest::addColumn<QString>("trigger");
    // Null and empty differ here: QString() skips the typing, while "" clears the field and
    // accepts it, which sets an empty category.
    QTest::addColumn<QString>("typed");  // null: leave the field alone
    QTest::addColumn<int>("pick");       // index of an item to pick, or -1
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("expected");  // the category of entries 1 and 3 after
    QTest::addColumn<bool>("edited");
    // The box lists two letters from A to F, the second changing fastest, so index 17 is 2 * 6 +
    // 5: the third first letter with the sixth second one, "CF".
    QTest::newRow("pickCF") << "MmiEditSetCate" << QString() << 17 << Answer::Ok << "CF" << true;
    // The dialog opens at "AA" and not at the category of the selected rows. Accepting it
    // untouched therefore turns "BB" into "AA" and counts as an edit.
    QTest::newRow("untouched") << "ItemSetCate" << QString() << -1 << Answer::Ok << "AA" << true;
    QTest::newRow("lowercase") << "ItemSetCate" << "ab" << -1 << Answer::Ok << "ab" << true;
    QTest::newRow("threeLetters") << "ItemSetCate" << "ABC" << -1 << Answer::Ok << "ABC" << true;
    QTest::newRow("empty") << "ItemSetCate" << "" << -1 << Answer::Ok << "" << true;
    QTest::newRow("japanese") << "ItemSetCate" << "曲" << -1 << Answer::Ok << "曲" << true;
    QTest::newRow("typedThenEnter") << "ItemSetCate" << "ab" << -1 << Answer::Enter << "ab" << true;
    QTest::newRow("pickThenEnter") << "MmiEditSetCate" << QString() << 17 << Answer::Enter << "CF" << true;
    QTest::newRow("untouchedEnter") << "MmiEditSetCate" << QString() << -1 << Answer::Enter << "AA" << true;
    QTest::newRow("cancel") << "ItemSetCate" << "CF" << -1 << Answer::Cancel << "BB" << false;
    QTest::newRow("esc") << "MmiEditSetCate" << QString() << 5 << Answer::Esc << "BB" << false;
    QTest::newRow("escInField") << "ItemSetCate" << "CF" << -1 << Answer::EscInField << "BB" << false;
    QTest::newRow("closedByFrame") << "MmiEditSetCate" << "DD" << -1 << Answer::Close << "BB" << false;
}

void TstEditing::category()
{
    QFETCH(QString, trigger);
    QFETCH(QString, typed);
    QFETCH(int, pick);
    QFETCH(Answer, answer);
    QFETCH(QString, expected);
    QFETCH(bool, edited);
    // All entries are set to "BB" below, a category the dialog does not start with, so that an
    // accepted "AA" and a cancelled dialog give different results.
    Window win(5);
    for (std::size_t i = 0; i < win.Doc().DataList.size(); ++i)
        win.Doc().DataList.SetCategory(i, "BB");
    win.Select({1, 3});

    ModalAnswer dialog([&](QWidget* modal) {
        auto* dlg = qobject_cast<TSetCateDlg*>(modal);
        QVERIFY(dlg);
        QCOMPARE(dlg->CateSelect->currentText(), QStringLiteral("AA"));
        // The dialog opens with the focus in its field.
        QCOMPARE(dlg->focusWidget(), dlg->CateSelect);
        if (pick >= 0)
            dlg->CateSelect->setCurrentIndex(pick);
        // Clears the field and types as a user would, since setting the text directly would not
        // show a completer changing it on the way.
        if (!typed.isNull()) {
            QLineEdit* edit = dlg->CateSelect->lineEdit();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            TypeText(edit, typed);
            QCOMPARE(edit->text(), typed);  // nothing completed or changed while typing
        }
        QVERIFY(dlg->isVisible());
        switch (answer) {
        case Answer::Ok: QTest::mouseClick(dlg->OK, Qt::LeftButton); break;
        case Answer::Enter: QTest::keyClick(dlg->CateSelect->lineEdit(), Qt::Key_Return); break;
        case Answer::Cancel: QTest::mouseClick(dlg->Cancel, Qt::LeftButton); break;
        case Answer::Esc: QTest::keyClick(dlg, Qt::Key_Escape); break;
        case Answer::EscInField: QTest::keyClick(dlg->CateSelect->lineEdit(), Qt::Key_Escape); break;
        case Answer::Close: dlg->close(); break;
        }
    });
    win.Run(trigger);

    QVERIFY(dialog.Answered);
    QVERIFY(win.Desktop.Messages.isEmpty());
    const auto& list = win.Doc().DataList;
    for (int i = 0; i < 5; ++i) {
        const bool selected = i == 1 || i == 3;
        // Rows 0, 2 and 4 must still have "BB" in every case, and after a cancel so must the
        // selected ones.
        QCOMPARE(QString::fromUtf8(list[i].Cate), selected ? expected : QStringLiteral("BB"));
    }
    QCOMPARE(win.Selected(), (Rows{1, 3}));
    QCOMPARE(win.Doc().EditFlag, edited);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TstEditing::categoryRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");  // Enter in the field instead of a click on OK
    QTest::newRow("comma") << "A,B" << false;
    QTest::newRow("slash") << "A/B" << false;
    QTest::newRow("question") << "A?" << false;
    QTest::newRow("bar") << "|" << false;
    QTest::newRow("slashByEnter") << "A/B" << true;
    // A tab is refused like the punctuation marks above.
    QTest::newRow("tabByEnter") << "A\tB" << true;
}

void TstEditing::categoryRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    Window win(3);
    win.Select({0});
    win.Desktop.MessageAnswers.push_back(IDOK);
    bool openDuringMessage = false;
    // Called while the refusal is being shown. The category dialog must then still be the active
    // modal window, so the message is asked for before the dialog closes and not after.
    win.Desktop.OnMessage = [&](const ScriptedDesktop::Message&) {
        auto* dlg = qobject_cast<TSetCateDlg*>(QApplication::activeModalWidget());
        openDuringMessage = dlg && dlg->isVisible();
    };

    ModalAnswer dialog([&](QWidget* modal) {
        auto* dlg = qobject_cast<TSetCateDlg*>(modal);
        QVERIFY(dlg);
        auto ok = [&] {
            if (enter)
                QTest::keyClick(dlg->CateSelect->lineEdit(), Qt::Key_Return);
            else
                QTest::mouseClick(dlg->OK, Qt::LeftButton);
        };
        // The text is put into the field directly, so the tab arrives as a character and not as a
        // key that moves the focus.
        dlg->CateSelect->setEditText(typed);
        ok();
        QVERIFY(dlg->isVisible());  // refused: still open, the text still there
        QCOMPARE(dlg->CateSelect->currentText(), typed);
        // One message for the refused text; the count is checked again after the run, so the valid
        // "CC" must have raised none.
        QCOMPARE(win.Desktop.Messages.size(), 1);
        dlg->CateSelect->setEditText(QStringLiteral("CC"));
        ok();
    });
    win.Run(QStringLiteral("MmiEditSetCate"));

    QVERIFY(dialog.Answered);
    QVERIFY(openDuringMessage);
    QCOMPARE(win.Desktop.Messages.size(), 1);
    const ScriptedDesktop::Message& m = win.Desktop.Messages[0];
    QVERIFY2(m.Text.contains(QStringLiteral("使えません")), qPrintable(m.Text));
    QVERIFY2(m.Text.contains(QStringLiteral(",")), qPrintable(m.Text));
    // The low four bits of the flags hold the set of buttons; an icon is kept in higher bits and
    // is left open here.
    QCOMPARE(m.Flags & 0x0F, unsigned(MB_OK));
    QCOMPARE(win.Doc().DataList[0].Cate, std::string("CC"));
    QCOMPARE(win.Doc().DataList[1].Cate, std::string("AA"));
}

void TstEditing::categoryDialogForm()
{
    ScriptedDesktop desktop;
    TSetCateDlg dlg(nullptr, desktop);
    QCOMPARE(dlg.objectName(), QStringLiteral("SetCateDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("カテゴリ設定ダイアログ"));
    QCOMPARE(dlg.size(), QSize(231, 99));
    // Equal limits mean that the dialog cannot be resized.
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("カテゴリ"));
    QComboBox* cate = dlg.findChild<QComboBox*>(QStringLiteral("CateSelect"));
    QVERIFY(cate && cate->isEditable());
    // Six first letters times six second ones. Items 0, 6 and 35 below fix the order: "AA", then
    // "BA" once the second letter has run through, and "FF" at the end.
    QCOMPARE(cate->count(), 36);
    QCOMPARE(cate->itemText(0), QStringLiteral("AA"));
    QCOMPARE(cate->itemText(6), QStringLiteral("BA"));
    QCOMPARE(cate->itemText(35), QStringLiteral("FF"));
    QCOMPARE(cate->currentText(), QStringLiteral("AA"));
    QCOMPARE(cate->geometry(), QRect(88, 24, 89, 20));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("OK"));
    auto* cancel = dlg.findChild<QPushButton*>(QStringLiteral("Cancel"));
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
    QCOMPARE(ok->geometry(), QRect(96, 64, 57, 25));
    QCOMPARE(cancel->geometry(), QRect(160, 64, 59, 25));
    // Enter is OK.
    QVERIFY(ok->isDefault());
    QVERIFY(!cancel->isDefault());
}

void TstEditing::categoryNotShownWithoutSelection()
{
    Window win(3);
    // Closes a dialog that should not have come up, so that a failure shows in Answered instead of
    // leaving the test waiting.
    ModalAnswer dialog([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    win.Run(QStringLiteral("MmiEditSetCate"));
    // Gives a dialog that was only queued its chance to open before the test concludes that there
    // was none.
    QCoreApplication::processEvents();
    QVERIFY(!dialog.Answered);
    QVERIFY(!win.Doc().EditFlag);
}

void TstEditing::dropFilesAndFolder()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("album"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    // The names test three rules at once: hidden files and files in subfolders are left out, upper
    // and lower case sort alike, and numbers sort by value. Compared letter by letter, track10
    // would come before track2.
    for (const char* name : {"track10.mp3", "track2.mp3", "Track1.mp3", ".hidden", "sub/inner.mp3"})
        MakeFile(folder + QLatin1Char('/') + QLatin1String(name));
    const QString single = root.filePath(QStringLiteral("single.wav"));
    MakeFile(single);

    Window win(2);
    win.Select({0});
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(single), QUrl::fromLocalFile(folder)});

    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.W.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.W.get(), &drop);
    QVERIFY(drop.isAccepted());

    const auto& list = win.Doc().DataList;
    // The two entries before, the single file and the three visible files of the folder itself.
    QCOMPARE(list.size(), std::size_t(6));
    const std::string dir = folder.toStdString() + "/";
    // What was dropped is added in the order of its URLs, so the single file comes first; sorting
    // applies within a folder.
    QCOMPARE(list[2], TData(root.path().toStdString() + "/", "single.wav", "AA"));
    QCOMPARE(list[3], TData(dir, "Track1.mp3", "AA"));
    QCOMPARE(list[4], TData(dir, "track2.mp3", "AA"));
    QCOMPARE(list[5], TData(dir, "track10.mp3", "AA"));
    QCOMPARE(win.Selected(), (Rows{0}));
    win.CheckInvariants();
    QVERIFY(win.Doc().EditFlag);
}

void TstEditing::dropIsNeverAMove()
{
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("a.mp3"));
    MakeFile(file);
    Window win;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});

    // Shift proposes a move where the source allows one.
    const Qt::DropActions moveOrCopy = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent enterBoth(QPoint(20, 20), moveOrCopy, &mime, Qt::LeftButton, Qt::ShiftModifier);
    // Makes sure that the event really proposes a move, or the copy found below would prove
    // nothing.
    QCOMPARE(enterBoth.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(win.W.get(), &enterBoth);
    QVERIFY(enterBoth.isAccepted());
    // The action is reported back to the source of the drag, which by convention deletes its
    // originals after a move. Answering with a copy keeps the files whose paths are now in the
    // list.
    QCOMPARE(enterBoth.dropAction(), Qt::CopyAction);
    QDropEvent both(QPointF(20, 20), moveOrCopy, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(win.W.get(), &both);
    QVERIFY(both.isAccepted());
    QCOMPARE(both.dropAction(), Qt::CopyAction);
    QCOMPARE(win.Doc().DataList.size(), std::size_t(1));

    // A source that offers nothing but a move is turned away.
    QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.W.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(win.Doc().DataList.size(), std::size_t(1));
    QVERIFY(QFile::exists(file));
}

void TstEditing::dropIgnoresWhatIsNoLocalFile()
{
    QTemporaryDir root;
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("empty"))));
    Window win(1);
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.mp3"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.W.get(), &enter);
    // Refused as soon as it enters, so the pointer shows that a web address cannot be dropped
    // here.
    QVERIFY(!enter.isAccepted());
    QMimeData text;
    // Looks like a path but comes as text and not as a URL, so it is not taken either.
    text.setText(QStringLiteral("/tmp/a.mp3"));
    QDragEnterEvent enterText(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.W.get(), &enterText);
    QVERIFY(!enterText.isAccepted());
    // An empty folder adds nothing, so the list is not edited.
    QMimeData emptyFolder;
    emptyFolder.setUrls({QUrl::fromLocalFile(root.filePath(QStringLiteral("empty")))});
    QDragEnterEvent enterFolder(QPoint(20, 20), Qt::CopyAction, &emptyFolder, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.W.get(), &enterFolder);
    // A folder is accepted on entering, before anyone has looked inside. That it holds no files
    // comes out at the drop, which is then refused.
    QVERIFY(enterFolder.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &emptyFolder, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(win.W.get(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(win.Doc().DataList.size(), std::size_t(1));
    QVERIFY(!win.Doc().EditFlag);
}

void TstEditing::resizeLeavesEditedStateAlone()
{
    Window win(5);
    win.Show();
    win.Press("NameImg", Qt::LeftButton, Qt::NoModifier, 2);
    win.W->resize(700, 500);
    // The new size may arrive through the event loop, so it is waited for before the flag is
    // looked at.
    QTRY_COMPARE(win.W->size(), QSize(700, 500));
    QVERIFY(!win.Doc().EditFlag);
    // Set by hand to check the other direction: resizing must not clear the flag any more than set
    // it.
    win.Doc().EditFlag = true;
    win.W->resize(600, 450);
    QTRY_COMPARE(win.W->size(), QSize(600, 450));
    QVERIFY(win.Doc().EditFlag);
}

void TstEditing::undoAndRedoByTheirKeys_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Rows>("orderAfter");
    QTest::newRow("remove") << "MmiEditDel" << Rows{0, 2, 4};
    QTest::newRow("up") << "ItemUp" << Rows{1, 0, 3, 2, 4};
    QTest::newRow("bottom") << "ItemBottom" << Rows{0, 2, 4, 1, 3};
    // With rows 1 and 3 selected, their two entries trade places and the unselected rows 0, 2 and
    // 4 stay where they are.
    QTest::newRow("reverse") << "MmiEditSortReverse" << Rows{0, 3, 2, 1, 4};
}

// Ctrl+Z takes the command back with the selection it found and clears the edited mark; both redo
// keys do it again.
void TstEditing::undoAndRedoByTheirKeys()
{
    QFETCH(QString, command);
    QFETCH(Rows, orderAfter);
    Window win(5);
    win.Show();
    win.Select({1, 3});
    // The answer to the question that removing asks; the other commands of the table ask none and
    // leave it unused.
    win.Desktop.MessageAnswers.push_back(IDYES);
    QVERIFY(!win.P().Find<QAction>("MmiEditUndo")->isEnabled());
    win.Run(command);
    QCOMPARE(win.Order(), orderAfter);
    QVERIFY(win.W->isWindowModified());
    // Kept so that redo can be compared with what the command itself left selected, which differs
    // from command to command.
    const Rows selectedAfter = win.Selected();

    win.Box()->setFocus();
    QTest::keyClick(win.W.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(win.Order(), (Rows{0, 1, 2, 3, 4}));
    QCOMPARE(win.Selected(), (Rows{1, 3}));
    win.CheckInvariants();
    QVERIFY(!win.Doc().EditFlag);
    QVERIFY(!win.W->isWindowModified());
    // The list is back at its first state after one undo, so there is nothing further to take
    // back, while the command waits to be redone.
    QVERIFY(!win.P().Find<QAction>("MmiEditUndo")->isEnabled());
    QVERIFY(win.P().Find<QAction>("MmiEditRedo")->isEnabled());

    QTest::keyClick(win.W.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(win.Order(), orderAfter);
    QCOMPARE(win.Selected(), selectedAfter);
    QVERIFY(win.W->isWindowModified());
    // Takes the command back once more, so that Ctrl+Y has the same step to redo as Ctrl+Shift+Z
    // had.
    QTest::keyClick(win.W.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(win.W.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(win.Order(), orderAfter);
}

// The output folder typed into its field is a list command too: one undo takes back the typing.
void TstEditing::undoTakesBackTheTypedOutputFolder()
{
    Window win(2);
    win.OutDir()->setText(QStringLiteral("/media/a"));
    // Saving makes this folder the unedited state. That is why the undo below must clear the
    // edited flag when it comes back to it.
    QCOMPARE(win.Doc().Save(win.Path("l.lst").toStdString()), std::string());
    win.OutDir()->setFocus();
    win.OutDir()->selectAll();
    // Ten characters arrive one by one. If each were a step of its own, a single undo would leave
    // "/media/us" in the field.
    TypeText(win.OutDir(), QStringLiteral("/media/usb"));
    QVERIFY(win.Doc().EditFlag);
    win.Run(QStringLiteral("MmiEditUndo"));
    QCOMPARE(win.OutDir()->text(), QStringLiteral("/media/a"));
    // The field and the list keep the folder each for itself, so undo has to set both.
    QCOMPARE(win.Doc().OutDir, std::string("/media/a"));
    QVERIFY(!win.Doc().EditFlag);
    win.Run(QStringLiteral("MmiEditRedo"));
    QCOMPARE(win.OutDir()->text(), QStringLiteral("/media/usb"));
}

// The keyboard's frame does not stay on a place whose row a sort moved away, nor on a list opened
// in its place.
void TstEditing::currentRowAfterASortAndAnOpen()
{
    Window win(5);
    win.Show();
    win.Box()->setFocus();
    QTest::keyClick(win.Box(), Qt::Key_Down);  // row 1 current and selected
    QTest::keyClick(win.Box(), Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(win.Selected(), (Rows{1, 2, 3, 4}));
    QCOMPARE(win.W->CurrentRow(), 4);
    win.Run(QStringLiteral("MmiEditSortReverse"));
    // Reversing the selected rows 1 to 4 puts entry 4 at row 1. The current row was on that entry
    // and must go to 1 with it, not stay at 4.
    QCOMPARE(win.Order(), (Rows{0, 4, 3, 2, 1}));
    QCOMPARE(win.W->CurrentRow(), 1);

    QCOMPARE(win.Doc().Save(win.Path("l.lst").toStdString()), std::string());
    win.W->OpenList(win.Path("l.lst"));
    // After a list is opened no row is current, which reads as -1.
    QCOMPARE(win.W->CurrentRow(), -1);
}

int main(int argc, char** argv)
{
    // The application object has to exist before a test makes its first widget, and it outlives
    // the test object, which is declared after it. The result of qExec becomes the exit status,
    // zero when every test has passed.
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstEditing t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_editing.moc"
