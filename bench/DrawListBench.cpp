// Painting the visible part of the list for a short and a very long list, and moving through it
// with the keys. The cost of a repaint must not grow with the list: the 100,000-entry figure stays
// within twice the 100-entry one. So must a key's (the selection, the scroll, the repaint of the
// new view); in the long list every Page Down scrolls a whole view, where in the short one some
// keys scroll by less, near its ends.
#include "Probe.h"
#include "app/AppSetup.h"
#include "app/Desktop.h"
#include "app/Unit1.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace sortena;

namespace {

class BenchDesktop : public Desktop {
public:
    QString Exe;
    int MessageBox(QWidget*, const QString&, const QString&, unsigned) override { return IDCANCEL; }
    bool Execute(QWidget*, FileDialog&) override { return false; }
    std::optional<QString> BrowseForFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    bool OpenUrl(const QUrl&) override { return true; }
    QString ExeName() const override { return Exe; }
};

void Fill(TMainWnd& w, int n)
{
    EntryList entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        entries.AppendPath("/home/user/音楽/アルバム " + std::to_string(i % 97) + "/track " + std::to_string(i) + ".mp3");
    w.Document().SetEntries(std::move(entries));
    for (int i = 0; i < n; i += 2)
        w.Document().SelList[static_cast<std::size_t>(i)] = true;
    w.Document().SelCount = (n + 1) / 2;
}

void PaintVisibleList(benchmark::State& state)
{
    QTemporaryDir dir;
    BenchDesktop desktop;
    desktop.Exe = dir.filePath(QStringLiteral("sortena"));
    TMainWnd w(nullptr, desktop);
    w.resize(800, 600);
    w.show();
    TMainWndProbe p{w};
    Fill(w, static_cast<int>(state.range(0)));
    p.DrawList();
    auto* box = p.Find<QAbstractScrollArea>("ListScrollBox");
    // Scrolled to the middle of the list, where a naive painter would walk every row above.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    QWidget* viewport = box->viewport();
    QImage target(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        viewport->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["rows_visible"] = viewport->height() / std::max(1, p.LineHeight());
}

BENCHMARK(PaintVisibleList)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Page Down through the list with the focus in it, from the top to the end and over again, each
// key followed by the repaint it asks for.
void PageThroughList(benchmark::State& state)
{
    QTemporaryDir dir;
    BenchDesktop desktop;
    desktop.Exe = dir.filePath(QStringLiteral("sortena"));
    TMainWnd w(nullptr, desktop);
    w.resize(800, 600);
    w.show();
    TMainWndProbe p{w};
    const int n = static_cast<int>(state.range(0));
    Fill(w, n);
    p.DrawList();
    auto* box = p.Find<QAbstractScrollArea>("ListScrollBox");
    box->setFocus();
    QApplication::processEvents();
    auto press = [box](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &e);
    };
    press(Qt::Key_Home);
    for (auto _ : state) {
        press(w.CurrentRow() == n - 1 ? Qt::Key_Home : Qt::Key_PageDown);
        box->viewport()->repaint();
    }
    benchmark::DoNotOptimize(w.CurrentRow());
}

BENCHMARK(PageThroughList)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
