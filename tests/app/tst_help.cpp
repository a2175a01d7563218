// The help commands open the right page by a proper file URL, found beside the executable or in
// the installed data folder; the about dialog shows, looks the same every time and closes.
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/HelpPage.h"
#include "app/Ver.h"
#include "core/Version.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <functional>

using namespace sortena;

namespace {

// A program laid out as an install lays it out: PREFIX/bin/sortena and PREFIX/share/sortena.
struct FakeInstall {
    // Without a trailing slash, since the paths below add their own. The folder macros are string
    // literals joined at compile time, so a prefix of /tmp/t/usr gives /tmp/t/usr, then the bin
    // folder, then /sortena.
    QString Prefix;
    QString Exe() const { return Prefix + QStringLiteral("/" SORTENA_TEST_BINDIR "/sortena"); }
    QString ExeDir() const { return Prefix + QStringLiteral("/" SORTENA_TEST_BINDIR); }
    QString DataDir() const { return Prefix + QStringLiteral("/" SORTENA_TEST_DATADIR "/sortena"); }
};

// Shows the about dialog by its menu item; inside runs while it is open and must close it.
// Returns false when no dialog came up.
bool WithAboutDialog(TMainWnd& w, const std::function<void(TVerDlg*)>& inside)
{
    bool seen = false;
    auto* timer = new QTimer(&w);
    timer->setInterval(10);
    // The menu item's trigger() does not return while the dialog is open, so nothing after it can
    // reach the dialog. The timer, started beforehand, fires in the dialog's own event loop and
    // works from there. Ticks that find no modal window, or one of another kind, get null from the
    // cast and wait for the next.
    QObject::connect(timer, &QTimer::timeout, &w, [&] {
        auto* dlg = qobject_cast<TVerDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // Stopped before inside runs: simulated clicks and keys may let events through, and
        // another tick would then call inside a second time on the same dialog.
        timer->stop();
        seen = true;
        inside(dlg);
        // A failed QVERIFY or QCOMPARE returns only from the lambda it stands in, so inside can
        // end before it reaches its own accept() or close().
        if (dlg->isVisible() && QApplication::activeModalWidget() == dlg)
            dlg->reject();  // a failed check inside must not leave the test hanging
    });
    timer->start();
    TMainWndProbe{w}.Find<QAction>("MmiHelpAbout")->trigger();
    // If no dialog came up the timer is still ticking. Its slot refers to seen and inside, which
    // end with this call, so it must not outlive it.
    timer->stop();
    delete timer;
    return seen;
}

}  // namespace

// QtTest runs each private slot as a test, in the order declared here. A slot with the ending
// _data is not a test itself: it fills the table of rows for the slot of the same name, which then
// runs once for each row.
class TstHelp : public QObject {
    Q_OBJECT
private slots:
    void aboutTitleReadsOnADarkPalette();
    void helpCommandsOpenFileUrls_data();
    void helpCommandsOpenFileUrls();
    void pageLookup_data();
    void pageLookup();
    void installedProgramOpensPagesFromDataFolder();
    void missingPageBringsNoMessage();
    void builtProgramHasItsPages();

    void aboutDialogLooks();
    void aboutDialogLooksTheSameEveryTime();
    void aboutDialogCloses_data();
    void aboutDialogCloses();
};

void TstHelp::helpCommandsOpenFileUrls_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("folder");
    const QString japanese = QStringLiteral("ソルテナ 作業フォルダ");
    // Pasted into a URL as plain text, the # would begin a fragment and the % an escape, and the
    // path would be cut or misread. Properly encoded, this name becomes a%20%231%20100%25.
    const QString awkward = QStringLiteral("a #1 100%");
    QTest::newRow("readme, plain folder") << "MmiHelpReadMe" << "Readme.htm" << "plain";
    QTest::newRow("help, plain folder") << "MmiHelpInfo" << "help.htm" << "plain";
    QTest::newRow("readme, space and Japanese") << "MmiHelpReadMe" << "Readme.htm" << japanese;
    QTest::newRow("help, space and Japanese") << "MmiHelpInfo" << "help.htm" << japanese;
    QTest::newRow("readme, hash and percent") << "MmiHelpReadMe" << "Readme.htm" << awkward;
    QTest::newRow("help, hash and percent") << "MmiHelpInfo" << "help.htm" << awkward;
}

