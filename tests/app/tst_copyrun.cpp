// The copy run through the real window: the refusals, the confirmation and its answers, the copies
// on disk, the closing message on failures, the folder after the run, the selected-only run, the
// folder browser, and the progress dialog with its Cancel.
#include "ModalAnswer.h"
#include "Probe.h"
#include "ScriptedDesktop.h"
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/CopyProgress.h"
#include "app/Preview.h"
#include "app/SetFmt.h"
#include "core/RunJournal.h"
#include "core/UpdateRun.h"

#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using namespace sortena;

namespace {

// The question before a run of copies files into the folder out, with lines of its own after the count.
QString Confirmation(int copies, const QString& out, const QStringList& lines = {})
{
    QString text = QStringLiteral("「連番を付加してコピー」\n%1 件のファイルを「%2/」にコピーします。\n").arg(copies).arg(out);
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text + QStringLiteral("この処理は、ファイルの個数やサイズにより、非常に時間がかかる場合があります。\n"
                                 "この処理を実行します。よろしいですか？\n");
}

// Takes in folders, hidden files and special entries as well, so that a temporary file left behind
// shows up in a comparison. The order is by characters, not by number: AA100 comes before AA98,
// and expected lists must be written that way.
QStringList Listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A window with its source and output folders.
struct Window : WindowFixture {
    // The other settings keep their defaults: the window is made at once, stays hidden and asks
    // the scripted desktop.
    Window() : WindowFixture({.Folders = true}) {}
};

}  // namespace

class TstCopyRun : public QObject {
    Q_OBJECT
private slots:
    void undoOffersThisWindowsRunFirst();
    void existingTargetsAreCountedInTheQuestion();
    void relativeOutputFolderReceivesNothing();
    void runAndUndoLeaveAStatusLine();
    void aFolderThatCannotBeOpenedIsTold();
    void confirmationCancelWritesNothing();
    void copiesUnderNumberedNamesAndOpensTheFolder();
    void openCheckOffOpensNothing();
    void buttonUnderTheListRunsAll();
    void selectedOnlyKeepsTheNumbering();
    void selectedOnlyWithNothingSelected();
    void failuresEndWithOneMessage();
    void selectedOnlyFailureNamesItsOwnEntry();
    void nameWithASeparatorIsNotAllowed();
    void refusals_data();
    void refusals();
    void guardOffWarnsAndReplaces();
    void runThatCannotFitDoesNotStart();
    void confirmationSaysWhenTheNamesWillNotSortAsListed();
    void folderBrowser();
    void progressDialogOnlyForLongRuns();
    void progressDialogCancel();
    void windowDoesNotCloseDuringARun();
    void listDoesNotChangeDuringARun();
    void perCategoryNumbersInThePreviewAndTheRun();
    void undoWithNoRunSaysSo();
    void undoTakesBackTheLastRunButNotAChangedCopy();
    void undoAfterTheGuardWasOffKeepsWhatItReplaced();
    void undoIsRefusedDuringARun();
    void progressDialogWithoutCancel();
    void updateCopiesOnlyTheNewFilesAfterAskingHowManyGo();
};

void TstCopyRun::confirmationCancelWritesNothing()
{
    Window win;
    win.Files({{"x.txt", "x"}, {"y.txt", "y"}});
    win.Doc().EditFlag = false;
    win.Desktop.MessageAnswers.push_back(IDCANCEL);
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);
    const ScriptedDesktop::Message& m = win.Desktop.Messages[0];
    QCOMPARE(m.Text, Confirmation(2, win.Out));
    QCOMPARE(m.Caption, QStringLiteral("実行の確認"));
    QCOMPARE(m.Flags, unsigned(MB_OKCANCEL));
    QVERIFY(Listing(win.Out).isEmpty());
    QVERIFY(win.Desktop.OpenedUrls.isEmpty());  // OpenCheck is checked, and still nothing opens
    QVERIFY(win.OpenCheck()->isChecked());
    QVERIFY(!win.Doc().EditFlag);
}

void TstCopyRun::copiesUnderNumberedNamesAndOpensTheFolder()
{
    Window win;
    // A zero byte at the start catches a copy that treats the contents as a C string, and the
    // length is given so that QByteArray keeps it. The empty z.txt must still give a file.
    win.Files({{"x.txt", "ex"}, {"y.txt", QByteArray("\0y", 2)}, {"z.txt", ""}});
    win.Doc().DataList.SetCategory(1, "CF");
    win.Doc().Format.PreStr = "img";
    win.Doc().Format.PstStr = "-";
    win.Doc().Format.KetaNum = 2;
    win.Doc().Format.InitNum = 99;
    win.Doc().EditFlag = false;
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);  // the confirmation only: all copied, no message
    // A name is PreStr, category, number, PstStr and file name: img, AA, 99, - and x.txt. The rows
    // get 99, 100 and 101; KetaNum is the least width, so the last two are written in full. By
    // characters 101 comes before 99, and CF after AA.
    QCOMPARE(Listing(win.Out), (QStringList{"imgAA101-z.txt", "imgAA99-x.txt", "imgCF100-y.txt"}));
    QCOMPARE(ReadBytes(win.Out + "/imgCF100-y.txt"), QByteArray("\0y", 2));
    QCOMPARE(win.Desktop.OpenedUrls, QList<QUrl>{QUrl::fromLocalFile(win.Out + QLatin1Char('/'))});
    QCOMPARE(win.OutDir()->text(), win.Out);  // the separator was for the run only
    QVERIFY(!win.Doc().EditFlag);
    QCOMPARE(win.Doc().DataList.size(), std::size_t(3));
}

