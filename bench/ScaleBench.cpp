// A list of 1,000,000 entries through the window, offscreen, one command at a time in the order a
// user would give them:
//
//   Open         the list file opened through OpenList, into a window with an empty list
//   SelectAll    the Select All command on the opened list
//   Top          the Top command with every row selected, as Select All leaves them: no entry
//                changes place, but the command goes through the whole list
//   EveryOtherUp the Up command with every other row selected (the flags are set before timing)
//   EveryOtherBottom the Bottom command with every other row selected: every entry changes place
//   UndoBottom   Undo (Ctrl+Z) of that Bottom command, done untimed before: every entry goes back
//   Remove       the Delete command, answered Yes, with every other row selected: half go
//   UndoRemove   Undo of that Delete, done untimed before: the half put back in their places
//   Save         the Save As command, to a file of its own, of the opened list (written through a
//                temporary file and fsync, so the figure depends on the disk)
//   ScrollToEnd  the scroll bar taken to its end, the last row painted
//   Preview      the preview opened from the Run menu, planned (the sources looked up on disk: none
//                of them is there), its last row painted, and closed
//   Run          the Copy with Numbers command, answered OK: planned, every entry tried (none of
//                the sources is there), and the closing message shown
//
// Each step starts from the list as just opened, so that every one works on all the entries; the
// list file is made once, before any step is timed, and opened anew (untimed) before each. A
// step's time takes in the repaint it asks for. The goal is under a second a step; nothing is raced
// beside the steps, so the times stand against that goal, and the memory against the window with
// an empty list and against what the process held as the step began.
//
// Counters: entries, the list's length when the step is done; step_peak_MB, the most memory the
// process held during the step (its high-water mark is reset before the step where the kernel
// allows it); process_peak_MB, the most it has held since it started; empty_MB, the memory the
// window held with an empty list, before the first step; above_empty_MB, the memory it holds when
// the step is done less empty_MB, and peak_above_empty_MB the step's peak less empty_MB. Memory is
// the resident set (RSS), which also counts heap that was freed but not handed back; so beside it,
// before_MB is the RSS as the step starts, the heap trimmed (malloc_trim) after the setup, and
// above_before_MB what the step leaves above that, as the window left it: for Run, what the window
// keeps of a run once it is over. held_above_empty_MB is the RSS after the step with the heap
// trimmed again, less empty_MB: what the window holds, free heap left out.
#include "Probe.h"
#include "app/AppSetup.h"
#include "app/Desktop.h"
#include "app/Preview.h"
#include "app/Unit1.h"
#include "core/ListFile.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sortena;

namespace {

constexpr int EntryCount = 1'000'000;

class BenchDesktop : public Desktop {
public:
    QString Exe;
    QString SaveTo;
    QString LastMessage;
    // Remove's question and the run's are answered yes.
    int MessageBox(QWidget*, const QString& text, const QString&, unsigned) override
    {
        LastMessage = text;
        return IDYES;
    }
    bool Execute(QWidget*, FileDialog& dialog) override
    {
        if (!dialog.Save)
            return false;
        dialog.FileName = SaveTo;
        return true;
    }
    std::optional<QString> BrowseForFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    bool OpenUrl(const QUrl&) override { return true; }
    QString ExeName() const override { return Exe; }
};

// Photos and songs in numbered folders, Japanese and Latin names mixed.
std::vector<TData> MakeEntries()
{
    std::vector<TData> entries;
    entries.reserve(EntryCount);
    for (int i = 0; i < EntryCount; ++i) {
        const std::string folder = std::to_string(i / 250);
        if (i % 2 == 0)
            entries.emplace_back("/home/user/音楽/アルバム " + folder + "/", std::to_string(i % 250) + " 曲 " + std::to_string(i) + ".mp3",
                                 "AA");
        else
            entries.emplace_back("/home/user/Pictures/" + folder + "/", "IMG_" + std::to_string(i) + ".jpg", "BC");
    }
    return entries;
}

// Hands the heap's free pages back, so that the resident set counts what is held.
void TrimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The status line's value in kB, as a count of megabytes; -1 when there is none.
double StatusMB(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return -1;
}

// Sets the high-water mark back to the memory held now; false where the kernel does not allow it.
bool ResetPeak()
{
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return static_cast<bool>(refs);
}

struct Scenario {
    QTemporaryDir Dir;
    BenchDesktop Desktop;
    std::unique_ptr<TMainWnd> W;
    QString ListPath;
    double ProcessPeak = 0;
    double EmptyMB = 0;

