// The preview of a run through the real window: the statuses for a fixture folder that has one entry
// of each, the filter for the rows with a problem, and the runs started from inside it.
#include "ModalAnswer.h"
#include "Probe.h"
#include "ScriptedDesktop.h"
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/Preview.h"

#include <QtTest>

#include <QAction>
#include <QDir>
#include <QScopeGuard>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cstdio>
#include <memory>

using namespace sortena;

namespace {

// Takes files and folders together, sorted by name, so a test can compare the whole content of an
// output folder in one step and an extra or missing entry fails it.
QStringList Listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Expected while the guard against existing files is on. The run test uses it too, because a row
// just copied has a target that exists by the time the preview looks again.
const QString ExistsKept = QStringLiteral("出力先に同じ名前のファイルがあります: コピーしません");

// A main window whose list has one entry of every status. One digit and no suffix make entry 0
// (number 1, "2x.txt") and entry 11 (number 12, "x.txt") the same AA12x.txt.
struct Window : WindowFixture {
    // Builds the list in a fixed order that the tests rely on: the index of an entry is its row in
    // the unfiltered preview, and its number is the index plus one. Format and files are prepared
    // so that entries 0 to 4 and 9 to 11 each show the state the tests expect of them.
    Window() : WindowFixture({.Folders = true})
    {
        // Entry 3 names this directory, so its source is there but is not a regular file.
        QDir(Dir.path()).mkpath(QStringLiteral("src/folder"));
        OpenCheck()->setChecked(false);

        const std::string src = Src.toStdString();
        // The third argument is the category that starts the target name. "A/" puts a slash into
        // the name of entry 4, while its source file is written like the others, so the name is
        // the one thing wrong with it.
        std::vector<TData> list{TData(src, "2x.txt", "AA"), TData(src, "old.txt", "AA"), TData(src, "gone.txt", "AA"),
                                TData(src, "folder", "AA"), TData(src, "ok.txt", "A/")};
        // Entries 5 to 10 get the numbers 6 to 11. The numbers 10 and 11 need two digits where the
        // format has one, which gives entries 9 and 10 the order warning although they are still
        // copied.
        for (int i = 5; i < 11; ++i)
            list.emplace_back(src, "r" + std::to_string(i) + ".txt", "AB");
        // Has to stay the twelfth entry: "AA" + "12" + "x.txt" equals "AA" + "1" + "2x.txt" only
        // with this number.
        list.emplace_back(src, "x.txt", "AA");
        for (const TData& e : list) {
            if (e.Name != "gone.txt" && e.Name != "folder")
                WriteBytes(QString::fromStdString(e.FullPath()), QByteArray("content of ") + e.Name.c_str());
        }
        // Entry 1 has number 2, so its target is "AA" + "2" + "old.txt". The content differs from
        // what the sources hold, so a test can tell whether a run replaced it.
        WriteBytes(Out + QStringLiteral("/AA2old.txt"), "was there");
        Doc().Format.PstStr = "";
        Doc().Format.KetaNum = 1;
        Doc().EditFlag = true;
        Fill(list);
    }

    // Opens the preview from the run menu, lets check look at it once it has planned, then closes it.
    void Preview(const std::function<void(TPreviewDlg*)>& check)
    {
        // A failed QVERIFY inside the lambda returns from the lambda alone. This flag carries the
        // fact that the end was reached out to the function around it.
        bool checked = false;
        // Has to exist before the action is triggered, because the dialog is answered while
        // trigger() is still running. That is why the results can be read right after it.
        ModalAnswer answer([&](QWidget* modal) {
            auto* dlg = qobject_cast<TPreviewDlg*>(modal);
            QVERIFY(dlg);
            // Planning goes on after the dialog has opened. QTRY_VERIFY keeps the event loop
            // running while it waits, so the plan can arrive before check reads any cells.
            QTRY_VERIFY(!dlg->IsLoading());
            check(dlg);
            checked = true;
            dlg->accept();
        });
        QAction* item = P().Find<QAction>("MmiRunPreview");
        // Triggering a disabled action does nothing, so checking here tells a disabled menu item
        // from a dialog that failed to open.
        QVERIFY(item->isEnabled());
        item->trigger();
        QVERIFY(answer.Answered);
        QVERIFY(checked);
    }
};

// Reads through the model and not the view, so rows that are scrolled out of sight can be checked
// too. The row counts what the model shows at the moment: with the filter on it is not the index
// of the entry.
QString Cell(TPreviewDlg* dlg, int row, int column)
{
    PreviewModel* m = dlg->Model();
    return m->data(m->index(row, column)).toString();
}

// Looks a widget up by type and object name. The warning puts the name that did not match into the
// test log.
template <typename T>
T* Child(TPreviewDlg* dlg, const char* name)
{
    T* child = dlg->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qWarning("no %s", name);
    return child;
}

}  // namespace