void TstCopyRun::openCheckOffOpensNothing()
{
    Window win;
    win.Files({{"x.txt", "x"}});
    win.OpenCheck()->setChecked(false);
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    // The format a fresh window starts with: no prefix, three digits from 1, then an underscore.
    QCOMPARE(Listing(win.Out), QStringList{"AA001_x.txt"});
    QVERIFY(win.Desktop.OpenedUrls.isEmpty());
}

void TstCopyRun::buttonUnderTheListRunsAll()
{
    Window win;
    win.Files({{"x.txt", "x"}, {"y.txt", "y"}});
    // One selected row, to show that the button takes no notice of the selection: both files are
    // copied.
    win.Select({1});
    win.Desktop.MessageAnswers.push_back(IDOK);
    QTest::mouseClick(win.P().Find<QPushButton>("ItemRunNumber"), Qt::LeftButton);
    QCOMPARE(Listing(win.Out), (QStringList{"AA001_x.txt", "AA002_y.txt"}));
}

void TstCopyRun::selectedOnlyKeepsTheNumbering()
{
    Window win;
    win.Files({{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}, {"e", "e"}});
    win.Select({1, 3});
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run("MmiRunNumSelect");
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text, Confirmation(2, win.Out));  // of the selected ones
    QCOMPARE(Listing(win.Out), (QStringList{"AA002_b", "AA004_d"}));
    QCOMPARE(win.Doc().SelCount, 2);
}

// With nothing selected the command is off: no question, no copy, no folder opened.
void TstCopyRun::selectedOnlyWithNothingSelected()
{
    Window win;
    win.Files({{"a", "a"}});
    QVERIFY(!win.P().Find<QAction>("MmiRunNumSelect")->isEnabled());
    win.Run("MmiRunNumSelect");
    win.P().ExecNumberCopy(true);  // nor by any other way in
    QVERIFY(win.Desktop.Messages.isEmpty());
    QVERIFY(Listing(win.Out).isEmpty());
    QVERIFY(win.Desktop.OpenedUrls.isEmpty());
}

void TstCopyRun::failuresEndWithOneMessage()
{
    Window win;
    win.Files({{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}});
    QFile::remove(win.Src + "c.txt");  // gone since it was added
    WriteBytes(win.Out + "/AA001_a.txt", "old a");
    // The first answer is for the confirmation, the second for the closing message. With one too
    // few, the scripted desktop would fail the test at the second box.
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 2);
    const ScriptedDesktop::Message& m = win.Desktop.Messages[1];
    // The two failures have different causes: the name for a.txt is taken, and the source of c.txt
    // is gone. The message counts both but gives the file and the reason of the first. That b.txt
    // is copied between them shows that a failure does not stop the run.
    QVERIFY2(m.Text.contains(QStringLiteral("3 件中 2 件のファイルをコピーできませんでした。")), qPrintable(m.Text));
    QVERIFY2(m.Text.contains(win.Src + "a.txt"), qPrintable(m.Text));  // the first of them
    QVERIFY2(m.Text.contains(QStringLiteral("同じ名前のファイルが出力先にあります")), qPrintable(m.Text));
    // The low four bits hold the set of buttons; the icon bits are left out of the comparison.
    QCOMPARE(m.Flags & 0x0F, unsigned(MB_OK));
    QCOMPARE(ReadBytes(win.Out + "/AA001_a.txt"), QByteArray("old a"));
    QCOMPARE(ReadBytes(win.Out + "/AA002_b.txt"), QByteArray("new b"));
    QCOMPARE(Listing(win.Out), (QStringList{"AA001_a.txt", "AA002_b.txt"}));
    QCOMPARE(win.Desktop.OpenedUrls.size(), 1);  // opened after the message, as after any run
}

// The plan of a selected-only run counts its own entries: the message names the failed entry of
// the list, not the one at the same place in the plan.
void TstCopyRun::selectedOnlyFailureNamesItsOwnEntry()
{
    Window win;
    win.Files({{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}, {"e", "e"}});
    // The plan holds b, d and e, and its second entry is the one that fails. Row 1 of the list is
    // b, so using the plan's index on the list would name b instead of d.
    win.Select({1, 3, 4});
    WriteBytes(win.Out + "/AA004_d", "old d");
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run("MmiRunNumSelect");
    QCOMPARE(win.Desktop.Messages.size(), 2);
    const QString& text = win.Desktop.Messages[1].Text;
    QVERIFY2(text.contains(QStringLiteral("3 件中 1 件のファイルをコピーできませんでした。")), qPrintable(text));
    // The newline is part of the search, so that the name must end there and a longer one does not
    // match.
    QVERIFY2(text.contains(QStringLiteral("最初のファイル: ") + win.Src + "d\n"), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("コピー先: AA004_d\n")), qPrintable(text));
    QCOMPARE(Listing(win.Out), (QStringList{"AA002_b", "AA004_d", "AA005_e"}));
    QCOMPARE(ReadBytes(win.Out + "/AA004_d"), QByteArray("old d"));
}

