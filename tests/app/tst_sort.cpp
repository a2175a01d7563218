// The sort commands of the edit menu on the real window: names in natural order, folders, the
// reverse, on the selection or on all; and a dropped folder's files in the same natural order. By
// the files' own data: track numbers the test writes with TagLib, modification times, and a cancel
// while the files are read.
#include "ModalAnswer.h"
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/CopyProgress.h"
#include "extras/NaturalOrder.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace sortena;

namespace {

std::vector<std::string> Names(const ListDocument& doc)
{
    std::vector<std::string> names;
    for (const EntryView e : doc.DataList)
        names.emplace_back(e.Name);
    return names;
}

std::vector<std::string> Split(const QString& text)
{
    std::vector<std::string> parts;
    for (const QString& p : text.split(QLatin1Char('|')))
        parts.push_back(p.toStdString());
    return parts;
}

// Eight MPEG frames of silence, tagged with the track number (none for 0) and the disc.
void WriteMp3(const QString& path, unsigned track, const char* disc = "")
{
    QByteArray frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    WriteBytes(path, frame.repeated(8));
    if (track == 0)
        return;
    TagLib::MPEG::File file(path.toLocal8Bit().constData());
    QVERIFY(file.isValid());
    file.ID3v2Tag(true)->setTrack(track);
    if (*disc) {
        TagLib::PropertyMap properties = file.properties();
        properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String(disc)));
        file.setProperties(properties);
    }
    QVERIFY(file.save());
}

void SetModified(const QString& path, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0), 0);
}

// A window listing a.mp3 to e.mp3 in name order: by track they go b, e, a, then d of disc 2, then
// c, which has no tags; by modification time d, a, e, then b and c, which have the same time.
struct MediaWindow : WindowFixture {
    MediaWindow() : WindowFixture({.Folders = true})
    {
        WriteMp3(Src + "a.mp3", 3);
        WriteMp3(Src + "b.mp3", 1);
        WriteMp3(Src + "c.mp3", 0);
        WriteMp3(Src + "d.mp3", 1, "2/2");
        WriteMp3(Src + "e.mp3", 2);
        const std::pair<const char*, std::time_t> times[] = {
            {"a.mp3", 2000}, {"b.mp3", 5000}, {"c.mp3", 5000}, {"d.mp3", 1000}, {"e.mp3", 3000}};
        for (auto [name, t] : times)
            SetModified(Src + name, t);
        std::vector<TData> entries;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"})
            entries.emplace_back((Src + name).toStdString());
        Fill(entries);
    }
    QString Order() const
    {
        QString order;
        for (const EntryView e : W->Document().DataList)
            order += QChar::fromLatin1(e.Name[0]);
        return order;
    }
};

}  // namespace

class TstSort : public QObject {
    Q_OBJECT
private slots:
    void naturalOrder_data();
    void naturalOrder();
    void commandsOnAllOrOnTheSelection();
    void byTheFilesData_data();
    void byTheFilesData();
    void cancelWhileReadingChangesNothing();
};

void TstSort::naturalOrder_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("sorted");
    QTest::newRow("numbers as numbers") << "file10.mp3|file2.mp3|file1.mp3" << "file1.mp3|file2.mp3|file10.mp3";
    QTest::newRow("Japanese names") << "曲10.mp3|曲2.mp3|曲1.mp3" << "曲1.mp3|曲2.mp3|曲10.mp3";
    QTest::newRow("full-width digits") << "曲１０.mp3|曲２.mp3|曲１.mp3" << "曲１.mp3|曲２.mp3|曲１０.mp3";
    QTest::newRow("letters before numbers' length") << "b.mp3|A2.mp3|a10.mp3|a1.mp3" << "a1.mp3|A2.mp3|a10.mp3|b.mp3";
}

void TstSort::naturalOrder()
{
    QFETCH(QString, given);
    QFETCH(QString, sorted);
    std::vector<std::string> names = Split(given);
    SortNatural(names);
    QCOMPARE(names, Split(sorted));

    // The window's 名前順 gives the same order.
    WindowFixture f;
    std::vector<TData> entries;
    for (const std::string& n : Split(given))
        entries.emplace_back("/m/", n, "AA");
    f.Fill(entries);
    QVERIFY(f.P().Find<QMenu>("MmiEditSort")->isEnabled());
    f.Run("MmiEditSortName");
    QCOMPARE(Names(f.Doc()), Split(sorted));
    QVERIFY(f.Doc().EditFlag);
}