// QTest runs the slots in the order they are declared, and a slot ending in _data feeds its rows
// to the test of the same name. Each test builds its own window and folder, so none depends on
// what another left behind.
class TstPreview : public QObject {
    Q_OBJECT
private slots:
    void ShowsEveryStatus_data();
    void ShowsEveryStatus();
    void GuardOffSaysWhatIsReplaced();
    void FilterShowsOnlyTheProblems();
    void LongListShowsItsLastRows();
    void RunFromThePreviewAsksAndCopies_data();
    void RunFromThePreviewAsksAndCopies();
    void OutputFolderMissingIsShown();
    void ShowsTheDevicesView();
    void ShowsWhatAnUpdateDoes();
};

// The row column is the index of the entry in the list that Window builds, and the number column
// is that index plus one.
void TstPreview::ShowsEveryStatus_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("status");
    QTest::newRow("ready") << 0 << "1" << "2x.txt" << "AA12x.txt" << "コピーします";
    QTest::newRow("target exists") << 1 << "2" << "old.txt" << "AA2old.txt" << ExistsKept;
    QTest::newRow("source missing") << 2 << "3" << "gone.txt" << "AA3gone.txt" << "コピー元のファイルが見つかりません";
    QTest::newRow("not regular") << 3 << "4" << "folder" << "AA4folder" << "コピー元が通常のファイルではありません";
    QTest::newRow("name not allowed") << 4 << "5" << "ok.txt" << "A/5ok.txt" << "ファイル名として使えない名前です";
    QTest::newRow("another ready") << 5 << "6" << "r5.txt" << "AB6r5.txt" << "コピーします";
    // One digit and twelve entries: 10 and 11 would sort before 2.
    QTest::newRow("order warning") << 9 << "10" << "r9.txt" << "AB10r9.txt"
                                   << "並び順が崩れます: 番号 10 は 1 桁に収まりません: コピーします";
    // The later of two entries with the same target carries the message. Entry 0 comes first and
    // stays ready, as the first data row expects.
    QTest::newRow("duplicate target")
        << 11 << "12" << "x.txt" << "AA12x.txt" << "番号 1 の項目とコピー先が同じです: コピーしません";
}

void TstPreview::ShowsEveryStatus()
{
    QFETCH(int, row);
    QFETCH(QString, number);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, status);
    Window w;
    // A copy taken before the preview opens, to compare with the list after it has closed.
    const EntryList before = w.Doc().DataList;
    w.Preview([&](TPreviewDlg* dlg) {
        QCOMPARE(dlg->Model()->rowCount(), 12);
        QCOMPARE(Cell(dlg, row, PreviewModel::NumberColumn), number);
        QCOMPARE(Cell(dlg, row, PreviewModel::SourceColumn), w.Src + source);
        QCOMPARE(Cell(dlg, row, PreviewModel::TargetColumn), target);
        QCOMPARE(Cell(dlg, row, PreviewModel::StatusColumn), status);
        // The folder, then the kind of file system it is on ("(ext4)", "(tmpfs)", ...).
        const QString outDir = Child<QLabel>(dlg, "OutDirLabel")->text();
        QVERIFY2(outDir.startsWith(QStringLiteral("出力先: ") + w.Out + QStringLiteral("/　(")) &&
                     outDir.endsWith(QLatin1Char(')')),
                 qPrintable(outDir));
        // The two counts overlap. Numbers 1 and 6 to 11 are copied, which makes 7; numbers 2 to 5
        // and 10 to 12 have a problem, also 7. Numbers 10 and 11 are in both.
        QCOMPARE(Child<QLabel>(dlg, "SummaryLabel")->text(),
                 QStringLiteral("全 12 件　コピーされる 7 件　問題のある 7 件"));
        QVERIFY(Child<QLabel>(dlg, "WarningLabel")->isHidden());
    });
    // A preview copies nothing and leaves the list as it was.
    QCOMPARE(Listing(w.Out), QStringList{QStringLiteral("AA2old.txt")});
    QVERIFY(w.Doc().DataList == before);
    QVERIFY(w.Desktop.Messages.isEmpty());
}