void TstHelp::helpCommandsOpenFileUrls()
{
    QFETCH(QString, item);
    QFETCH(QString, page);
    QFETCH(QString, folder);
    // The window is held back until Open(), so that the executable's path is already set when it
    // is made.
    WindowFixture f({.Window = false});
    const QString dir = f.Path(folder);
    // Both pages are written in each row, so a command that opened the other page would show up as
    // a different existing file.
    WriteBytes(dir + QStringLiteral("/Readme.htm"), "<p>readme</p>");
    WriteBytes(dir + QStringLiteral("/help.htm"), "<p>help</p>");

    f.Desktop.Exe = dir + QStringLiteral("/sortena");
    f.Open();
    f.Run(item);

    // The count is checked first: a mismatch leaves the test, so front() does not run on an empty
    // list.
    QCOMPARE(f.Desktop.OpenedUrls.size(), 1);
    const QUrl url = f.Desktop.OpenedUrls.front();
    const QString file = dir + QLatin1Char('/') + page;
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), file);
    // Every byte outside the unreserved characters is percent-encoded, the slashes kept.
    QCOMPARE(url.toEncoded(), QByteArray("file://") + QUrl::toPercentEncoding(file, "/"));
    // What a browser receives as text names the same file again.
    QCOMPARE(QUrl(url.toString(QUrl::FullyEncoded)).toLocalFile(), file);
    QVERIFY(f.Desktop.Messages.isEmpty());
    // Looking at help must not mark the list as edited, or the next New, Open or Exit would ask to
    // save.
    QVERIFY(!f.Doc().EditFlag);
}

void TstHelp::pageLookup_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    // Says which folder the result should name. The four rows are all the combinations of beside
    // and installed.
    QTest::addColumn<bool>("expectBeside");
    QTest::newRow("beside the executable only") << true << false << true;
    QTest::newRow("in both: the executable's folder wins") << true << true << true;
    QTest::newRow("in the data folder only") << false << true << false;
    QTest::newRow("nowhere: the place beside the executable") << false << false << true;
}

void TstHelp::pageLookup()
{
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(bool, expectBeside);
    QTemporaryDir tmp;
    const FakeInstall inst{tmp.filePath(QStringLiteral("usr"))};
    // The executable's folder exists in each row, so in the third row it is the missing page, not
    // a missing folder, that sends the lookup on to the data folder.
    QVERIFY(QDir().mkpath(inst.ExeDir()));
    if (beside)
        WriteBytes(inst.ExeDir() + QStringLiteral("/help.htm"), "beside");
    if (installed)
        WriteBytes(inst.DataDir() + QStringLiteral("/help.htm"), "installed");

    // The order of this list is the order of the search. The extra parentheses keep the comma
    // between the braces from splitting the macro's arguments.
    QCOMPARE(HelpPageFolders(inst.Exe()), (QStringList{inst.ExeDir(), inst.DataDir()}));
    // In the last row neither file exists and a path is expected all the same. So the result names
    // a place to look, and a caller cannot take it as a sign that the page is there.
    const QString expected = (expectBeside ? inst.ExeDir() : inst.DataDir()) + QStringLiteral("/help.htm");
    QCOMPARE(HelpPageFile(inst.Exe(), QStringLiteral("help.htm")), expected);
    QCOMPARE(HelpPageUrl(inst.Exe(), QStringLiteral("help.htm")), QUrl::fromLocalFile(expected));
}

void TstHelp::installedProgramOpensPagesFromDataFolder()
{
    WindowFixture f({.Window = false});
    // The # and the Japanese text stand in the prefix here, so they also pass through the step
    // from the executable's folder to the data folder.
    const FakeInstall inst{f.Path(QStringLiteral("インストール先 #2"))};
    // This folder is left empty, which makes the lookup pass over it and go on to the data folder.
    QVERIFY(QDir().mkpath(inst.ExeDir()));
    WriteBytes(inst.DataDir() + QStringLiteral("/Readme.htm"), "readme");
    WriteBytes(inst.DataDir() + QStringLiteral("/help.htm"), "help");

    f.Desktop.Exe = inst.Exe();
    f.Open();
    f.Run(QStringLiteral("MmiHelpReadMe"));
    f.Run(QStringLiteral("MmiHelpInfo"));

    QCOMPARE(f.Desktop.OpenedUrls.size(), 2);
    QCOMPARE(f.Desktop.OpenedUrls[0].toLocalFile(), inst.DataDir() + QStringLiteral("/Readme.htm"));
    QCOMPARE(f.Desktop.OpenedUrls[1].toLocalFile(), inst.DataDir() + QStringLiteral("/help.htm"));
    QVERIFY(f.Desktop.Messages.isEmpty());
}