void TstCopyRun::nameWithASeparatorIsNotAllowed()
{
    Window win;
    win.Files({{"a.txt", "a"}});
    win.Doc().Format.PreStr = "../";
    win.Desktop.MessageAnswers = {IDOK};
    win.Run();
    // Nothing could be copied: the window says so instead of asking, and the preview tells why.
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text,
             QStringLiteral("「%1/」にコピーできるファイルはありません。\n"
                            "1 件はコピーできません。理由は「実行結果のプレビュー」で確かめられます。\n").arg(win.Out));
    QVERIFY(Listing(win.Out).isEmpty());
    QVERIFY(!QFile::exists(win.Dir.filePath(QStringLiteral("AA001_a.txt"))));
}

void TstCopyRun::refusals_data()
{
    QTest::addColumn<QString>("outDir");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty") << "" << "出力先ディレクトリが指定されていません。";
    QTest::newRow("missing") << "/nonexistent/sortena-out" << "「/nonexistent/sortena-out」が見つかりません。";
    QTest::newRow("windows default") << "C:\\" << "「C:\\」は相対パスです。";
}

void TstCopyRun::refusals()
{
    QFETCH(QString, outDir);
    QFETCH(QString, says);
    Window win;
    win.Files({{"a.txt", "a"}});
    win.OutDir()->setText(outDir);
    // For the refusal itself; a confirmation after it would find the queue empty and fail the
    // test.
    win.Desktop.MessageAnswers.push_back(IDOK);
    const QStringList before = Listing(QDir::currentPath());
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);  // the refusal, and no confirmation after it
    QVERIFY2(win.Desktop.Messages[0].Text.contains(says), qPrintable(win.Desktop.Messages[0].Text));
    QVERIFY(win.Desktop.Messages[0].Flags & MB_ICONWARNING);
    QVERIFY(win.Desktop.OpenedUrls.isEmpty());
    QCOMPARE(Listing(QDir::currentPath()), before);
    // The refused text stays in the field for the user to correct.
    QCOMPARE(win.OutDir()->text(), outDir);
}

// A relative folder would be taken from wherever the program started: even one that names the
// output folder from here receives nothing.
void TstCopyRun::relativeOutputFolderReceivesNothing()
{
    Window win;
    win.Files({{"a.txt", "a"}});
    const QString relative = QDir::current().relativeFilePath(win.Out);
    QVERIFY(QFileInfo(relative).isDir());
    win.OutDir()->setText(relative);
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QVERIFY2(win.Desktop.Messages[0].Text.startsWith(QStringLiteral("出力先ディレクトリ「%1」は相対パスです。").arg(relative)),
             qPrintable(win.Desktop.Messages[0].Text));
    QVERIFY(Listing(win.Out).isEmpty());
}

// With the guard on the question says how many files already there stay; when every target is
// there, nothing would be copied: it says so and asks nothing, and no folder opens.
void TstCopyRun::existingTargetsAreCountedInTheQuestion()
{
    Window win;
    win.Files({{"a.txt", "new a"}, {"b.txt", "new b"}});
    WriteBytes(win.Out + "/AA001_a.txt", "old a");
    win.Desktop.MessageAnswers = {IDCANCEL};
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text,
             Confirmation(1, win.Out, {QStringLiteral("出力先にすでにある同じ名前のファイル 1 件はそのまま残し、コピーしません。")}));

    WriteBytes(win.Out + "/AA002_b.txt", "old b");
    win.Desktop.Messages.clear();
    win.Desktop.MessageAnswers = {IDOK};
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text,
             QStringLiteral("「%1/」にコピーできるファイルはありません。\n"
                            "2 件は同じ名前のファイルが出力先にすでにあるため、そのまま残します。\n").arg(win.Out));
    QCOMPARE(win.Desktop.Messages[0].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
    QVERIFY(win.Desktop.OpenedUrls.isEmpty());
    QCOMPARE(ReadBytes(win.Out + "/AA002_b.txt"), QByteArray("old b"));
    QCOMPARE(win.P().StatusText(), QStringLiteral("コピーするファイルがないため、実行しませんでした"));
}

void TstCopyRun::guardOffWarnsAndReplaces()
{
    Window win;
    win.Files({{"a.txt", "new"}});
    WriteBytes(win.Out + "/AA001_a.txt", "old");
    win.Doc().FailIfExists = false;
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text,
             Confirmation(1, win.Out, {QStringLiteral("出力先にすでにある同じ名前のファイル 1 件は上書きされます。")}));
    QCOMPARE(ReadBytes(win.Out + "/AA001_a.txt"), QByteArray("new"));
    QCOMPARE(Listing(win.Out), QStringList{"AA001_a.txt"});
}