// With the guard off, entries 1 and 11 turn from skipped into replacing, so the copied count goes
// from 7 to 9. They still count as problems, which leaves that number at 7.
void TstPreview::GuardOffSaysWhatIsReplaced()
{
    Window w;
    w.Doc().FailIfExists = false;
    w.Preview([&](TPreviewDlg* dlg) {
        QCOMPARE(Cell(dlg, 1, PreviewModel::StatusColumn),
                 QStringLiteral("出力先に同じ名前のファイルがあります: 上書きします"));
        QCOMPARE(Cell(dlg, 11, PreviewModel::StatusColumn),
                 QStringLiteral("番号 1 の項目とコピー先が同じです: 上書きします"));
        QLabel* warning = Child<QLabel>(dlg, "WarningLabel");
        QVERIFY(!warning->isHidden());
        QVERIFY(warning->text().contains(QStringLiteral("上書きされます")));
        QCOMPARE(Child<QLabel>(dlg, "SummaryLabel")->text(),
                 QStringLiteral("全 12 件　コピーされる 9 件　問題のある 7 件"));
    });
}

void TstPreview::FilterShowsOnlyTheProblems()
{
    Window w;
    w.Preview([&](TPreviewDlg* dlg) {
        QCheckBox* filter = Child<QCheckBox>(dlg, "ProblemsOnlyCheck");
        auto* table = Child<QTableView>(dlg, "PreviewTable");
        QCOMPARE(table->model(), dlg->Model());
        QVERIFY(!filter->isChecked());

        filter->click();
        PreviewModel* m = dlg->Model();
        QCOMPARE(m->rowCount(), 7);
        // The numbers of entries 1 to 4 and 9 to 11. They keep their place in the full list and
        // are not counted anew for the filtered rows.
        const QStringList numbers{"2", "3", "4", "5", "10", "11", "12"};
        for (int row = 0; row < m->rowCount(); ++row) {
            QCOMPARE(Cell(dlg, row, PreviewModel::NumberColumn), numbers[row]);
            // EntryAt takes a row of the filtered model. Numbers 10 and 11 pass here as well: they
            // will be copied, but their status is not Ready because of the order warning.
            QVERIFY(m->EntryAt(row).Status != PlanStatus::Ready);
        }
        // The summary counts the whole list, so the filter must not change it.
        QCOMPARE(Child<QLabel>(dlg, "SummaryLabel")->text(),
                 QStringLiteral("全 12 件　コピーされる 7 件　問題のある 7 件"));

        filter->click();
        QCOMPARE(m->rowCount(), 12);
        // Under the filter this row was number 11, so the value shows that the rows map to the
        // full list again.
        QCOMPARE(Cell(dlg, 5, PreviewModel::NumberColumn), QStringLiteral("6"));
    });
}