void TstHelp::missingPageBringsNoMessage()
{
    WindowFixture f;
    f.Run(QStringLiteral("MmiHelpReadMe"));

    // The address beside the executable is handed on all the same; the desktop reports the rest.
    QCOMPARE(f.Desktop.OpenedUrls.size(), 1);
    // This holds because the fixture, left to its defaults, places the executable in its own
    // folder.
    QCOMPARE(f.Desktop.OpenedUrls.front(), QUrl::fromLocalFile(f.Path(QStringLiteral("Readme.htm"))));
    QVERIFY(f.Desktop.Messages.isEmpty());
}

void TstHelp::builtProgramHasItsPages()
{
    // The executable of this build finds both pages beside itself, as the sources have them with
    // the version put in.
    const QString exe = QStringLiteral(SORTENA_BUILT_EXE_DIR "/sortena");
    for (const char* page : {ReadMePageName, HelpPageName}) {
        const QString name = QString::fromLatin1(page);
        const QString file = HelpPageFile(exe, name);
        // Makes sure that the page read below is the one from this build, and not a copy found in
        // a data folder.
        QCOMPARE(file, QStringLiteral(SORTENA_BUILT_EXE_DIR "/") + name);
        QByteArray source = ReadBytes(QStringLiteral(SORTENA_SOURCE_DIR "/resources/") + name);
        // If the source had lost its placeholder, the replacement would change nothing and the
        // comparison would pass without showing that the version is put in.
        QVERIFY(source.contains("@PROJECT_VERSION@"));
        source.replace("@PROJECT_VERSION@", SORTENA_VERSION);
        QCOMPARE(ReadBytes(file), source);
    }
}

void TstHelp::aboutDialogLooks()
{
    WindowFixture f;
    f.W->show();

    // The checks run in a lambda, so a failed one ends the lambda and still marks the test as
    // failed, while seen tells only that the dialog came up.
    const bool seen = WithAboutDialog(*f.W, [&](TVerDlg* dlg) {
        QCOMPARE(dlg->objectName(), QStringLiteral("VerDlg"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("バージョン情報"));
        QCOMPARE(dlg->parentWidget(), f.W.get());
        QCOMPARE(dlg->size(), QSize(392, 396));
        // Minimum and maximum are both the actual size, which is what keeps the user from resizing
        // the dialog.
        QCOMPARE(dlg->minimumSize(), QSize(392, 396));
        QCOMPARE(dlg->maximumSize(), QSize(392, 396));
        const Qt::WindowFlags flags = dlg->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);

        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("OK"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), QRect(152, 352, 75, 25));
        QVERIFY(ok->isDefault());

        auto* panel = dlg->findChild<QFrame*>(QStringLiteral("PanelInfo"));
        QVERIFY(panel);
        QCOMPARE(panel->geometry(), QRect(0, 0, 392, 193));
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);

        auto* title = panel->findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("ソルテナ version. " SORTENA_VERSION " "));
        QCOMPARE(title->pos(), QPoint(40, 32));
        // pixelSize() gives -1 for a font set in points, so this also holds the title to a size in
        // pixels, which fits the fixed pixel layout.
        QCOMPARE(title->font().pixelSize(), 24);
        QVERIFY(title->font().bold());
        QVERIFY(title->font().italic());
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // The whole caption shows, inside the panel.
        QVERIFY(title->width() >= title->sizeHint().width());
        QVERIFY(title->height() >= title->sizeHint().height());
        // geometry() is relative to the label's parent, which is taken to be the panel, and
        // contentsRect() leaves out the panel's frame. A caption running under the frame would
        // fail.
        QVERIFY(panel->contentsRect().contains(title->geometry()));
        auto* about = panel->findChild<QLabel*>(QStringLiteral("CopyrightLabel"));
        QVERIFY(about);
        QVERIFY(about->text().contains(QStringLiteral("Copyright (c) 2026 the sortena developers")));
        QVERIFY(about->width() >= about->sizeHint().width());
        QVERIFY(panel->contentsRect().contains(about->geometry()));

        auto* memo = dlg->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo);
        QVERIFY(memo->isReadOnly());
        // QRect's bottom() is top plus height minus one. The panel ends at 0 + 193 - 1 = 192, so
        // the memo may start at 192 or lower, and it must end above the button's top at 352.
        QVERIFY(memo->geometry().top() >= panel->geometry().bottom());
        QVERIFY(memo->geometry().bottom() < ok->geometry().top());
        const QString terms = memo->toPlainText();
        // Read from the source tree when the test runs, so a changed licence text must also reach
        // the memo.
        const QString licence = QString::fromUtf8(ReadBytes(QStringLiteral(SORTENA_SOURCE_DIR "/LICENSE")));
        QVERIFY(licence.startsWith(QStringLiteral("MIT License")));
        QVERIFY2(terms.contains(licence), "the memo holds the licence file word for word");
        QVERIFY(terms.contains(QStringLiteral("無償で許諾します")));
        QVERIFY(terms.indexOf(QStringLiteral("利用条件")) < terms.indexOf(QStringLiteral("MIT License")));
        dlg->accept();
    });
    QVERIFY(seen);
}