// Two digits from 98: 100 sorts before 98. The run is the user's to make, but the question says so.
void TstCopyRun::confirmationSaysWhenTheNamesWillNotSortAsListed()
{
    Window win;
    win.Files({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    win.Doc().Format.KetaNum = 2;
    win.Doc().Format.InitNum = 98;
    win.OpenCheck()->setChecked(false);
    win.Desktop.MessageAnswers = {IDOK};
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text,
             Confirmation(3, win.Out, {QStringLiteral("1 件の番号が桁数に収まらないか負の数のため、名前の順がリストの順になりません。")}));
    // Listed by name, the folder shows what the line warned of.
    QCOMPARE(Listing(win.Out), (QStringList{"AA100_c.txt", "AA98_a.txt", "AA99_b.txt"}));
}

// A medium with less room than the copies need: the run says how much is needed and how much is
// free, and copies nothing rather than filling the stick and failing on the last files.
void TstCopyRun::runThatCannotFitDoesNotStart()
{
    // QSKIP returns from the test, so nothing has been made yet when the rights are missing.
    if (geteuid() != 0)
        QSKIP("mounting a small file system for the output folder needs root");
    Window win;
    // mount() takes the path as bytes in the file system's encoding, not as a QString.
    const QByteArray out = QFile::encodeName(win.Out);
    if (mount("tmpfs", out.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("cannot mount a tmpfs here");
    // A failed check returns from the middle of the test, so the unmounting is left to a
    // destructor. It is declared after win and so runs before it: the temporary folder cannot be
    // removed while something is mounted inside it.
    struct Unmount {
        QByteArray Dir;
        ~Unmount() { umount(Dir.constData()); }
    } unmount{out};
    // Either file fits in 1 MiB alone, but together they take 1400 KiB, about 1.37 MiB, shown as
    // 1.4. Only a check of the sum before the first copy can refuse this run with the folder still
    // empty.
    win.Files({{"a.bin", QByteArray(700 * 1024, 'a')}, {"b.bin", QByteArray(700 * 1024, 'b')}});
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 2);  // the confirmation, then the refusal
    const QString text = win.Desktop.Messages[1].Text;
    QVERIFY2(text.contains(QStringLiteral("空き容量が足りない")) && text.contains(QStringLiteral("必要な容量: 1.4 MiB")) &&
                 text.contains(QStringLiteral("空き容量: 1.0 MiB")),
             qPrintable(text));
    QVERIFY(win.Desktop.Messages[1].Flags & MB_ICONWARNING);
    QVERIFY(Listing(win.Out).isEmpty());
    QVERIFY(win.Desktop.OpenedUrls.isEmpty());  // nothing was copied: nothing to look at
}

void TstCopyRun::folderBrowser()
{
    Window win;
    win.Doc().EditFlag = false;
    win.OutDir()->setText(QStringLiteral("typed by hand"));
    // Stands for Cancel: the text typed by hand must survive it.
    win.Desktop.FolderAnswers.push_back(std::nullopt);
    win.P().Find<QAction>("MmiEditOutDir")->trigger();
    QCOMPARE(win.Desktop.FolderTitles, QStringList{QStringLiteral("出力先フォルダの選択")});
    QCOMPARE(win.OutDir()->text(), QStringLiteral("typed by hand"));

    win.Desktop.FolderAnswers.push_back(QStringLiteral("/media/card/music"));
    // This time by the button instead of the menu item; both lead to the same browser and the same
    // field.
    QTest::mouseClick(win.P().Find<QPushButton>("SetOutDir"), Qt::LeftButton);
    QCOMPARE(win.Desktop.FolderTitles.size(), 2);
    QCOMPARE(win.OutDir()->text(), QStringLiteral("/media/card/music"));  // as returned, nothing added
    // The root already ends in a slash, the case where adding a separator would show as a double
    // one.
    win.Desktop.FolderAnswers.push_back(QStringLiteral("/"));
    win.P().Find<QAction>("MmiEditOutDir")->trigger();
    QCOMPARE(win.OutDir()->text(), QStringLiteral("/"));
    // The output folder is no part of the list, so choosing one does not mark the list as edited.
    QVERIFY(!win.Doc().EditFlag);
    QVERIFY(win.Desktop.Messages.isEmpty());
}

void TstCopyRun::progressDialogOnlyForLongRuns()
{
    for (int delay : {100, 5000}) {
        Window win;
        win.Files({{"a", "a"}, {"b", "b"}});
        // Set before the run, which measures its delay from this value.
        win.P().ProgressDelayMs() = delay;
        // The run lasts about 300 ms: longer than the first delay, shorter than the second.
        win.P().RunEntryHook() = [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
        bool shown = false;
        QTimer watch;
        // The dialog exists only while Run() is going on, so a timer looks for it from the event
        // loop that the run keeps turning. Once seen it stays noted, as later ticks come when it
        // may be gone.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dlg = qobject_cast<TCopyProgressDlg*>(QApplication::activeModalWidget()))
                shown = shown || dlg->isVisible();
        });
        watch.start(10);
        win.Desktop.MessageAnswers = {IDOK};
        win.Run();
        watch.stop();
        QCOMPARE(shown, delay == 100);
        QCOMPARE(Listing(win.Out), (QStringList{"AA001_a", "AA002_b"}));
        QCOMPARE(win.Desktop.Messages.size(), 1);  // not cancelled, nothing failed: no closing message
    }
}

void TstCopyRun::progressDialogCancel()
{
    Window win;
    QList<QPair<QString, QByteArray>> files;
    for (int i = 0; i < 6; ++i)
        files.append({QStringLiteral("f%1.txt").arg(i), QByteArray::number(i)});
    win.Files(files);
    win.P().ProgressDelayMs() = 0;  // show the dialog at once

    // The copy of the second file waits until the test has pressed Cancel.
    std::atomic<bool> cancelPressed{false};
    // Tells a wait ended by Cancel from one that ran into the time limit.
    std::atomic<bool> waited{false};
    // Holds the copying, not the window: the events the test relies on below are handled while
    // this waits. Entries count from 0, so f0.txt passes at once and f1.txt is held, which keeps
    // the count at 1 of 6 for as long as the test needs.
    win.P().RunEntryHook() = [&](std::size_t entry) {
        if (entry != 1)
            return;
        // The limit lets the run end even if the dialog never comes or a check in the answer fails
        // before Cancel is pressed.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cancelPressed && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        waited = cancelPressed.load();
    };

    int paints = 0;
    QString countShown;
    QString fileShown;
    // Returns false from the filter, so the column still gets its events and paints as usual.
    struct PaintCounter : QObject {
        int* N;
        explicit PaintCounter(int* n) : N(n) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*N;
            return false;
        }
    } counter(&paints);
    // A hidden window gets no paint events, so it has to be on screen.
    win.Show();
    QWidget* column = win.P().Find<QWidget>("NameImg");
    column->installEventFilter(&counter);

    // Must exist before Run(), since its timer finds the dialog during that call. A failed check
    // in the answer returns from the lambda alone, after which ModalAnswer closes the dialog. The
    // second function makes it pass over modal widgets of other kinds.
    ModalAnswer progress(
        [&](QWidget* w) {
            auto* dlg = qobject_cast<TCopyProgressDlg*>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("コピーの実行中"));
            // While the copy waits the window still paints.
            const int before = paints;
            column->update();
            QTRY_VERIFY_WITH_TIMEOUT(paints > before, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(dlg->CountLabel->text(), QStringLiteral("1 / 6 件をコピーしました"), 5000);
            countShown = dlg->CountLabel->text();
            // Kept for a check after the run: the tooltip carries the full path of the file at
            // hand.
            fileShown = dlg->FileLabel->toolTip();
            QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            QVERIFY(!dlg->CancelBtn->isEnabled());
            QTest::qWait(150);  // a few updates of the dialog: the note stays
            QVERIFY2(dlg->CountLabel->text().endsWith(QStringLiteral("(中止しています)")),
                     qPrintable(dlg->CountLabel->text()));
            // Set last, so that f1.txt is held until Cancel has surely been taken in. Released
            // earlier, the run could start on f2.txt and the listing below would depend on timing.
            cancelPressed = true;
        },
        [](QWidget* w) { return qobject_cast<TCopyProgressDlg*>(w) != nullptr; });
    // One for the confirmation, one for the message that the run was cancelled.
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run();
    cancelPressed = true;  // should the dialog never have come, let the copy go on

    QVERIFY(progress.Answered);
    QVERIFY(waited);
    QCOMPARE(fileShown, win.Src + "f1.txt");
    // The file at hand when Cancel was pressed is finished; nothing after it is started.
    QCOMPARE(Listing(win.Out), (QStringList{"AA001_f0.txt", "AA002_f1.txt"}));
    QCOMPARE(win.Desktop.Messages.size(), 2);
    const QString& closing = win.Desktop.Messages[1].Text;
    QVERIFY2(closing.contains(QStringLiteral("コピーを中止しました。")), qPrintable(closing));
    QVERIFY2(closing.contains(QStringLiteral("6 件中 2 件をコピーしました。")), qPrintable(closing));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TstCopyRun::windowDoesNotCloseDuringARun()
{
    Window win;
    win.Files({{"a", "a"}, {"b", "b"}, {"c", "c"}});
    win.P().ProgressDelayMs() = 5000;  // no progress dialog: only the window is there to close
    // Three entries make a run of about 300 ms, so the attempt to close at 50 ms falls well inside
    // it.
    win.P().RunEntryHook() = [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    win.Show();
    // Starts as true, so the test also fails if the timer never gets to try.
    bool closed = true;
    // The window is the context object, so the call is dropped should the window be gone by then.
    QTimer::singleShot(50, win.W.get(), [&] { closed = win.W->close(); });
    win.Desktop.MessageAnswers = {IDOK};
    win.Run();
    QVERIFY(!closed);
    QVERIFY(win.W->isVisible());
    QCOMPARE(Listing(win.Out), (QStringList{"AA001_a", "AA002_b", "AA003_c"}));
    // Once the run is over the window closes as usual.
    QVERIFY(win.W->close());
}

// The run reads the list in place: nothing may change it, or what is selected, until it is over.
void TstCopyRun::listDoesNotChangeDuringARun()
{
    Window win;
    win.Files({{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}});
    win.P().Reverse();  // something for an undo to take back
    win.Select({1});
    win.Doc().EditFlag = false;  // a new list or an open would go ahead without asking
    const QString other = win.Path(QStringLiteral("other.lst"));
    const QString dropped = win.Path(QStringLiteral("dropped.txt"));
    WriteBytes(dropped, "x");
    auto state = [&] {
        QStringList rows;
        for (std::size_t k = 0; k < win.Doc().DataList.size(); ++k)
            rows.append(QString::fromStdString(win.Doc().DataList[k].FullPath()) +
                        (win.Doc().SelList[k] ? QStringLiteral(" *") : QString()));
        return rows.join(QLatin1Char('\n')) + QStringLiteral("\nfile: ") +
               QString::fromStdString(win.Doc().ListFileName);
    };
    const QString before = state();

    std::atomic<bool> tried{false};
    win.P().RunEntryHook() = [&](std::size_t entry) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (entry == 1 && !tried && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    win.P().ProgressDelayMs() = 5000;  // the window alone, as the run holds the second entry
    win.Show();
    QString during;
    bool closed = true;
    bool dragTaken = true;
    bool dropTaken = true;
    QTimer::singleShot(50, win.W.get(), [&] {
        win.P().SelectAll();
        win.P().Delete();
        win.P().MoveToBottom();
        win.P().SortByName();
        win.P().Reverse();
        win.P().Undo();
        win.P().PressRow(0);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        QApplication::sendEvent(win.P().Find<QWidget>("ListScrollBox"), &down);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win.W.get(), &enter);
        dragTaken = enter.isAccepted();
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win.W.get(), &drop);
        dropTaken = drop.isAccepted();
        win.P().OpenList(other);
        win.P().NewList();
        closed = win.W->close();
        during = state();
        tried = true;
    });
    win.Desktop.MessageAnswers = {IDOK};
    win.Run();
    tried = true;  // should the timer never have fired, let the run go on

    QCOMPARE(during, before);
    QVERIFY(!dragTaken);
    QVERIFY(!dropTaken);
    QVERIFY(!closed);
    QCOMPARE(win.Desktop.Messages.size(), 1);  // the question alone: no command asked anything
    QCOMPARE(Listing(win.Out), (QStringList{"AA001_d", "AA002_c", "AA003_b", "AA004_a"}));
    // Once the run is over the same commands work again.
    win.P().SelectAll();
    QCOMPARE(win.Doc().SelCount, std::size_t(4));
    win.P().OpenList(other);
    QCOMPARE(win.Doc().ListFileName, other.toStdString());
}

void TstCopyRun::perCategoryNumbersInThePreviewAndTheRun()
{
    Window win;
    win.Files({{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}, {"e", "e"}});
    // Rows 0 and 2 keep AA. The categories are interleaved on purpose: AA, BA, AA, BA, CA, so a
    // count that started again at each change of category would give 001 throughout.
    for (auto [row, cate] : {std::pair{1, "BA"}, {3, "BA"}, {4, "CA"}})
        win.Doc().DataList.SetCategory(std::size_t(row), cate);
    win.OpenCheck()->setChecked(false);
    ModalAnswer format([](QWidget* w) {
        auto* dlg = qobject_cast<TSetFmtDlg*>(w);
        QVERIFY(dlg);
        // click() toggles, so this turns the option on from its initial off state.
        dlg->PerCategoryCheck->click();
        dlg->OK->click();
    });
    win.Run("MmiEditSetFmt");
    QVERIFY(format.Answered);

    QStringList numbers;
    QStringList targets;
    ModalAnswer preview([&](QWidget* w) {
        auto* dlg = qobject_cast<TPreviewDlg*>(w);
        QVERIFY(dlg);
        // The rows are filled in after the dialog opens, so reading them waits for the loading to
        // end.
        QTRY_VERIFY(!dlg->IsLoading());
        PreviewModel* m = dlg->Model();
        for (int row = 0; row < m->rowCount(); ++row) {
            numbers.append(m->data(m->index(row, PreviewModel::NumberColumn)).toString());
            targets.append(m->data(m->index(row, PreviewModel::TargetColumn)).toString());
        }
        // Without this the dialog would stay open and Run() would not return until the watchdog
        // stepped in.
        dlg->accept();
    });
    win.Run("MmiRunPreview");
    QVERIFY(preview.Answered);
    // Each category counts for itself in list order: a and c are AA 1 and 2, b and d are BA 1 and
    // 2, e is CA 1.
    QCOMPARE(numbers, (QStringList{"001", "001", "002", "002", "001"}));
    QCOMPARE(targets, (QStringList{"AA001_a", "BA001_b", "AA002_c", "BA002_d", "CA001_e"}));

    // A selected-only run numbers as the whole list does.
    win.Select({2, 3});
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run("MmiRunNumSelect");
    // c and d are each the second of their category, so both have 002 although neither a nor b is
    // copied.
    QCOMPARE(Listing(win.Out), (QStringList{"AA002_c", "BA002_d"}));
    // The guard against existing names is on, so these two would count as failures in the full run
    // that follows.
    for (const QString& name : Listing(win.Out))
        QVERIFY(QFile::remove(win.Out + "/" + name));
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(Listing(win.Out), (QStringList{"AA001_a", "AA002_c", "BA001_b", "BA002_d", "CA001_e"}));
    QCOMPARE(ReadBytes(win.Out + "/BA002_d"), QByteArray("d"));
}

void TstCopyRun::undoWithNoRunSaysSo()
{
    Window win;
    // The answer is for the notice itself; no question comes before it. The state folder is new,
    // so there is no journal to find.
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run("MmiRunUndo");
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text, QStringLiteral("取り消せるコピーはありません。"));
    QCOMPARE(win.Desktop.Messages[0].Caption, QStringLiteral("直前のコピーを取り消す"));
}

