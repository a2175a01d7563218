// Where the dialogs open: centred over the main window wherever it stands, at the size they were
// made, and whole on the main window's screen, however far to an edge the window has been moved.
//
// On Qt's offscreen platform the suite makes itself two screens of different sizes side by side,
// so that "the main window's screen" is not simply the only one; it runs once more with every
// screen scaled by two (QT_SCALE_FACTOR), where the places are reckoned in scaled pixels.
#include "ModalAnswer.h"
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/CopyProgress.h"
#include "app/Preview.h"
#include "app/SetCate.h"
#include "app/SetFmt.h"
#include "app/Ver.h"

#include <QtTest>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace sortena;

namespace {

enum class Kind { Category, Format, About, Progress, Preview };

std::unique_ptr<QDialog> MakeDialog(Kind kind, WindowFixture& f)
{
    QWidget* owner = f.W.get();
    switch (kind) {
    case Kind::Category: return std::make_unique<TSetCateDlg>(owner, f.Desktop);
    case Kind::Format: return std::make_unique<TSetFmtDlg>(owner, f.Desktop);
    case Kind::About: return std::make_unique<TVerDlg>(owner);
    case Kind::Progress: return std::make_unique<TCopyProgressDlg>(owner);
    case Kind::Preview: {
        PreviewActions actions;
        actions.Snapshot = [&f] { return PreviewInput{f.Doc(), {}, {}, {}, {}}; };
        return std::make_unique<TPreviewDlg>(owner, std::move(actions));
    }
    }
    return nullptr;
}

void AddKindRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("category") << Kind::Category;
    QTest::newRow("format") << Kind::Format;
    QTest::newRow("about") << Kind::About;
    QTest::newRow("progress") << Kind::Progress;
    QTest::newRow("preview") << Kind::Preview;
}

QRect Area(int screen) { return QGuiApplication::screens().at(screen)->availableGeometry(); }

// Moves the window's frame so that its centre is at centre, give or take the few pixels a
// platform may shift a window partly off the screen by.
void CentreWindowAt(QWidget* w, QPoint centre)
{
    const QRect frame = w->frameGeometry();
    w->move(centre - (frame.center() - frame.topLeft()));
    QCoreApplication::processEvents();
    QVERIFY((w->frameGeometry().center() - centre).manhattanLength() <= 8);
}

// A place for the window's centre at (fx, fy) of the span over which a dialog of this size, centred
// on it, lies whole on the area; false when the dialog cannot lie whole there at all.
bool CentreWhereItFits(const QRect& area, QSize dialog, double fx, double fy, QPoint& centre)
{
    const QSize room = area.size() - dialog - QSize(60, 100);  // the frame and a margin to spare
    if (room.width() < 0 || room.height() < 0)
        return false;
    centre = area.topLeft() + QPoint(30 + dialog.width() / 2 + int(fx * room.width()),
                                     50 + dialog.height() / 2 + int(fy * room.height()));
    return true;
}

// Equal but for the rounding of a centre.
bool NearlyEqual(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }

// Shows the dialog as the program does (the modal ones run exec(), which shows them the same way).
void ShowAndWait(QDialog* dlg)
{
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TstDialogs : public QObject {
    Q_OBJECT
private slots:
    void centredOverTheWindow_data() { AddKindRows(); }
    void centredOverTheWindow();
    void keptOnTheScreen_data();
    void keptOnTheScreen();
    void onTheWindowsScreen_data() { AddKindRows(); }
    void onTheWindowsScreen();
    void withoutOwnerOnTheScreen();
    void byTheirCommands_data();
    void byTheirCommands();
};

void TstDialogs::centredOverTheWindow()
{
    QFETCH(Kind, kind);
    WindowFixture f(WindowSetup{.Window = true, .Folders = false, .Show = true, .RealDialogs = false});
    std::unique_ptr<QDialog> dlg = MakeDialog(kind, f);
    const QSize size = dlg->size();
    // The same dialog shown again after the window has moved follows it.
    for (auto [fx, fy] : {std::pair{0.0, 0.0}, std::pair{1.0, 1.0}, std::pair{0.3, 0.8}}) {
        QPoint centre;
        if (!CentreWhereItFits(Area(0), size, fx, fy, centre))
            QSKIP("the screen is smaller than the dialog");
        CentreWindowAt(f.W.get(), centre);
        ShowAndWait(dlg.get());
        QVERIFY2(NearlyEqual(dlg->frameGeometry().center(), f.W->frameGeometry().center()),
                 qPrintable(QStringLiteral("dialog at (%1, %2), window centre (%3, %4)")
                                .arg(dlg->frameGeometry().center().x())
                                .arg(dlg->frameGeometry().center().y())
                                .arg(centre.x())
                                .arg(centre.y())));
        QCOMPARE(dlg->size(), size);
        dlg->hide();
    }
}

void TstDialogs::keptOnTheScreen_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QPointF>("where");  // the window's centre, as a fraction of the screen's area
    struct Edge {
        const char* Name;
        QPointF Where;
    };
    // The first screen has the second to its right: a dialog over its right edge must not spill
    // onto the other screen.
    const Edge edges[] = {{"left edge", {0.0, 0.5}}, {"beyond the top left", {-0.2, -0.2}},
                          {"right edge", {0.99, 0.4}}, {"bottom right", {0.99, 0.99}},
                          {"beyond the bottom", {0.5, 1.3}}};
    const std::pair<const char*, Kind> kinds[] = {{"category", Kind::Category}, {"format", Kind::Format},
                                                  {"about", Kind::About}, {"progress", Kind::Progress},
                                                  {"preview", Kind::Preview}};
    for (const auto& [name, kind] : kinds) {
        for (const Edge& e : edges)
            QTest::addRow("%s, %s", name, e.Name) << kind << e.Where;
    }
}

void TstDialogs::keptOnTheScreen()
{
    QFETCH(Kind, kind);
    QFETCH(QPointF, where);
    WindowFixture f(WindowSetup{.Window = true, .Folders = false, .Show = true, .RealDialogs = false});
    const QRect area = Area(0);
    const QPoint centre = area.topLeft() + QPoint(int(where.x() * area.width()), int(where.y() * area.height()));
    CentreWindowAt(f.W.get(), centre);
    QCOMPARE(f.W->screen(), QGuiApplication::screens().at(0));
    std::unique_ptr<QDialog> dlg = MakeDialog(kind, f);
    const QSize size = dlg->size();
    ShowAndWait(dlg.get());
    const QRect frame = dlg->frameGeometry();
    QCOMPARE(dlg->size(), size);
    if (frame.width() <= area.width() && frame.height() <= area.height()) {
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame (%1, %2) %3 x %4")
                                                       .arg(frame.x()).arg(frame.y())
                                                       .arg(frame.width()).arg(frame.height())));
    } else {
        // Larger than the screen: its title bar at least stays on it.
        QVERIFY(area.contains(frame.topLeft()));
    }
    // Moved only as far as it must: on each axis centred over the window, or against the edge.
    const QPoint c = frame.center();
    const QPoint w = f.W->frameGeometry().center();
    QVERIFY(std::abs(c.x() - w.x()) <= 1 || frame.left() == area.left() || frame.right() == area.right());
    QVERIFY(std::abs(c.y() - w.y()) <= 1 || frame.top() == area.top() || frame.bottom() == area.bottom());
}