void TstHelp::aboutDialogLooksTheSameEveryTime()
{
    WindowFixture f;
    f.W->show();

    QImage first;
    QVERIFY(WithAboutDialog(*f.W, [&](TVerDlg* dlg) {
        // Taken before anything in the dialog is touched, as the picture that the second opening
        // has to match.
        first = dlg->grab().toImage();
        // Scroll and select in the memo: none of it may carry over to the next opening.
        auto* memo = dlg->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        memo->selectAll();
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
        // Shows that the selection and scrolling can be seen in a picture. Without this, equal
        // pictures at the end would say nothing about state carried over.
        QVERIFY(dlg->grab().toImage() != first);
        dlg->accept();
    }));
    QImage second;
    QVERIFY(WithAboutDialog(*f.W, [&](TVerDlg* dlg) {
        second = dlg->grab().toImage();
        dlg->close();
    }));
    // Two null images compare equal, so without this check two empty grabs would pass.
    QVERIFY(!first.isNull());
    QCOMPARE(second, first);
}

void TstHelp::aboutDialogCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << "ok";
    QTest::newRow("Enter pressed") << "enter";
    QTest::newRow("close box of the frame") << "frame";
}

void TstHelp::aboutDialogCloses()
{
    QFETCH(QString, how);
    WindowFixture f;
    f.Fill({TData("/music/a.mp3")});
    f.W->show();

    bool closed = false;
    QVERIFY(WithAboutDialog(*f.W, [&](TVerDlg* dlg) {
        // The key is sent to the dialog, not to the button: QDialog passes Enter on to its default
        // button, so that row depends on OK being the default.
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(dlg, Qt::Key_Return);
        else
            dlg->close();  // what the frame's close box sends
        // Read while still inside, before WithAboutDialog's own reject() can run, so that its
        // fallback is not taken for a successful close.
        closed = !dlg->isVisible();
    }));
    QVERIFY(closed);
    // The dialog is gone, and the window is as it was.
    QVERIFY(f.W->findChildren<TVerDlg*>().isEmpty());
    QCOMPARE(f.Doc().DataList.size(), std::size_t(1));
    QVERIFY(!f.Doc().EditFlag);
    QVERIFY(f.Desktop.Messages.isEmpty());
    QVERIFY(f.Desktop.OpenedUrls.isEmpty());
}

// The title's navy reads on a light window only: on a dark palette it turns light, and back.
void TstHelp::aboutTitleReadsOnADarkPalette()
{
    TVerDlg dlg(nullptr);
    QPalette dark = dlg.palette();
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dlg.setPalette(dark);
    // Read straight after setPalette(), with no event loop between, so the dialog has to recolour
    // the title within that call.
    const QColor onDark = dlg.Label2->palette().color(QPalette::WindowText);
    // The grey window has a lightness of 53, so the title must be above 143. Navy has about 64,
    // only 11 more than the window, and would fail.
    QVERIFY2(onDark.lightness() - dark.color(QPalette::Window).lightness() > 90, qPrintable(onDark.name()));
    // A copy of the dark palette with the Window colour alone changed, so that colour must be
    // enough to bring the navy back.
    QPalette light = dark;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    dlg.setPalette(light);
    QCOMPARE(dlg.Label2->palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstHelp t;
    // qExec() returns the number of failed tests, which becomes the exit code: 0 means that all
    // passed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_help.moc"
