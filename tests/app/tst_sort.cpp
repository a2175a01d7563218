// The sort commands of the edit menu on the real window: names in natural order, folders, the
// reverse, on the selection or on all; and a dropped folder's files in the same natural order.
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/NaturalOrder.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace sortena;

namespace {

std::vector<std::string> Names(const ListDocument& doc)
{
    std::vector<std::string> names;
    for (const TData& e : doc.DataList)
        names.push_back(e.Name);
    return names;
}

std::vector<std::string> Split(const QString& text)
{
    std::vector<std::string> parts;
    for (const QString& p : text.split(QLatin1Char('|')))
        parts.push_back(p.toStdString());
    return parts;
}

}  // namespace

class TstSort : public QObject {
    Q_OBJECT
private slots:
    void naturalOrder_data();
    void naturalOrder();
    void commandsOnAllOrOnTheSelection();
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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstSort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sort.moc"