    Scenario()
    {
        Desktop.Exe = Dir.filePath(QStringLiteral("sortena"));
        Desktop.SaveTo = Dir.filePath(QStringLiteral("saved.txt"));
        ListPath = Dir.filePath(QStringLiteral("million.txt"));
        const std::string failure = SaveListFile(ListPath.toStdString(), ListHeader{}, EntryList(MakeEntries()));
        if (!failure.empty())
            std::fprintf(stderr, "ScaleBench: %s\n", failure.c_str());
        std::fprintf(stderr, "ScaleBench: %lld bytes in the list file\n", static_cast<long long>(QFileInfo(ListPath).size()));
        W = std::make_unique<TMainWnd>(nullptr, Desktop);
        W->resize(800, 600);
        W->show();
        QApplication::processEvents();
        // The entries made for the file are gone: what the heap kept of them is no part of the window.
        TrimHeap();
        EmptyMB = StatusMB("VmRSS");
    }

    TMainWndProbe P() { return TMainWndProbe{*W}; }
    ListDocument& Doc() { return W->Document(); }
    QAbstractScrollArea* Box() { return P().Find<QAbstractScrollArea>("ListScrollBox"); }
    void Settle()
    {
        QApplication::processEvents();
        Box()->viewport()->repaint();
    }
    void Reopen()
    {
        Doc().New();
        P().DrawList();
        W->OpenList(ListPath);
        Settle();
    }
    void SelectEveryOther()
    {
        std::vector<bool>& flags = Doc().SelList;
        std::fill(flags.begin(), flags.end(), false);
        for (std::size_t i = 0; i < flags.size(); i += 2)
            flags[i] = true;
        Doc().SelCount = static_cast<std::int32_t>((flags.size() + 1) / 2);
        P().DrawList();
        Settle();
    }
};

// Made by the first step, and gone before the application is.
std::unique_ptr<Scenario> Current;

Scenario& TheScenario()
{
    if (!Current)
        Current = std::make_unique<Scenario>();
    return *Current;
}

// Runs one step: setup untimed, then the step with the repaint it asks for, then its check, which
// names what went wrong or is empty.
void RunStep(benchmark::State& state, const std::function<void(Scenario&)>& setup,
             const std::function<void(Scenario&)>& step, const std::function<std::string(Scenario&)>& check)
{
    Scenario& s = TheScenario();
    double stepPeak = -1;
    double held = -1;
    double before = -1;
    double trimmed = -1;
    for (auto _ : state) {
        state.PauseTiming();  // for the CPU time: the step's own is set by hand below
        setup(s);
        TrimHeap();
        before = StatusMB("VmRSS");
        state.ResumeTiming();
        const bool reset = ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        step(s);
        s.Settle();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const double hwm = StatusMB("VmHWM");
        s.ProcessPeak = std::max(s.ProcessPeak, hwm);
        stepPeak = std::max(stepPeak, reset ? hwm : -1.0);
        held = StatusMB("VmRSS");
        TrimHeap();
        trimmed = StatusMB("VmRSS");
        if (const std::string problem = check(s); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    state.counters["entries"] = static_cast<double>(s.Doc().DataList.size());
    state.counters["step_peak_MB"] = stepPeak;
    state.counters["process_peak_MB"] = s.ProcessPeak;
    state.counters["empty_MB"] = s.EmptyMB;
    state.counters["above_empty_MB"] = held - s.EmptyMB;
    state.counters["peak_above_empty_MB"] = stepPeak < 0 ? -1 : stepPeak - s.EmptyMB;
    state.counters["before_MB"] = before;
    state.counters["above_before_MB"] = held - before;
    state.counters["held_above_empty_MB"] = trimmed - s.EmptyMB;
}

void Trigger(Scenario& s, const char* action)
{
    s.P().Find<QAction>(action)->trigger();
}

std::string Expect(bool ok, const char* what)
{
    return ok ? std::string() : std::string(what);
}

void Open(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Doc().New();
            s.P().DrawList();
            s.Settle();
        },
        [](Scenario& s) { s.W->OpenList(s.ListPath); },
        [](Scenario& s) { return Expect(s.Doc().DataList.size() == EntryCount, "not every entry was opened"); });
}

void SelectAll(benchmark::State& state)
{
    RunStep(
        state, [](Scenario& s) { s.Reopen(); }, [](Scenario& s) { Trigger(s, "MmiEditSelect"); },
        [](Scenario& s) { return Expect(s.Doc().SelCount == EntryCount, "not every row was selected"); });
}

void Top(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Reopen();
            Trigger(s, "MmiEditSelect");
            s.Settle();
        },
        [](Scenario& s) { s.P().Find<QPushButton>("ItemTop")->click(); },
        [](Scenario& s) { return Expect(s.Doc().SelCount == EntryCount && s.Doc().EditFlag, "Top did not run"); });
}