void TstCopyRun::undoTakesBackTheLastRunButNotAChangedCopy()
{
    Window win;
    win.Files({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    win.OpenCheck()->setChecked(false);
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(Listing(win.Out).size(), 3);
    // No longer what the run wrote, so the undo must not remove it.
    WriteBytes(win.Out + "/AA002_b.txt", "edited since");
    win.P().ProgressDelayMs() = 0;  // the undo's dialog at once
    // Read before the undo, which forgets the run; the record is needed to build the question
    // expected below.
    const std::vector<RunRecord> runs = KnownRuns();
    QCOMPARE(runs.size(), std::size_t(1));

    // Cancel removes nothing.
    win.Desktop.MessageAnswers.push_back(IDCANCEL);
    win.Run("MmiRunUndo");
    QCOMPARE(win.Desktop.Messages.size(), 2);
    QCOMPARE(win.Desktop.Messages[1].Text, QString::fromStdString(UndoConfirmText(runs[0])));
    QCOMPARE(win.Desktop.Messages[1].Flags, unsigned(MB_OKCANCEL));
    QCOMPARE(Listing(win.Out).size(), 3);

    // One answer for the question, one for the report after it.
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run("MmiRunUndo");
    QCOMPARE(Listing(win.Out), QStringList{"AA002_b.txt"});
    QCOMPARE(ReadBytes(win.Out + "/AA002_b.txt"), QByteArray("edited since"));
    // The messages so far: 0 the run's confirmation, 1 the question cancelled, 2 the question
    // accepted, 3 the report.
    QCOMPARE(win.Desktop.Messages.size(), 4);
    const ScriptedDesktop::Message& result = win.Desktop.Messages[3];
    QVERIFY2(result.Text.contains(win.Out + "/AA002_b.txt"), qPrintable(result.Text));
    // Two of the three copies were removed. The one kept is named by its path, and it turns the
    // report into a warning.
    QVERIFY2(result.Text.startsWith(QStringLiteral("2 件")), qPrintable(result.Text));
    QCOMPARE(result.Flags, unsigned(MB_OK | MB_ICONWARNING));
    QCOMPARE(ReadBytes(win.Src + "b.txt"), QByteArray("b"));  // the sources are never touched

    // Taken back once: the run is forgotten.
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run("MmiRunUndo");
    QCOMPARE(win.Desktop.Messages.last().Text, QStringLiteral("取り消せるコピーはありません。"));
}

// A run made meanwhile by another window is newer, but this window's undo offers its own run; a
// window that made none offers the newest and says whose it is not.
void TstCopyRun::undoOffersThisWindowsRunFirst()
{
    Window win;
    win.Files({{"a.txt", "a"}});
    win.OpenCheck()->setChecked(false);
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();

    const QString otherOut = win.Path(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(otherOut));
    ScriptedDesktop otherDesktop;
    otherDesktop.Exe = win.Desktop.Exe;
    {
        TMainWnd other(nullptr, otherDesktop);
        TMainWndProbe(other).Find<QLineEdit>("OutDir")->setText(otherOut);
        other.Document().Add({(win.Src + "a.txt").toStdString()});
        TMainWndProbe(other).DrawList();
        TMainWndProbe(other).Find<QCheckBox>("OpenCheck")->setChecked(false);
        otherDesktop.MessageAnswers.push_back(IDOK);
        TMainWndProbe(other).Find<QAction>("MmiRunNumber")->trigger();
        otherDesktop.MessageAnswers.clear();
        otherDesktop.Messages.clear();
    }
    QTest::qWait(20);  // the clock moves on, so the other run is the newer
    const std::vector<RunRecord> runs = KnownRuns();
    QCOMPARE(runs.size(), std::size_t(2));
    QCOMPARE(runs[0].OutputDir, (otherOut + "/").toStdString());

    win.Desktop.MessageAnswers.push_back(IDCANCEL);
    win.Run("MmiRunUndo");
    QCOMPARE(win.Desktop.Messages.last().Text, QString::fromStdString(UndoConfirmText(runs[1])));

    Window fresh;
    fresh.Desktop.Exe = win.Desktop.Exe;
    qputenv("XDG_STATE_HOME", win.Dir.filePath(QStringLiteral("state")).toLocal8Bit());
    fresh.Desktop.MessageAnswers.push_back(IDCANCEL);
    fresh.Run("MmiRunUndo");
    QCOMPARE(fresh.Desktop.Messages.last().Text,
             QStringLiteral("これはこのウィンドウが行ったコピーではありません (sortena-copy か別のウィンドウが行ったものです)。\n") +
                 QString::fromStdString(UndoConfirmText(runs[0])));
}

void TstCopyRun::undoAfterTheGuardWasOffKeepsWhatItReplaced()
{
    Window win;
    win.Files({{"a.txt", "new a"}, {"b.txt", "new b"}});
    // AA001_a.txt is in the way and gets replaced, while AA002_b.txt is new: one entry of each
    // kind in the same journal.
    WriteBytes(win.Out + "/AA001_a.txt", "old a");
    win.Doc().FailIfExists = false;
    win.OpenCheck()->setChecked(false);
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    const std::vector<RunRecord> runs = KnownRuns();
    QCOMPARE(runs.size(), std::size_t(1));

    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run("MmiRunUndo");
    const QString question = win.Desktop.Messages[1].Text;
    QCOMPARE(question, QString::fromStdString(UndoConfirmText(runs[0])));
    // The old contents are not brought back by an undo, and the user has to learn that before
    // agreeing.
    QVERIFY2(question.contains(QStringLiteral("元に戻せません")), qPrintable(question));
    // Only what the run made is removed; the replaced one is left, and named.
    QCOMPARE(Listing(win.Out), QStringList{"AA001_a.txt"});
    QVERIFY2(win.Desktop.Messages[2].Text.contains(win.Out + "/AA001_a.txt"), qPrintable(win.Desktop.Messages[2].Text));
}

void TstCopyRun::undoIsRefusedDuringARun()
{
    Window win;
    win.Files({{"a.txt", "a"}, {"b.txt", "b"}});
    win.OpenCheck()->setChecked(false);
    win.P().ProgressDelayMs() = 0;
    std::atomic<bool> release{false};
    // The loop tests the entry number too, so the first file goes through at once and the second
    // waits for the release or for the time limit.
    win.P().RunEntryHook() = [&](std::size_t entry) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (entry == 1 && !release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    QAction* undo = win.P().Find<QAction>("MmiRunUndo");
    QVERIFY(undo->isEnabled());
    // Starts as false, so an answer that never ran cannot pass for a disabled command.
    bool disabledDuring = false;
    // Looks at the command while the second copy is held, then lets it go. The dialog is not
    // closed here: it goes away with the end of the run.
    ModalAnswer progress([&](QWidget* w) {
        QVERIFY(qobject_cast<TCopyProgressDlg*>(w));
        disabledDuring = !undo->isEnabled();
        release = true;
    });
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QVERIFY(progress.Answered);
    QVERIFY(disabledDuring);
    // Enabled again afterwards: the command is barred for the length of the run alone.
    QVERIFY(undo->isEnabled());
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(Listing(win.Out).size(), 2);
}

void TstCopyRun::progressDialogWithoutCancel()
{
    // Work that cannot stop halfway (an undo): no button, and Esc or the close box ask nothing.
    TCopyProgressDlg dlg(nullptr);
    dlg.SetCancellable(false);
    dlg.show();
    QVERIFY(!dlg.CancelBtn->isVisible());
    // QDialog turns Esc into reject(), and closing its window ends there as well. The direct call
    // below covers that second way.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    dlg.reject();
    QVERIFY(!dlg.CancelRequested());
    QVERIFY(dlg.isVisible());
    dlg.SetCancellable(true);
    QVERIFY(dlg.CancelBtn->isVisible());
    // With Cancel allowed again the same call counts as a request, so it was the setting that made
    // the difference above.
    dlg.reject();
    QVERIFY(dlg.CancelRequested());
}

// What a run and its undo did stays on the status line once their messages are closed.
void TstCopyRun::runAndUndoLeaveAStatusLine()
{
    Window win;
    win.Files({{"a", "a"}, {"b", "b"}, {"c", "c"}});
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(win.P().StatusText(), QStringLiteral("3 件をコピーしました → %1/").arg(win.Out));

    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run("MmiRunUndo");
    QCOMPARE(win.P().StatusText(), QStringLiteral("3 件のコピーを取り消しました → %1/").arg(win.Out));
}

// With no file manager on the desktop the output folder does not open: the window says so, in a
// message and on the status line, instead of nothing.
void TstCopyRun::aFolderThatCannotBeOpenedIsTold()
{
    Window win;
    win.Files({{"a", "a"}});
    win.Desktop.OpenFails = true;
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run();
    QCOMPARE(win.Desktop.OpenedUrls.size(), 1);
    QCOMPARE(win.Desktop.Messages.size(), 2);  // the question, then that the folder did not open
    const ScriptedDesktop::Message& m = win.Desktop.Messages.back();
    QVERIFY2(m.Text.startsWith(QStringLiteral("「%1/」を開けませんでした。").arg(win.Out)), qPrintable(m.Text));
    QCOMPARE(m.Flags, unsigned(MB_OK | MB_ICONWARNING));
    QCOMPARE(win.P().StatusText(), QStringLiteral("1 件をコピーしました → %1/　「%1/」を開けませんでした。").arg(win.Out));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstCopyRun t;
    return QTest::qExec(&t, argc, argv);
}

// 出力先を更新 after two files added, one removed and one moved to the top: the question names how
// many copies go, and only the two new files are copied.
void TstCopyRun::updateCopiesOnlyTheNewFilesAfterAskingHowManyGo()
{
    Window win;
    win.OpenCheck()->setChecked(false);
    win.Files({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}});
    WriteBytes(win.Out + "/notes.txt", "mine");
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(Listing(win.Out).size(), 5);

    WriteBytes(win.Src + "e.txt", "e");
    WriteBytes(win.Src + "f.txt", "f");
    std::vector<TData> edited;
    for (const char* name : {"d.txt", "a.txt", "c.txt", "e.txt", "f.txt"})
        edited.emplace_back((win.Src + QString::fromLatin1(name)).toStdString());
    win.Fill(edited);

    // Cancel changes nothing.
    const qsizetype asked = win.Desktop.Messages.size();
    win.Desktop.MessageAnswers.push_back(IDCANCEL);
    win.Run("MmiRunUpdate");
    QCOMPARE(win.Desktop.Messages.size(), asked + 1);
    const ScriptedDesktop::Message& question = win.Desktop.Messages.last();
    QCOMPARE(question.Caption, QStringLiteral("出力先を更新"));
    QVERIFY2(question.Text.contains(QStringLiteral("リストから外れたコピー 1 件を削除します。")), qPrintable(question.Text));
    QVERIFY2(question.Text.contains(QStringLiteral("そのまま 1 件、名前を変更 2 件、コピー 2 件、削除 1 件")), qPrintable(question.Text));
    QCOMPARE(Listing(win.Out).size(), 5);

    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run("MmiRunUpdate");
    QCOMPARE(Listing(win.Out), (QStringList{"AA001_d.txt", "AA002_a.txt", "AA003_c.txt", "AA004_e.txt", "AA005_f.txt", "notes.txt"}));
    for (const auto& [name, bytes] : {std::pair{"AA001_d.txt", "d"}, {"AA002_a.txt", "a"}, {"AA004_e.txt", "e"}})
        QCOMPARE(ReadBytes(win.Out + "/" + QString::fromLatin1(name)), QByteArray(bytes));
    QCOMPARE(ReadBytes(win.Out + "/notes.txt"), QByteArray("mine"));
    const ScriptedDesktop::Message& done = win.Desktop.Messages.last();
    QVERIFY2(done.Text.startsWith(QStringLiteral("出力先を更新しました: そのまま 1 件、名前を変更 2 件、コピー 2 件、削除 1 件。")),
             qPrintable(done.Text));
    QCOMPARE(done.Flags, unsigned(MB_OK | MB_ICONINFORMATION));
}

#include "tst_copyrun.moc"
