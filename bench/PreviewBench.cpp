// The preview of a run for 100,000 entries whose files exist. Planning looks at every source and
// target on disk and runs off the GUI thread (BM_PreviewPlan). What the GUI thread does must not
// stall: putting the plan into the table and painting it (BM_PreviewShow), and switching the filter
// for the rows with a problem (BM_PreviewFilter), each well under a tenth of a second. Nothing is
// raced beside them: the figures stand against that tenth of a second, which a user would notice.
//
// The files go under $SORTENA_BENCH_DIR, else /tmp; they are made once, before the first timed
// run of any benchmark here, and removed at the end.
#include "app/AppSetup.h"
#include "app/Preview.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace sortena;

namespace {

constexpr int Entries = 100000;

struct Fixture {
    std::string Root;
    PreviewInput Input;

    Fixture()
    {
        const char* base = std::getenv("SORTENA_BENCH_DIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sortena-preview-bench-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            return;
        Root = tmpl;
        const std::string src = Root + "/src/";
        std::filesystem::create_directories(src);
        std::filesystem::create_directories(Root + "/out");
        EntryList& list = Input.Document.DataList;
        list.reserve(Entries);
        for (int i = 0; i < Entries; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "track%06d.mp3", i);
            // Every hundredth source is missing, so the filter has rows to show.
            if (i % 100 != 0) {
                if (FILE* f = std::fopen((src + name).c_str(), "wb"))
                    std::fclose(f);
            }
            list.Append(src, name, "AA");
        }
        Input.Document.SelList.assign(list.size(), false);
        Input.Document.OutDir = Root + "/out";
        Input.Document.Format.KetaNum = 6;
    }
    ~Fixture() { std::filesystem::remove_all(Root); }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

void BM_PreviewPlan(benchmark::State& state)
{
    const PreviewInput& input = Files().Input;
    for (auto _ : state) {
        PreviewData data = MakePreviewData(input);
        benchmark::DoNotOptimize(&data.Plan);
    }
    state.SetItemsProcessed(state.iterations() * Entries);
}

void BM_PreviewShow(benchmark::State& state)
{
    const PreviewData made = MakePreviewData(Files().Input);
    QTableView view;
    PreviewModel model;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(900, 500);
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        CopyPlan copy = made.Plan;
        state.ResumeTiming();
        model.SetPlan(made.List, std::move(copy));
        view.scrollTo(model.index(Entries / 2, 0));
        view.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * Entries);
}

void BM_PreviewFilter(benchmark::State& state)
{
    QTableView view;
    PreviewModel model;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(900, 500);
    view.show();
    PreviewData data = MakePreviewData(Files().Input);
    model.SetPlan(std::move(data.List), std::move(data.Plan));
    bool on = false;
    for (auto _ : state) {
        on = !on;
        model.SetProblemsOnly(on);
        view.viewport()->repaint();
    }
}

}  // namespace

BENCHMARK(BM_PreviewPlan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreviewShow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PreviewFilter)->Unit(benchmark::kMillisecond)->Iterations(20);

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