void TstDialogs::onTheWindowsScreen()
{
    if (QGuiApplication::screens().size() < 2)
        QSKIP("needs two screens");
    QFETCH(Kind, kind);
    WindowFixture f(WindowSetup{.Window = true, .Folders = false, .Show = true, .RealDialogs = false});
    std::unique_ptr<QDialog> dlg = MakeDialog(kind, f);
    const QRect right = Area(1);

    // The window on the second screen, and then straddling its far edge: the dialog follows it there
    // and stays on that screen, not on the first.
    QPoint centre;
    if (!CentreWhereItFits(right, dlg->size(), 0.5, 0.5, centre))
        QSKIP("the second screen is smaller than the dialog");
    CentreWindowAt(f.W.get(), centre);
    QCOMPARE(f.W->screen(), QGuiApplication::screens().at(1));
    ShowAndWait(dlg.get());
    QVERIFY(NearlyEqual(dlg->frameGeometry().center(), f.W->frameGeometry().center()));
    dlg->hide();

    CentreWindowAt(f.W.get(), QPoint(right.right() - 20, right.center().y()));
    QCOMPARE(f.W->screen(), QGuiApplication::screens().at(1));
    ShowAndWait(dlg.get());
    QVERIFY(right.contains(dlg->frameGeometry()));
    QCOMPARE(dlg->frameGeometry().right(), right.right());

    // Back on the first screen, near its edge toward the second: the dialog comes back with it.
    dlg->hide();
    const QRect left = Area(0);
    CentreWindowAt(f.W.get(), QPoint(left.right() - 20, left.center().y()));
    QCOMPARE(f.W->screen(), QGuiApplication::screens().at(0));
    ShowAndWait(dlg.get());
    QVERIFY(left.contains(dlg->frameGeometry()));
}

void TstDialogs::withoutOwnerOnTheScreen()
{
    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    ShowAndWait(&dlg);
    const QRect area = dlg.screen()->availableGeometry();
    QVERIFY(area.contains(dlg.frameGeometry()));
    QVERIFY(NearlyEqual(dlg.frameGeometry().center(), area.center()));
}

void TstDialogs::byTheirCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("category") << "MmiEditSetCate";
    QTest::newRow("format") << "MmiEditSetFmt";
    QTest::newRow("about") << "MmiHelpAbout";
    QTest::newRow("preview") << "MmiRunPreview";
    QTest::newRow("progress") << "MmiRunNumber";
}

void TstDialogs::byTheirCommands()
{
    // The commands hand the main window to the dialogs as their owner.
    QFETCH(QString, command);
    WindowFixture f(WindowSetup{.Window = true, .Folders = true, .Show = true, .RealDialogs = false});
    f.Files({{QStringLiteral("a.txt"), "a"}, {QStringLiteral("b.txt"), "b"}});
    f.Select({0});
    // Off the screen's centre, where even the preview, the largest, fits whole.
    QPoint centre;
    QVERIFY(CentreWhereItFits(Area(0), QSize(980, 540), 0.8, 0.7, centre));
    CentreWindowAt(f.W.get(), centre);

    // The copy run waits at its first file until the progress dialog has been looked at.
    std::atomic<bool> looked{false};
    f.P().ProgressDelayMs() = 0;
    f.P().RunEntryHook() = [&](std::size_t) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!looked && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    f.Desktop.MessageAnswers = {IDOK};  // the run's question

    QPoint dialogCentre;
    ModalAnswer answer(
        [&](QWidget* modal) {
            dialogCentre = modal->frameGeometry().center();
            if (qobject_cast<TCopyProgressDlg*>(modal))
                looked = true;  // the dialog closes when the run is over
            else
                static_cast<QDialog*>(modal)->done(QDialog::Rejected);
        },
        [](QWidget* modal) { return qobject_cast<QDialog*>(modal) != nullptr; });
    f.Run(command);
    looked = true;
    QVERIFY(answer.Answered);
    QVERIFY2(NearlyEqual(dialogCentre, f.W->frameGeometry().center()),
             qPrintable(QStringLiteral("dialog centre (%1, %2)").arg(dialogCentre.x()).arg(dialogCentre.y())));
}

int main(int argc, char** argv)
{
    // Two screens for the offscreen platform: a large one, and a smaller one to its right.
    QTemporaryDir config;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString file = config.filePath(QStringLiteral("screens.json"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 2560, "height": 1600},
                                      {"name": "small", "x": 2560, "y": 0, "width": 1920, "height": 1080}]})");
            out.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstDialogs t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dialogs.moc"