// Far more rows than the screen holds: the rows at both ends, and the last of the filtered ones, carry
// their own entry's names and status.
void TstPreview::LongListShowsItsLastRows()
{
    constexpr int count = 100000;
    Window w;
    const std::string src = w.Src.toStdString();
    std::vector<TData> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%06d.txt", i);
        list.emplace_back(src, name, "AA");
    }
    // Only the first and the last source are there.
    WriteBytes(w.Src + QStringLiteral("t000000.txt"), "first");
    WriteBytes(w.Src + QStringLiteral("t099999.txt"), "last");
    // Six digits hold even the last number, 100000, so no order warning mixes in and a missing
    // source is the only problem: 100000 - 2 = 99998 rows.
    w.Doc().Format.KetaNum = 6;
    // Takes the place of the twelve entries set up by the constructor. Its empty suffix stays in
    // force, hence targets such as AA000001t000000.txt.
    w.Fill(list);
    w.Preview([&](TPreviewDlg* dlg) {
        PreviewModel* m = dlg->Model();
        QCOMPARE(m->rowCount(), count);
        struct Row {
            int Row;
            const char* Number;
            const char* Source;
            const char* Target;
            QString Status;
        };
        const QString missing = QStringLiteral("コピー元のファイルが見つかりません");
        for (const Row& r : {Row{0, "000001", "t000000.txt", "AA000001t000000.txt", QStringLiteral("コピーします")},
                             Row{50000, "050001", "t050000.txt", "AA050001t050000.txt", missing},
                             Row{count - 1, "100000", "t099999.txt", "AA100000t099999.txt", QStringLiteral("コピーします")}}) {
            QCOMPARE(Cell(dlg, r.Row, PreviewModel::NumberColumn), QString::fromLatin1(r.Number));
            QCOMPARE(Cell(dlg, r.Row, PreviewModel::SourceColumn), w.Src + QString::fromLatin1(r.Source));
            QCOMPARE(Cell(dlg, r.Row, PreviewModel::TargetColumn), QString::fromLatin1(r.Target));
            QCOMPARE(Cell(dlg, r.Row, PreviewModel::StatusColumn), r.Status);
        }
        // The cell shows the bare name, the tooltip the full path in the output folder.
        QCOMPARE(m->data(m->index(count - 1, PreviewModel::TargetColumn), Qt::ToolTipRole).toString(),
                 w.Out + QStringLiteral("/AA100000t099999.txt"));
        QCOMPARE(Child<QLabel>(dlg, "SummaryLabel")->text(),
                 QStringLiteral("全 100000 件　コピーされる 2 件　問題のある 99998 件"));

        // Scrolled to its end, the table paints the last row at its bottom.
        auto* table = Child<QTableView>(dlg, "PreviewTable");
        table->scrollToBottom();
        table->viewport()->repaint();
        // A point just above the lower edge of the viewport. Were there empty space below the last
        // row, indexAt would give an invalid index with row -1.
        QCOMPARE(table->indexAt(QPoint(1, table->viewport()->height() - 2)).row(), count - 1);

        Child<QCheckBox>(dlg, "ProblemsOnlyCheck")->click();
        // The first and the last entry are ready and drop out. Row 0 is then entry 1 with number
        // 000002, and the last row, count - 3, is entry 99998 with number 099999.
        QCOMPARE(m->rowCount(), count - 2);
        QCOMPARE(Cell(dlg, 0, PreviewModel::NumberColumn), QStringLiteral("000002"));
        QCOMPARE(Cell(dlg, count - 3, PreviewModel::NumberColumn), QStringLiteral("099999"));
        QCOMPARE(Cell(dlg, count - 3, PreviewModel::SourceColumn), w.Src + QStringLiteral("t099998.txt"));
        QCOMPARE(Cell(dlg, count - 3, PreviewModel::StatusColumn), missing);
    });
}

void TstPreview::RunFromThePreviewAsksAndCopies_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closingMessage");  // some entries were not copied
    QTest::addColumn<QStringList>("copies");
    // Seven copies and the file that was there before, in the order Listing returns. Names compare
    // character by character, so AB10 and AB11 come before AB6.
    const QStringList all{"AA12x.txt", "AA2old.txt", "AB10r9.txt", "AB11r10.txt", "AB6r5.txt",
                          "AB7r6.txt", "AB8r7.txt",  "AB9r8.txt"};
    QTest::newRow("all, OK") << "RunNumberBtn" << int(IDOK) << true << all;
    QTest::newRow("all, Cancel") << "RunNumberBtn" << int(IDCANCEL) << false << QStringList{"AA2old.txt"};
    // Entries 6 and 11 are selected: r6.txt, and x.txt, whose name is free in a run without entry 0.
    QTest::newRow("selected, OK") << "RunNumSelectBtn" << int(IDOK) << false
                                  << QStringList{"AA12x.txt", "AA2old.txt", "AB7r6.txt"};
}