void EveryOtherUp(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Reopen();
            s.SelectEveryOther();
        },
        [](Scenario& s) { s.P().Find<QPushButton>("ItemUp")->click(); },
        [](Scenario& s) {
            // Row 0 stays; each other selected row goes up one place.
            const std::vector<bool>& f = s.Doc().SelList;
            return Expect(f[0] && f[1] && !f[2] && f[3], "the rows did not go up");
        });
}

// Row 0 of the opened list, by its file name.
std::string FirstName(Scenario& s)
{
    return std::string(s.Doc().DataList[0].Name);
}

void EveryOtherBottom(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Reopen();
            s.SelectEveryOther();
        },
        [](Scenario& s) { s.P().Find<QPushButton>("ItemBottom")->click(); },
        [](Scenario& s) {
            const std::vector<bool>& f = s.Doc().SelList;
            return Expect(!f[0] && f[EntryCount - 1] && FirstName(s) == "IMG_1.jpg", "the rows did not go to the bottom");
        });
}

void UndoBottom(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Reopen();
            s.SelectEveryOther();
            s.P().Find<QPushButton>("ItemBottom")->click();
            s.Settle();
        },
        [](Scenario& s) { Trigger(s, "MmiEditUndo"); },
        [](Scenario& s) {
            const std::vector<bool>& f = s.Doc().SelList;
            return Expect(f[0] && !f[1] && FirstName(s) == "0 曲 0.mp3" && !s.Doc().EditFlag, "the move was not taken back");
        });
}

void Remove(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Reopen();
            s.SelectEveryOther();
        },
        [](Scenario& s) { Trigger(s, "MmiEditDel"); },
        [](Scenario& s) { return Expect(s.Doc().DataList.size() == EntryCount / 2, "half were not removed"); });
}

void UndoRemove(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Reopen();
            s.SelectEveryOther();
            Trigger(s, "MmiEditDel");
            s.Settle();
        },
        [](Scenario& s) { Trigger(s, "MmiEditUndo"); },
        [](Scenario& s) {
            return Expect(s.Doc().DataList.size() == EntryCount && FirstName(s) == "0 曲 0.mp3" && s.Doc().SelList[0],
                          "the removed rows did not come back");
        });
}

void Save(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            s.Reopen();
            QFile::remove(s.Desktop.SaveTo);
        },
        [](Scenario& s) { Trigger(s, "MmiFileSaveAs"); },
        [](Scenario& s) {
            return Expect(QFileInfo(s.Desktop.SaveTo).size() == QFileInfo(s.ListPath).size(), "the list was not saved whole");
        });
}

void ScrollToEnd(benchmark::State& state)
{
    RunStep(
        state, [](Scenario& s) { s.Reopen(); },
        [](Scenario& s) { s.Box()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum); },
        [](Scenario& s) {
            QScrollBar* bar = s.Box()->verticalScrollBar();
            return Expect(bar->value() == EntryCount - bar->pageStep(), "the last row is not in view");
        });
}

// The list opened afresh, with an output folder that exists.
void ReopenWithOutputFolder(Scenario& s)
{
    s.Reopen();
    const QString out = s.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    s.Doc().OutDir = out.toStdString();
}

void Preview(benchmark::State& state)
{
    static int rows = -1;  // what the preview showed
    RunStep(
        state,
        [](Scenario& s) {
            ReopenWithOutputFolder(s);
            rows = -1;
        },
        [](Scenario& s) {
            // The preview is modal: it is looked at and closed from inside its own event loop.
            QTimer poll;
            poll.setInterval(1);
            QObject::connect(&poll, &QTimer::timeout, [&poll] {
                auto* dlg = qobject_cast<TPreviewDlg*>(QApplication::activeModalWidget());
                if (!dlg || dlg->IsLoading())
                    return;
                poll.stop();
                auto* table = dlg->findChild<QTableView*>(QStringLiteral("PreviewTable"));
                table->scrollToBottom();
                table->viewport()->repaint();
                rows = dlg->Model()->rowCount();
                dlg->accept();
            });
            poll.start();
            Trigger(s, "MmiRunPreview");
        },
        [](Scenario&) { return Expect(rows == EntryCount, "the preview did not show every entry"); });
}

void Run(benchmark::State& state)
{
    RunStep(
        state,
        [](Scenario& s) {
            ReopenWithOutputFolder(s);
            s.Desktop.LastMessage.clear();
        },
        [](Scenario& s) { Trigger(s, "MmiRunNumber"); },
        [](Scenario& s) {
            return Expect(s.Desktop.LastMessage.contains(QStringLiteral("1000000")), "the run did not try every entry");
        });
}

// In the order given: one run each, timed by hand around the step alone.
BENCHMARK(Open)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SelectAll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Top)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EveryOtherUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EveryOtherBottom)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UndoBottom)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Remove)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UndoRemove)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollToEnd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Preview)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Run)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Current.reset();
    benchmark::Shutdown();
    return 0;
}
