// What a screen reader finds in the windows, read through the same QAccessible interfaces that the
// AT-SPI bridge reads: the list as a table of rows and cells, and every field under its label.
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/SetCate.h"
#include "app/SetFmt.h"

#include <QtTest>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace sortena;

namespace {

QString NameOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(none)");
}

// The text of the label that names a field; on this desktop a box's name is its value and its
// label comes as a relation, as the AT-SPI bridge hands it on.
QString LabelOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return QStringLiteral("(none)");
    const auto labels = iface->relations(QAccessible::Label);
    return labels.isEmpty() ? QStringLiteral("(no label)") : labels.first().first->text(QAccessible::Name);
}

struct Window : WindowFixture {
    Window() : WindowFixture({.Show = true}) {}
    QAbstractScrollArea* Box() { return P().Find<QAbstractScrollArea>("ListScrollBox"); }
    QAccessibleInterface* Table() { return QAccessible::queryAccessibleInterface(Box()); }
};

}  // namespace

class TstAccessible : public QObject {
    Q_OBJECT
private slots:
    void listReadsRowByRow();
    void listTellsItsChanges();
    void fieldsAreNamedByTheirLabels();
};

void TstAccessible::listReadsRowByRow()
{
    Window win;
    win.Fill({TData("/m/", "a.mp3", "AA"), TData("/m/photos/", "写真.jpg", "BC"), TData("/n/", "c.mp3", "AA")});
    win.Select({1});
    QAccessibleInterface* table = win.Table();
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("ファイルの一覧"));
    QAccessibleTableInterface* t = table->tableInterface();
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->columnCount(), 3);
    QCOMPARE(t->columnDescription(0), QStringLiteral("カテゴリ"));
    QCOMPARE(t->columnDescription(2), QStringLiteral("ディレクトリパス"));
    QCOMPARE(table->childCount(), 9);  // the cells, and nothing of the painted columns

    // Row by row, as a screen reader walks the children.
    const QStringList expected{"AA", "a.mp3", "/m/", "BC", "写真.jpg", "/m/photos/", "AA", "c.mp3", "/n/"};
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* cell = table->child(i);
        QVERIFY(cell && cell->isValid());
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), expected[i]);
        QCOMPARE(table->indexOfChild(cell), i);
        QCOMPARE(cell->parent(), table);
        QCOMPARE(cell->state().selected, i / 3 == 1);
    }
    QCOMPARE(t->selectedRows(), QList<int>{1});
    QVERIFY(t->isRowSelected(1) && !t->isRowSelected(0));
    QCOMPARE(t->selectedCellCount(), 3);
    // A cell is where its row is painted.
    QAccessibleInterface* name = t->cellAt(1, 1);
    QCOMPARE(table->childAt(name->rect().center().x(), name->rect().center().y()), name);
    QVERIFY(!t->cellAt(3, 0));

    // The keyboard's row is the focused cell.
    win.Box()->setFocus();
    QTest::keyClick(win.Box(), Qt::Key_Down);
    QTRY_VERIFY(table->focusChild());
    QCOMPARE(table->focusChild()->text(QAccessible::Name), QStringLiteral("写真.jpg"));
    QVERIFY(table->focusChild()->state().focused);
}

void TstAccessible::listTellsItsChanges()
{
    Window win;
    win.Fill({TData("/m/", "a.mp3", "AA"), TData("/m/", "b.mp3", "AA")});
    QAccessibleTableInterface* t = win.Table()->tableInterface();
    const QAccessible::Id old = QAccessible::uniqueId(t->cellAt(1, 1));

    // The rows change: the cells made for them go, and the new ones read the list as it is.
    win.Doc().Add({"/m/z.mp3"});
    win.P().DrawList();
    QVERIFY(!QAccessible::accessibleInterface(old));
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->cellAt(2, 1)->text(QAccessible::Name), QStringLiteral("z.mp3"));
    win.Run(QStringLiteral("MmiEditSelect"));
    win.Run(QStringLiteral("ItemTop"));
    win.Run(QStringLiteral("MmiEditSortReverse"));
    QCOMPARE(t->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("z.mp3"));

    win.Box()->setFocus();
    QTest::keyClick(win.Box(), Qt::Key_End);
    QCOMPARE(t->selectedRows(), QList<int>{2});
    QCOMPARE(win.Table()->focusChild(), t->cellAt(2, 1));
}

void TstAccessible::fieldsAreNamedByTheirLabels()
{
    Window win;
    QCOMPARE(NameOf(win.OutDir()), QStringLiteral("出力先ディレクトリ"));

    TSetFmtDlg fmt(win.W.get(), win.Desktop);
    fmt.Fill(NamingFormat{});
    QCOMPARE(NameOf(fmt.PreEdit), QStringLiteral("接頭語"));
    QCOMPARE(NameOf(fmt.PstEdit), QStringLiteral("接尾語"));
    QCOMPARE(LabelOf(fmt.KetaCmb), QStringLiteral("連番桁数"));
    QCOMPARE(LabelOf(fmt.PreEdit), QStringLiteral("接頭語"));
    QCOMPARE(NameOf(fmt.InitNumEdit), QStringLiteral("連番初期値"));
    // The sample is a picture: its text is told as its description.
    QAccessibleInterface* sample = QAccessible::queryAccessibleInterface(fmt.SampleImg);
    QCOMPARE(sample->text(QAccessible::Name), QStringLiteral("プレビュー"));
    QVERIFY(!fmt.SampleText().isEmpty());
    QCOMPARE(sample->text(QAccessible::Description), fmt.SampleText());

    TSetCateDlg cate(win.W.get(), win.Desktop);
    QCOMPARE(LabelOf(cate.findChild<QComboBox*>(QStringLiteral("CateSelect"))), QStringLiteral("カテゴリ"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstAccessible t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_accessible.moc"