void TstPreview::RunFromThePreviewAsksAndCopies()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(bool, closingMessage);
    QFETCH(QStringList, copies);
    Window w;
    // Indexes count from 0. A partial run keeps the numbers of the full list: entry 6 becomes
    // AB7r6.txt and entry 11 becomes AA12x.txt.
    w.Select({6, 11});
    // Answers are used up in order: first the confirmation, then, where entries were skipped, the
    // closing message. The check for an empty queue at the end proves that the run asked exactly
    // as often as planned.
    w.Desktop.MessageAnswers = {answer};
    if (closingMessage)
        w.Desktop.MessageAnswers.push_back(IDOK);

    w.Preview([&](TPreviewDlg* dlg) {
        Child<QPushButton>(dlg, button.toLatin1().constData())->click();
        // The run asked as the window always asks, then the preview looked at the folder again.
        QVERIFY(!w.Desktop.Messages.isEmpty());
        QCOMPARE(w.Desktop.Messages.front().Caption, QStringLiteral("実行の確認"));
        QTRY_VERIFY(!dlg->IsLoading());
        // After OK the row's own copy lies in the folder, so the renewed preview reports it as
        // existing. After Cancel nothing was written and the row is still ready.
        const QString expected = answer == IDOK ? ExistsKept : QStringLiteral("コピーします");
        // A row that the pressed button covers: r5.txt for the full run, r6.txt for the selected
        // entries.
        const int row = button == QLatin1String("RunNumberBtn") ? 5 : 6;
        QCOMPARE(Cell(dlg, row, PreviewModel::StatusColumn), expected);
        QVERIFY(dlg->isVisible());
    });
    QCOMPARE(Listing(w.Out), copies);
    QCOMPARE(ReadBytes(w.Out + QStringLiteral("/AA2old.txt")), QByteArray("was there"));
    QVERIFY(w.Desktop.MessageAnswers.empty());
}

void TstPreview::OutputFolderMissingIsShown()
{
    Window w;
    w.OutDir()->setText(w.Out + QStringLiteral("/nothere"));
    w.Desktop.MessageAnswers = {IDOK};  // the run's refusal
    w.Preview([&](TPreviewDlg* dlg) {
        QLabel* warning = Child<QLabel>(dlg, "WarningLabel");
        QVERIFY(!warning->isHidden());
        QVERIFY(warning->text().contains(QStringLiteral("/nothere」が見つかりません")));
        // The run refuses as it does from the window, before it asks anything.
        Child<QPushButton>(dlg, "RunNumberBtn")->click();
        // One message means the refusal alone; a confirmation before it would make two.
        QCOMPARE(w.Desktop.Messages.size(), 1);
        QVERIFY(w.Desktop.Messages.front().Text.contains(QStringLiteral("が見つかりません")));
    });
    QCOMPARE(Listing(w.Out), QStringList{QStringLiteral("AA2old.txt")});
}