void TstSort::commandsOnAllOrOnTheSelection()
{
    WindowFixture f;
    QVERIFY(!f.P().Find<QMenu>("MmiEditSort")->isEnabled());  // an empty list has nothing to sort
    f.Fill({TData("/b/", "z.mp3", "AA"), TData("/a/", "y10.mp3", "AA"), TData("/b/", "a.mp3", "AB"),
            TData("/a/", "y9.mp3", "AA")});
    QVERIFY(!f.Doc().EditFlag);

    f.Run("MmiEditSortFolder");  // folder, then name
    QCOMPARE(Names(f.Doc()), (std::vector<std::string>{"y9.mp3", "y10.mp3", "a.mp3", "z.mp3"}));
    QVERIFY(f.Doc().EditFlag);

    f.Doc().EditFlag = false;
    f.Run("MmiEditSortFolder");  // already in that order: no edit
    QVERIFY(!f.Doc().EditFlag);

    f.Run("MmiEditSortReverse");
    QCOMPARE(Names(f.Doc()), (std::vector<std::string>{"z.mp3", "a.mp3", "y10.mp3", "y9.mp3"}));

    // With rows selected only they are sorted, among the places they hold, and stay selected.
    f.Select({0, 2, 3});
    f.Run("MmiEditSortName");
    QCOMPARE(Names(f.Doc()), (std::vector<std::string>{"y9.mp3", "a.mp3", "y10.mp3", "z.mp3"}));
    QCOMPARE(f.Doc().SelList, (std::vector<bool>{true, false, true, true}));
    QCOMPARE(f.Doc().Format.KetaNum, 3);
}

void TstSort::byTheFilesData_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("order");
    QTest::newRow("track, all") << "MmiEditSortTrack" << QList<int>{} << "beadc";
    QTest::newRow("track, the selection among its places") << "MmiEditSortTrack" << QList<int>{0, 2, 4} << "ebadc";
    QTest::newRow("modified, all; equal times keep their order") << "MmiEditSortModified" << QList<int>{} << "daebc";
    // No photo has a time it was taken: the modification time stands in.
    QTest::newRow("taken, all") << "MmiEditSortTaken" << QList<int>{} << "daebc";
}

void TstSort::byTheFilesData()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, selected);
    QFETCH(QString, order);
    MediaWindow win;
    win.Select(selected);
    QVERIFY(!win.Doc().EditFlag);
    win.Run(command);
    QCOMPARE(win.Order(), order);
    QVERIFY(win.Doc().EditFlag);
    QCOMPARE(win.Doc().SelCount, std::int32_t(selected.size()));

    // Already in that order: no edit.
    win.Doc().EditFlag = false;
    win.Run(command);
    QCOMPARE(win.Order(), order);
    QVERIFY(!win.Doc().EditFlag);
}

void TstSort::cancelWhileReadingChangesNothing()
{
    MediaWindow win;
    win.P().ProgressDelayMs() = 0;  // the dialog at once
    // The reading waits after the first file until the test has pressed Cancel.
    std::atomic<bool> cancelled{false};
    win.P().ReadFileHook() = [&](std::size_t done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done == 1 && !cancelled && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    ModalAnswer progress([&](QWidget* w) {
        auto* dlg = qobject_cast<TCopyProgressDlg*>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->objectName(), QStringLiteral("SortProgressDlg"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("並べ替え"));
        QTRY_COMPARE_WITH_TIMEOUT(dlg->CountLabel->text(), QStringLiteral("1 / 5 件のファイルを調べました"), 5000);
        QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
        cancelled = true;
    });
    win.Run("MmiEditSortTrack");
    QVERIFY(progress.Answered);
    QVERIFY(cancelled);
    QCOMPARE(win.Order(), QStringLiteral("abcde"));
    QVERIFY(!win.Doc().EditFlag);

    // The next sort runs to its end.
    win.P().ReadFileHook() = nullptr;
    win.P().ProgressDelayMs() = 500;
    win.Run("MmiEditSortTrack");
    QCOMPARE(win.Order(), QStringLiteral("beadc"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstSort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sort.moc"