// With a device chosen the preview shows each copy in its folder, under the device's names, and
// what the device would not read.
void TstPreview::ShowsTheDevicesView()
{
    Window w;
    const QString config = w.Path(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config + QStringLiteral("/sortena/devices")));
    WriteBytes(config + QStringLiteral("/sortena/devices/frame.ini"),
               "[Device]\nFileSystem=FAT32\nFolderSize=5\nMaxFolders=2\nNumberOnlyNames=1\n");
    // qgetenv gives a null array for an unset variable and an empty one for an empty value. The
    // guard below uses that to unset or restore it, also when a check returns early.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const auto restore = qScopeGuard([&] { saved.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", saved); });
    w.P().Options().Device = "frame";
    // Differs from the profile's 5 on purpose, to show which one counts. At four a folder, entry 4
    // opens folder 02 and entry 11 lands in 03; at five, entry 4 would still be in 01.
    w.P().Options().FolderSize = 4;
    w.Preview([&](TPreviewDlg* dlg) {
        QCOMPARE(Cell(dlg, 0, PreviewModel::TargetColumn), QStringLiteral("01/1.txt"));
        QCOMPARE(Cell(dlg, 4, PreviewModel::TargetColumn), QStringLiteral("02/5.txt"));
        QCOMPARE(Cell(dlg, 11, PreviewModel::TargetColumn), QStringLiteral("03/12.txt"));
        QLabel* warning = Child<QLabel>(dlg, "WarningLabel");
        QVERIFY(!warning->isHidden());
        QVERIFY2(warning->text().contains(QStringLiteral("FAT32")), qPrintable(warning->text()));
        // Twelve entries at four a folder need three folders, one more than the profile's
        // MaxFolders of 2.
        QVERIFY2(warning->text().contains(QStringLiteral("2 フォルダまで")), qPrintable(warning->text()));
    });
}

// The application object has to exist before SetUpApplication and before any window is made. qExec
// returns 0 when all tests passed, which becomes the exit code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstPreview t;
    return QTest::qExec(&t, argc, argv);
}

// Shown as an update, each entry says whether its copy stays, is renamed or is copied, and the
// summary names the copies that go; planning it changes nothing in the folder.
void TstPreview::ShowsWhatAnUpdateDoes()
{
    // The plain fixture and not Window: this test needs the default format with three digits and
    // "_", which gives names such as AA001_a.txt.
    WindowFixture w({.Folders = true});
    w.OpenCheck()->setChecked(false);
    w.Files({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    w.Desktop.MessageAnswers.push_back(IDOK);
    // A real first run fills the output folder with the copies 001 to 003 that the update is then
    // compared with.
    w.Run();
    WriteBytes(w.Src + "d.txt", "d");
    // Against the first run, c and a change places, b is gone and d is new. That leads to two
    // renames, one deletion and one copy, and no copy keeps its name.
    std::vector<TData> edited;
    for (const char* name : {"c.txt", "a.txt", "d.txt"})
        edited.emplace_back((w.Src + QString::fromLatin1(name)).toStdString());
    w.Fill(edited);
    const QStringList before = QDir(w.Out).entryList(QDir::Files);

    bool checked = false;
    ModalAnswer answer([&](QWidget* modal) {
        auto* dlg = qobject_cast<TPreviewDlg*>(modal);
        QVERIFY(dlg);
        QTRY_VERIFY(!dlg->IsLoading());
        Child<QCheckBox>(dlg, "UpdateCheck")->setChecked(true);
        // Right after the box is ticked IsLoading may not tell yet that a new plan is due, so the
        // wait also asks for the update plan itself.
        QTRY_VERIFY(!dlg->IsLoading() && dlg->Model()->Update().has_value());
        QCOMPARE(Cell(dlg, 0, PreviewModel::StatusColumn), QStringLiteral("名前を変更 (AA003_c.txt → AA001_c.txt)"));
        QCOMPARE(Cell(dlg, 1, PreviewModel::StatusColumn), QStringLiteral("名前を変更 (AA001_a.txt → AA002_a.txt)"));
        QCOMPARE(Cell(dlg, 2, PreviewModel::StatusColumn), QStringLiteral("コピー"));
        const QString summary = Child<QLabel>(dlg, "SummaryLabel")->text();
        QVERIFY2(summary.contains(QStringLiteral("そのまま 0 件、名前を変更 2 件、コピー 1 件、削除 1 件")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("削除するコピー: AA002_b.txt")), qPrintable(summary));
        checked = true;
        dlg->accept();
    });
    w.Run("MmiRunPreview");
    QVERIFY(answer.Answered);
    QVERIFY(checked);
    // Taken after the first run and compared after the dialog closed: the renames, the copy and
    // the deletion were shown but not carried out.
    QCOMPARE(QDir(w.Out).entryList(QDir::Files), before);
}

#include "tst_preview.moc"
