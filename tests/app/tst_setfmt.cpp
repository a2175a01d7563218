// The naming format dialog through the real window: its form, the preview as it opens and on every
// change, the order warning, OK (or Enter) storing the four values once the texts pass the check,
// everything else storing nothing, and the preview in the palette's colours.
#include "ModalAnswer.h"
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/SetFmt.h"

#include <QtTest>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>

using namespace sortena;

namespace {

// Inherits the fixture's constructors, so a test can hand over a WindowSetup where it needs real
// folders. The helpers put a format straight into the document and run the dialog from the menu.
struct Window : WindowFixture {
    using WindowFixture::WindowFixture;
    void SetFormat(const QString& pre, const QString& pst, int keta, int init)
    {
        // Replaces the whole format, so members not named here go back to their defaults. EditFlag
        // is left alone, which lets a test see whether the dialog itself marks an edit.
        Doc().Format = NamingFormat{.PreStr = pre.toStdString(), .PstStr = pst.toStdString(), .KetaNum = keta, .InitNum = init};
    }
    // Opens the format dialog by its menu item and hands it to answer while it runs.
    void RunDialog(const std::function<void(TSetFmtDlg*)>& answer)
    {
        // Installed before the menu item runs, because Run does not come back until the dialog has
        // closed. The answer therefore has to end the dialog itself, with OK, Cancel or a key.
        ModalAnswer modal([&](QWidget* w) {
            auto* dlg = qobject_cast<TSetFmtDlg*>(w);
            QVERIFY(dlg);
            answer(dlg);
        });
        Run(QStringLiteral("MmiEditSetFmt"));
        // Without this a menu item that opens nothing would pass, since none of the checks in
        // answer would have run.
        QVERIFY(modal.Answered);
    }
};

// Lists folders as well as files, because a run with a folder size creates numbered folders in the
// output.
QStringList Listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The preview's text cell sits centred in the image and its pixels are painted there only.
void CheckPainted(TSetFmtDlg* dlg, const QString& text)
{
    // Checked first: the geometry below is measured from this text and would mean little for
    // another one.
    QCOMPARE(dlg->SampleText(), text);
    const QFont font = dlg->SamplePanel->font();
    QCOMPARE(font.pixelSize(), 21);
    // Measured with the panel's own font, so the expected cell follows whatever font the machine
    // provides and no pixel width is fixed in the test.
    const QFontMetrics fm(font);
    const QRect r = dlg->SampleRect();
    QCOMPARE(r.width(), fm.horizontalAdvance(text));
    // The image is 299 by 43 and the division drops the remainder: a text 100 wide starts at (299
    // - 100) / 2 = 99.
    QCOMPARE(r.x(), (299 - fm.horizontalAdvance(text)) / 2);
    QCOMPARE(r.y(), (43 - fm.height()) / 2);
    const QImage img = dlg->SampleImg->pixmap().toImage();
    QCOMPARE(img.size(), QSize(299, 43));
    const QColor base = dlg->palette().color(QPalette::Base);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // Any difference from the background counts as paint, including the soft edges of the
            // glyphs.
            if (img.pixelColor(x, y) != base)
                ++(r.contains(x, y) ? inside : outside);
        }
    }
    // A blank image would pass the check for paint outside the cell, so some paint inside it is
    // required as well.
    QVERIFY2(inside > 0, "no glyphs painted");
    QCOMPARE(outside, 0);
}

// Takes a plain function pointer, which accepts the Is... functions below and also a lambda
// without captures.
int CountPixels(const QImage& image, bool (*test)(QColor))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}

// Wide limits, so that smoothed glyph edges do not decide the result. Between IsDark and IsLight a
// band from 80 to 180 counts as neither, which keeps blended pixels out of both counts.
bool IsRed(QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }
bool IsDark(QColor c) { return c.lightness() < 80; }
bool IsLight(QColor c) { return c.lightness() > 180; }

}  // namespace

// Some tests open the dialog from the menu of a real window, to see what reaches the document.
// Others build it alone on a ScriptedDesktop, where only the form and its values matter. The slots
// run in the order of this list.
class TstSetFmt : public QObject {
    Q_OBJECT
private slots:
    void longPerCategorySamplesStack();
    void warningsAskForWhatTheDialogCanDo();
    void form();
    void previewWhenOpened_data();
    void previewWhenOpened();
    void okStoresTyped_data();
    void okStoresTyped();
    void everyChangeRepaints();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void initialNumberTypedLimit();
    void enterIsOk_data();
    void enterIsOk();
    void refusedText_data();
    void refusedText();
    void digitCountOutsideTheBox_data();
    void digitCountOutsideTheBox();
    void digitCountItemFollowsFill();
    void orderWarning_data();
    void orderWarning();
    void orderWarningFollowsEdits();
    void orderWarningFits_data();
    void orderWarningFits();
    void previewFollowsPalette();
    void sampleFollowsPerCategory_data();
    void sampleFollowsPerCategory();
    void orderWarningCountsTheLongestCategory();
    void optionsGoToTheSettingsNotTheListFile();
    void deviceFieldsGoToTheSettings();
    void deviceAndFolderSizeReachTheSettingsAndTheRun();
};

void TstSetFmt::form()
{
    // The dialog stands alone here and is never shown: the layout has to be right from the
    // constructor on.
    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    QCOMPARE(dlg.objectName(), QStringLiteral("SetFmtDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("書式設定ダイアログ"));
    QCOMPARE(dlg.size(), QSize(370, 622));
    // Equal limits mean that the user cannot resize the dialog.
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    struct Expect {
        const char* Name;
        QRect Geometry;
    };
    // Each rectangle is relative to the widget's own parent, so fields in a group box count from
    // the corner of that box.
    for (const Expect& e : {Expect{"OK", {160, 586, 75, 25}}, Expect{"Cancel", {256, 586, 75, 25}},
                            Expect{"GroupBox2", {24, 256, 321, 70}}, Expect{"PerCategoryCheck", {16, 24, 297, 18}},
                            Expect{"PlaylistCheck", {16, 46, 297, 18}}, Expect{"GroupBox3", {24, 334, 321, 136}},
                            Expect{"PlaysEdit", {176, 20, 129, 20}}, Expect{"ConvertCmb", {176, 42, 129, 20}},
                            Expect{"FitEdit", {176, 64, 129, 20}}, Expect{"DeviceCmb", {176, 86, 129, 20}},
                            Expect{"FolderSizeEdit", {176, 108, 129, 20}}, Expect{"GroupBox4", {24, 478, 321, 92}},
                            Expect{"TagTrackCheck", {16, 24, 297, 18}}, Expect{"TagTitleCheck", {16, 46, 297, 18}},
                            Expect{"Id3v23Check", {16, 68, 297, 18}},
                            Expect{"GroupBox1", {24, 24, 321, 225}}, Expect{"PreLabel", {24, 24, 36, 12}},
                            Expect{"PstLabel", {168, 24, 36, 12}}, Expect{"PreEdit", {64, 24, 73, 20}},
                            Expect{"PstEdit", {208, 24, 73, 20}}, Expect{"KetaLabel", {24, 64, 48, 12}},
                            Expect{"KetaCmb", {80, 64, 57, 20}}, Expect{"SamplePanel", {8, 128, 305, 49}},
                            Expect{"Label1", {152, 64, 60, 12}}, Expect{"InitNumEdit", {224, 64, 57, 20}},
                            Expect{"Label2", {8, 112, 53, 12}}, Expect{"OrderWarning", {8, 182, 305, 36}}}) {
        // The search goes down through the group boxes, so nested fields are found by name as
        // well.
        auto* w = dlg.findChild<QWidget*>(QString::fromLatin1(e.Name));
        QVERIFY2(w, e.Name);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A caption keeps its place and gets at least its width, more where its text needs it.
            QCOMPARE(w->pos(), e.Geometry.topLeft());
            QCOMPARE(w->height(), e.Geometry.height());
            QVERIFY(w->width() >= e.Geometry.width());
            // The width depends on the font in use, so it is checked against the measured text and
            // not against a fixed number.
            QVERIFY2(w->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text()), e.Name);
        } else {
            QCOMPARE(w->geometry(), e.Geometry);
        }
    }
    // A caption may grow with its text, but has to end before the field on its right begins.
    for (auto [label, field] : {std::pair<QWidget*, QWidget*>{dlg.PreLabel, dlg.PreEdit}, {dlg.PstLabel, dlg.PstEdit},
                                {dlg.KetaLabel, dlg.KetaCmb}, {dlg.Label1, dlg.InitNumEdit}})
        QVERIFY2(label->geometry().right() < field->x(), qPrintable(label->objectName()));
    QCOMPARE(dlg.SampleImg->size(), QSize(299, 43));
    QCOMPARE(dlg.SampleImg->parentWidget(), dlg.SamplePanel);
    QCOMPARE(dlg.PreEdit->parentWidget(), dlg.GroupBox1);
    // The warning sits under the preview, inside the group.
    QCOMPARE(dlg.OrderWarning->parentWidget(), dlg.GroupBox1);
    QVERIFY(dlg.OrderWarning->y() > dlg.SamplePanel->geometry().bottom());
    // A child's geometry and its parent's contentsRect use the same coordinates, so they can be
    // compared without mapping.
    QVERIFY(dlg.GroupBox1->contentsRect().contains(dlg.OrderWarning->geometry()));
    QVERIFY(dlg.OrderWarning->wordWrap());
    QVERIFY(dlg.OrderWarning->text().isEmpty());
    QCOMPARE(dlg.GroupBox1->title(), QStringLiteral("書式情報"));
    QCOMPARE(dlg.PreLabel->text(), QStringLiteral("接頭語"));
    QCOMPARE(dlg.PstLabel->text(), QStringLiteral("接尾語"));
    QCOMPARE(dlg.KetaLabel->text(), QStringLiteral("連番桁数"));
    QCOMPARE(dlg.Label1->text(), QStringLiteral("連番初期値"));
    QCOMPARE(dlg.Label2->text(), QStringLiteral("プレビュー"));
    QCOMPARE(dlg.OK->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.Cancel->text(), QStringLiteral("キャンセル"));
    // Enter is OK.
    QVERIFY(dlg.OK->isDefault());
    QVERIFY(!dlg.Cancel->isDefault());
    QVERIFY(!dlg.KetaCmb->isEditable());
    // Item i stands for i + 1 digits. The other tests turn an index into a digit count by this
    // rule.
    QCOMPARE(dlg.KetaCmb->count(), 9);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(dlg.KetaCmb->itemText(i), QString::number(i + 1));
    QCOMPARE(dlg.KetaCmb->maxVisibleItems(), 9);

    // Tab order: OK, Cancel, then the four fields and the two options.
    QList<QWidget*> order{dlg.OK,     dlg.Cancel,      dlg.PreEdit,          dlg.PstEdit,
                          dlg.KetaCmb, dlg.InitNumEdit, dlg.PerCategoryCheck, dlg.PlaylistCheck};
    // The focus chain also links widgets that Tab passes over, such as captions and group boxes.
    // The inner loop skips them to find where Tab really goes.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i + 1]);
    }
}

// ketaIndex is the digit count less one as long as the box offers it. The counts 0 and 12 are not
// among its nine items and show up at index 9, behind them.
void TstSetFmt::previewWhenOpened_data()
{
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("pst");
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("init");
    QTest::addColumn<int>("ketaIndex");
    QTest::addColumn<QString>("initText");
    QTest::addColumn<QString>("preview");
    QTest::newRow("defaults") << "" << "_" << 3 << 1 << 2 << "1" << "AA001_fname.ext";
    QTest::newRow("img-5-12") << "img" << "-" << 5 << 12 << 4 << "12" << "imgAA00012-fname.ext";
    // The digit count is a minimum: 123 is written whole although two digits are set.
    QTest::newRow("longer than digits") << "" << "_" << 2 << 123 << 1 << "123" << "AA123_fname.ext";
    // The minus sign takes one of the three places, so -5 becomes -05 and not -005.
    QTest::newRow("negative") << "" << "_" << 3 << -5 << 2 << "-5" << "AA-05_fname.ext";
    // A digit count the box does not offer is an item of its own after 1 to 9.
    QTest::newRow("digits 0 from a list file") << "" << "_" << 0 << 7 << 9 << "7" << "AA7_fname.ext";
    QTest::newRow("digits 12 from a list file") << "" << "_" << 12 << 7 << 9 << "7" << "AA000000000007_fname.ext";
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be given as one literal. With its sign it is longer than nine places and is not cut.
    QTest::newRow("lowest number") << "" << "" << 9 << int(-2147483647 - 1) << 8 << "-2147483648"
                                   << "AA-2147483648fname.ext";
    QTest::newRow("japanese") << "曲" << "」" << 1 << 3 << 0 << "3" << "曲AA3」fname.ext";
}

void TstSetFmt::previewWhenOpened()
{
    QFETCH(QString, pre);
    QFETCH(QString, pst);
    QFETCH(int, keta);
    QFETCH(int, init);
    QFETCH(int, ketaIndex);
    QFETCH(QString, initText);
    QFETCH(QString, preview);
    Window win;
    // Has to come before the dialog opens, since the fields are checked for these values as soon
    // as it is there.
    win.SetFormat(pre, pst, keta, init);
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QCOMPARE(dlg->PreEdit->text(), pre);
        QCOMPARE(dlg->PstEdit->text(), pst);
        QCOMPARE(dlg->KetaCmb->currentIndex(), ketaIndex);
        QCOMPARE(dlg->KetaCmb->currentText(), QString::number(keta));
        QCOMPARE(dlg->InitNumEdit->text(), initText);
        CheckPainted(dlg, preview);
        QTest::mouseClick(dlg->OK, Qt::LeftButton);
    });
    // OK without a change stores what was shown.
    QCOMPARE(win.Doc().Format.PreStr, pre.toStdString());
    QCOMPARE(win.Doc().Format.KetaNum, keta);
    QCOMPARE(win.Doc().Format.InitNum, init);
    // OK alone is no edit: the flag must stay clear when the stored values equal the old ones.
    QVERIFY(!win.Doc().EditFlag);
}

// Shows how typed text turns into a number: leading blanks are skipped, reading stops at the first
// character that is no digit, and text without a number gives 0.
void TstSetFmt::okStoresTyped_data()
{
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("pst");
    QTest::addColumn<int>("ketaIndex");
    QTest::addColumn<QString>("initText");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<int>("storedInit");
    QTest::newRow("img-5-12") << "img" << "-" << 4 << "12" << "imgAA00012-fname.ext" << 12;
    QTest::newRow("minus five") << "" << "_" << 2 << "-5" << "AA-05_fname.ext" << -5;
    QTest::newRow("letters") << "" << "_" << 2 << "abc" << "AA000_fname.ext" << 0;
    QTest::newRow("empty") << "" << "_" << 2 << "" << "AA000_fname.ext" << 0;
    QTest::newRow("leading digits") << "x" << "y" << 0 << "12ab" << "xAA12yfname.ext" << 12;
    QTest::newRow("blanks kept") << " p " << " " << 1 << " 7" << " p AA07 fname.ext" << 7;
    // Nine digits are the most the field takes by typing, and index 8 gives nine places, so
    // nothing is padded.
    QTest::newRow("nine nines") << "" << "_" << 8 << "999999999" << "AA999999999_fname.ext" << 999999999;
}

void TstSetFmt::okStoresTyped()
{
    QFETCH(QString, pre);
    QFETCH(QString, pst);
    QFETCH(int, ketaIndex);
    QFETCH(QString, initText);
    QFETCH(QString, preview);
    QFETCH(int, storedInit);
    Window win;
    win.RunDialog([&](TSetFmtDlg* dlg) {
        dlg->PreEdit->clear();
        // Typed key by key and not set, so the input limits of the field and its change signals
        // take part as they do for a user.
        QTest::keyClicks(dlg->PreEdit, pre);
        dlg->PstEdit->clear();
        QTest::keyClicks(dlg->PstEdit, pst);
        dlg->KetaCmb->setCurrentIndex(ketaIndex);
        dlg->InitNumEdit->selectAll();
        QTest::keyClick(dlg->InitNumEdit, Qt::Key_Delete);
        QTest::keyClicks(dlg->InitNumEdit, initText);
        // The preview is checked before OK, so it must already follow the typed values while
        // nothing is stored.
        CheckPainted(dlg, preview);
        QTest::mouseClick(dlg->OK, Qt::LeftButton);
    });
    QCOMPARE(QString::fromStdString(win.Doc().Format.PreStr), pre);
    QCOMPARE(QString::fromStdString(win.Doc().Format.PstStr), pst);
    // The index of the box counts from 0, its digit counts from 1.
    QCOMPARE(win.Doc().Format.KetaNum, ketaIndex + 1);
    QCOMPARE(win.Doc().Format.InitNum, storedInit);
    // The list file keeps the format: a changed one is an edit, so Exit asks.
    QCOMPARE(win.Doc().EditFlag, win.Doc().Format != NamingFormat{});
}

void TstSetFmt::everyChangeRepaints()
{
    Window win;
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QTest::keyClick(dlg->PreEdit, Qt::Key_P);
        QCOMPARE(dlg->SampleText(), QStringLiteral("pAA001_fname.ext"));
        QTest::keyClick(dlg->PreEdit, Qt::Key_Q);
        QCOMPARE(dlg->SampleText(), QStringLiteral("pqAA001_fname.ext"));
        // The cursor stands behind the default suffix "_", so Backspace removes it and the suffix
        // is empty from here on.
        QTest::keyClick(dlg->PstEdit, Qt::Key_Backspace);
        QCOMPARE(dlg->SampleText(), QStringLiteral("pqAA001fname.ext"));
        dlg->KetaCmb->setFocus();
        QTest::keyClick(dlg->KetaCmb, Qt::Key_Down);  // "3" -> "4"
        QCOMPARE(dlg->SampleText(), QStringLiteral("pqAA0001fname.ext"));
        // The 5 goes behind the 1 already there, which makes 15, shown with the four digits chosen
        // just before.
        QTest::keyClick(dlg->InitNumEdit, Qt::Key_5);
        QCOMPARE(dlg->SampleText(), QStringLiteral("pqAA0015fname.ext"));
        CheckPainted(dlg, QStringLiteral("pqAA0015fname.ext"));
        QTest::mouseClick(dlg->Cancel, Qt::LeftButton);
    });
}

void TstSetFmt::cancelStoresNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

void TstSetFmt::cancelStoresNothing()
{
    QFETCH(int, how);
    Window win;
    win.SetFormat(QStringLiteral("a"), QStringLiteral("b"), 4, 40);
    // Set beforehand to show that leaving the dialog does not clear the mark of an earlier edit.
    win.Doc().EditFlag = true;
    win.RunDialog([&](TSetFmtDlg* dlg) {
        // All four fields are changed first, so a value that slipped through would show in one of
        // the comparisons at the end.
        QTest::keyClicks(dlg->PreEdit, QStringLiteral("zz"));
        QTest::keyClicks(dlg->PstEdit, QStringLiteral("yy"));
        dlg->KetaCmb->setCurrentIndex(0);
        QTest::keyClicks(dlg->InitNumEdit, QStringLiteral("9"));
        if (how == 0)
            QTest::mouseClick(dlg->Cancel, Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(dlg->InitNumEdit, Qt::Key_Escape);
        else
            dlg->close();
    });
    QCOMPARE(win.Doc().Format.PreStr, std::string("a"));
    QCOMPARE(win.Doc().Format.PstStr, std::string("b"));
    QCOMPARE(win.Doc().Format.KetaNum, 4);
    QCOMPARE(win.Doc().Format.InitNum, 40);
    QVERIFY(win.Doc().EditFlag);
}

void TstSetFmt::initialNumberTypedLimit()
{
    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    dlg.Fill(NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 3, .InitNum = 1});
    dlg.InitNumEdit->clear();
    // Fourteen digits are typed and the first nine stay; the rest is dropped without clearing the
    // field.
    QTest::keyClicks(dlg.InitNumEdit, QStringLiteral("12345678901234"));
    QCOMPARE(dlg.InitNumEdit->text(), QStringLiteral("123456789"));
    dlg.InitNumEdit->selectAll();
    // The sign counts towards the nine characters, which leaves eight digits: -99999999.
    QTest::keyClicks(dlg.InitNumEdit, QStringLiteral("-9999999999"));
    QCOMPARE(dlg.InitNumEdit->text(), QStringLiteral("-99999999"));
    QCOMPARE(dlg.Values().InitNum, -99999999);

    // A longer number put in by the program stays whole; typing cannot lengthen it, deleting works.
    dlg.Fill(NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 3, .InitNum = -2147483647 - 1});
    QCOMPARE(dlg.InitNumEdit->text(), QStringLiteral("-2147483648"));
    dlg.InitNumEdit->end(false);
    QTest::keyClick(dlg.InitNumEdit, Qt::Key_7);
    QCOMPARE(dlg.InitNumEdit->text(), QStringLiteral("-2147483648"));
    dlg.InitNumEdit->home(false);
    QTest::keyClick(dlg.InitNumEdit, Qt::Key_Delete);
    // Without the minus sign ten characters remain, still over the typing limit. As a number it is
    // one more than an int holds, which leads to the case below.
    QCOMPARE(dlg.InitNumEdit->text(), QStringLiteral("2147483648"));
    // atol saturates: the value past the top reads as the top.
    QCOMPARE(dlg.Values().InitNum, 2147483647);
}

void TstSetFmt::enterIsOk_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("prefix") << "PreEdit";
    QTest::newRow("suffix") << "PstEdit";
    QTest::newRow("digit count") << "KetaCmb";
    QTest::newRow("initial number") << "InitNumEdit";
}

void TstSetFmt::enterIsOk()
{
    QFETCH(QString, field);
    Window win;
    // The dialog can only become active, and so have a real focus widget, when its window is on
    // screen.
    win.W->show();
    win.RunDialog([&](TSetFmtDlg* dlg) {
        // QApplication::focusWidget() is null until a window of the application is active, so the
        // focus check has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        // Typing straight away goes into the prefix.
        QCOMPARE(QApplication::focusWidget(), dlg->PreEdit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mix"));
        QCOMPARE(dlg->PreEdit->text(), QStringLiteral("mix"));
        auto* target = dlg->findChild<QWidget*>(field);
        QVERIFY(target);
        // Return is sent from each kind of field in turn, because a line edit and a combo box
        // handle the key differently before it reaches the dialog.
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        // A dialog closed by Cancel would be hidden too; the result tells that it was accepted.
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
    });
    QCOMPARE(win.Doc().Format.PreStr, std::string("mix"));
    QVERIFY(win.Doc().EditFlag);
}

// The first column chooses the field that gets the text; the other field keeps its valid value.
void TstSetFmt::refusedText_data()
{
    QTest::addColumn<bool>("suffix");
    QTest::addColumn<QString>("typed");
    QTest::newRow("slash in the suffix") << true << "/";
    QTest::newRow("backslash in the suffix") << true << "a\\b";
    QTest::newRow("comma in the prefix") << false << "a,b";
    QTest::newRow("colon in the prefix") << false << "c:";
    QTest::newRow("question mark in the suffix") << true << "?";
    QTest::newRow("tab in the prefix") << false << "a\tb";
    QTest::newRow("bar in the suffix") << true << "_|";
}

void TstSetFmt::refusedText()
{
    QFETCH(bool, suffix);
    QFETCH(QString, typed);
    Window win;
    win.W->show();
    // Different texts in the two fields make it visible at the end which of them was stored anew.
    win.SetFormat(QStringLiteral("p"), QStringLiteral("s"), 4, 7);
    const NamingFormat before = win.Doc().Format;
    // One answer for each of the two refusals: the click on OK and the Return key.
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    bool openDuringMessage = true;
    win.Desktop.OnMessage = [&](const ScriptedDesktop::Message&) {
        auto* dlg = qobject_cast<TSetFmtDlg*>(QApplication::activeModalWidget());
        // Combined with the earlier value, so a single message shown without the dialog behind it
        // keeps the flag false to the end.
        openDuringMessage = openDuringMessage && dlg && dlg->isVisible();
    };
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QLineEdit* edit = suffix ? dlg->PstEdit : dlg->PreEdit;
        // Puts the text in at once, so the row with a tab gets the character itself and not a key
        // press that moves the focus.
        edit->setText(typed);
        QTest::mouseClick(dlg->OK, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QCOMPARE(win.Desktop.Messages.size(), 1);
        // A refusal must store nothing, not even the values of the other fields.
        QCOMPARE(win.Doc().Format, before);
        // The refused text stays, selected, to be typed over.
        QCOMPARE(edit->text(), typed);
        QCOMPARE(edit->selectedText(), typed);
        QCOMPARE(dlg->focusWidget(), edit);
        // Enter checks as OK does.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(dlg->isVisible());
        QCOMPARE(win.Desktop.Messages.size(), 2);
        // The selected text is replaced by the first key. If it were not selected, the field would
        // hold more than "ok" and the comparison at the end would fail.
        QTest::keyClicks(edit, QStringLiteral("ok"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
    });
    QVERIFY(openDuringMessage);
    QCOMPARE(win.Desktop.Messages.size(), 2);
    const ScriptedDesktop::Message& m = win.Desktop.Messages[0];
    // The message begins with the caption of the field it is about, so the user knows which text
    // to change.
    QVERIFY2(m.Text.startsWith(suffix ? QStringLiteral("接尾語") : QStringLiteral("接頭語")), qPrintable(m.Text));
    QVERIFY2(m.Text.contains(QStringLiteral("使えません")), qPrintable(m.Text));
    QCOMPARE(m.Flags, unsigned(MB_OK | MB_ICONWARNING));
    QCOMPARE(win.Doc().Format.PreStr, suffix ? std::string("p") : std::string("ok"));
    QCOMPARE(win.Doc().Format.PstStr, suffix ? std::string("ok") : std::string("s"));
}

// With pick at -1 the count from the list file has to survive OK. Otherwise stored is the picked
// index plus one: index 3 gives 4 digits.
void TstSetFmt::digitCountOutsideTheBox_data()
{
    QTest::addColumn<int>("listDigits");
    QTest::addColumn<int>("pick");  // index picked in the box, or -1 to leave it
    QTest::addColumn<int>("stored");
    QTest::newRow("15 kept") << 15 << -1 << 15;
    QTest::newRow("19 kept") << 19 << -1 << 19;
    QTest::newRow("0 kept") << 0 << -1 << 0;
    QTest::newRow("15, then 4 picked") << 15 << 3 << 4;
    QTest::newRow("0, then 9 picked") << 0 << 8 << 9;
}

void TstSetFmt::digitCountOutsideTheBox()
{
    QFETCH(int, listDigits);
    QFETCH(int, pick);
    QFETCH(int, stored);
    Window win;
    win.SetFormat(QStringLiteral("p"), QStringLiteral("_"), listDigits, 1);
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QCOMPARE(dlg->KetaCmb->currentText(), QString::number(listDigits));
        // Nine offered counts and one extra item for the count from the list.
        QCOMPARE(dlg->KetaCmb->count(), 10);
        if (pick >= 0) {
            dlg->KetaCmb->setCurrentIndex(pick);
            // Builds the expected number by padding 1 with zeros: for 4 digits this is 0001, so
            // the sample reads pAA0001_fname.ext.
            QCOMPARE(dlg->SampleText(), QStringLiteral("pAA") + QString::number(1).rightJustified(stored, u'0') +
                                            QStringLiteral("_fname.ext"));
        }
        QTest::mouseClick(dlg->OK, Qt::LeftButton);
    });
    QCOMPARE(win.Doc().Format.KetaNum, stored);
    // The unusual count alone is no edit; the list is marked only when another one was picked.
    QCOMPARE(win.Doc().EditFlag, stored != listDigits);
}

void TstSetFmt::digitCountItemFollowsFill()
{
    // One dialog filled again: the extra item is there only while a count outside 1 to 9 needs it.
    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    NamingFormat f;
    f.KetaNum = 15;
    dlg.Fill(f);
    QCOMPARE(dlg.KetaCmb->count(), 10);
    QCOMPARE(dlg.Values().KetaNum, 15);
    f.KetaNum = 0;
    dlg.Fill(f);
    // Still ten: the item for 15 has made way for the one for 0 and does not stay beside it.
    QCOMPARE(dlg.KetaCmb->count(), 10);
    QCOMPARE(dlg.KetaCmb->currentText(), QStringLiteral("0"));
    QCOMPARE(dlg.SampleText(), QStringLiteral("AA1_fname.ext"));  // the same index, but repainted
    f.KetaNum = 3;
    dlg.Fill(f);
    QCOMPARE(dlg.KetaCmb->count(), 9);
    // The extra item at index 9 is gone, so the selection has to move back to the offered 3 at
    // index 2.
    QCOMPARE(dlg.KetaCmb->currentIndex(), 2);
    QCOMPARE(dlg.Values().KetaNum, 3);
}

// The last number is the start plus the entries less one. From 98, three entries end at 100 and
// outgrow two digits, while two end at 99 and fit. A negative start warns whatever the width, but
// only if there are entries to number.
void TstSetFmt::orderWarning_data()
{
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("init");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("warns");
    QTest::newRow("2 digits from 98, 3 entries") << 2 << 98 << 3 << true;
    QTest::newRow("2 digits from 98, 2 entries") << 2 << 98 << 2 << false;
    QTest::newRow("2 digits from 1, 99 entries") << 2 << 1 << 99 << false;
    QTest::newRow("2 digits from 1, 100 entries") << 2 << 1 << 100 << true;
    QTest::newRow("start of -5") << 3 << -5 << 3 << true;
    QTest::newRow("start of -5, empty list") << 3 << -5 << 0 << false;
    QTest::newRow("start of 0") << 3 << 0 << 3 << false;
}

void TstSetFmt::orderWarning()
{
    QFETCH(int, keta);
    QFETCH(int, init);
    QFETCH(int, entries);
    QFETCH(bool, warns);
    Window win;
    // The same entry repeated: only the length of the list matters to this warning.
    win.Fill(std::vector<TData>(static_cast<std::size_t>(entries), TData("/m/", "a.mp3", "AA")));
    win.SetFormat(QString(), QStringLiteral("_"), keta, init);
    win.RunDialog([&](TSetFmtDlg* dlg) {
        const QString text = dlg->OrderWarning->text();
        QCOMPARE(!text.isEmpty(), warns);
        if (warns) {
            QVERIFY2(text.startsWith(QStringLiteral("並び順が崩れます")), qPrintable(text));
            // Grabs the label as it is drawn, so the colour is checked on the screen image and not
            // just in a setting.
            QCOMPARE(CountPixels(dlg->OrderWarning->grab().toImage(), IsRed) > 0, true);
        }
        QTest::mouseClick(dlg->Cancel, Qt::LeftButton);
    });
}

void TstSetFmt::orderWarningFollowsEdits()
{
    Window win;
    win.Fill(std::vector<TData>(3, TData("/m/", "a.mp3", "AA")));
    win.SetFormat(QString(), QStringLiteral("_"), 2, 98);
    win.RunDialog([&](TSetFmtDlg* dlg) {
        // Three entries from 98 reach 100, so the warning is about digits at first. It has to be
        // there for the next step to prove that it goes away.
        QVERIFY(dlg->OrderWarning->text().contains(QStringLiteral("桁")));
        dlg->KetaCmb->setFocus();
        QTest::keyClick(dlg->KetaCmb, Qt::Key_Down);  // 2 -> 3 digits: 098 to 100 keep the order
        QCOMPARE(dlg->KetaCmb->currentText(), QStringLiteral("3"));
        QCOMPARE(dlg->OrderWarning->text(), QString());
        dlg->InitNumEdit->selectAll();
        // The start is now negative, so the reason in the warning changes from the digits to the
        // sign.
        QTest::keyClicks(dlg->InitNumEdit, QStringLiteral("-5"));
        QVERIFY(dlg->OrderWarning->text().contains(QStringLiteral("負の番号")));
        QTest::keyClick(dlg->InitNumEdit, Qt::Key_Home);
        QTest::keyClick(dlg->InitNumEdit, Qt::Key_Delete);  // "5"
        QCOMPARE(dlg->OrderWarning->text(), QString());
        QTest::mouseClick(dlg->Cancel, Qt::LeftButton);
    });
    QCOMPARE(win.Doc().Format.KetaNum, 2);
    QCOMPARE(win.Doc().Format.InitNum, 98);
}

// The widest case ends at 999999999 + 99999999 - 1 = 1099999997, ten digits against nine. The
// others make the warning name the lowest start.
void TstSetFmt::orderWarningFits_data()
{
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("init");
    QTest::addColumn<qulonglong>("entries");
    QTest::newRow("widest numbers") << 9 << 999999999 << qulonglong(99999999);
    QTest::newRow("lowest start") << 9 << int(-2147483647 - 1) << qulonglong(99999999);
    QTest::newRow("lowest start, 19 digits from a list file") << 19 << int(-2147483647 - 1) << qulonglong(3);
}

void TstSetFmt::orderWarningFits()
{
    // The longest warnings the fields can lead to show whole in the room under the preview.
    QFETCH(int, keta);
    QFETCH(int, init);
    QFETCH(qulonglong, entries);
    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    dlg.Fill(NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = keta, .InitNum = init});
    // Gives the dialog a count directly, so a hundred million entries can be tried without
    // building such a list.
    dlg.SetEntryCount(entries);
    QLabel* w = dlg.OrderWarning;
    QVERIFY(!w->text().isEmpty());
    // heightForWidth is the height the wrapped text needs at the present width. If it were more
    // than the label has, the last line would be cut off.
    QVERIFY2(w->heightForWidth(w->width()) <= w->height(), qPrintable(w->text()));
    // The room may have grown: everything below it still shows, and a short text gives it back.
    QVERIFY(dlg.GroupBox1->contentsRect().contains(w->geometry()));
    QVERIFY(dlg.GroupBox2->y() > dlg.GroupBox1->geometry().bottom());
    // The checks go down the dialog box by box to OK, so a warning that grows has to push all of
    // them along and not just its neighbour.
    QVERIFY(dlg.GroupBox3->y() > dlg.GroupBox2->geometry().bottom());
    QVERIFY(dlg.GroupBox4->y() > dlg.GroupBox3->geometry().bottom());
    QVERIFY(dlg.OK->y() > dlg.GroupBox4->geometry().bottom());
    QVERIFY(dlg.rect().contains(dlg.OK->geometry()));
    // Also after growing the dialog has a fixed size: both limits move together.
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    // No entries means nothing to warn of. The dialog must then return to the same size and OK
    // position that form() expects.
    dlg.SetEntryCount(0);
    QVERIFY(w->text().isEmpty());
    QCOMPARE(dlg.size(), QSize(370, 622));
    QCOMPARE(dlg.OK->geometry(), QRect(160, 586, 75, 25));
    QVERIFY(dlg.GroupBox2->geometry().bottom() < dlg.OK->y());
    QCOMPARE(w->height(), 36);
}

void TstSetFmt::previewFollowsPalette()
{
    const QPalette light = QApplication::palette();
    // The palette belongs to the whole application, so it has to be put back even if a check
    // returns early, or later tests would run with dark colours.
    auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    dark.setColor(QPalette::Text, QColor(240, 240, 240));

    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    dlg.Fill(NamingFormat{});
    dlg.SetEntryCount(3);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The default palette: a white preview with black text, as it has always looked.
    QImage image = dlg.SampleImg->pixmap().toImage();
    // The corner pixel lies outside the centred text and so shows the background.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
    QVERIFY(CountPixels(image, IsDark) > 0);

    // A theme changed while the dialog is open: the preview is painted anew in its colours, and the
    // panel around it too.
    QApplication::setPalette(dark);
    // Setting the palette reaches the widgets through events, which have to be delivered before
    // the image is read again.
    QCoreApplication::processEvents();
    image = dlg.SampleImg->pixmap().toImage();
    QVERIFY(IsDark(image.pixelColor(0, 0)));
    QVERIFY(CountPixels(image, IsLight) > 0);
    // Nearly the whole image must be clearly dark or clearly light: more than nine tenths of its
    // 299 x 43 pixels. The rest is left for the blended edges of the glyphs.
    QCOMPARE(CountPixels(image, IsDark) + CountPixels(image, IsLight) > image.width() * image.height() * 9 / 10, true);
    // Between the panel's frame and the image: as the dialog draws it, not the panel alone.
    const QImage whole = dlg.grab().toImage();
    // The panel is 305 by 49 and the image 299 by 43, so a border about 3 wide lies around the
    // image. A point 2 from the left, at half height, falls into it and is mapped to dialog
    // coordinates for the grab.
    const QPoint ring = dlg.SamplePanel->mapTo(&dlg, QPoint(2, dlg.SamplePanel->height() / 2));
    QCOMPARE(whole.pixelColor(ring), dark.color(QPalette::Base));

    // The warning stays red and readable on the dark window.
    NamingFormat breaking;
    breaking.InitNum = -5;
    // The count of three entries set above still holds after another Fill; without entries a
    // negative start would give no warning to look at.
    dlg.Fill(breaking);
    const QImage warning = dlg.OrderWarning->grab().toImage();
    // Asks for a lighter red than IsRed does: the green part has to lie above 60, so that the text
    // stands out from a dark background.
    QVERIFY(CountPixels(warning, [](QColor c) { return c.red() > 200 && c.green() < 150 && c.green() > 60; }) > 0);

    // A dialog made under the dark theme is dark from the start.
    TSetFmtDlg later(nullptr, desktop);
    later.Fill(NamingFormat{});
    QVERIFY(IsDark(later.SampleImg->pixmap().toImage().pixelColor(0, 0)));
}

void TstSetFmt::sampleFollowsPerCategory_data()
{
    QTest::addColumn<bool>("perCategory");
    QTest::addColumn<int>("keta");
    QTest::addColumn<int>("init");
    QTest::addColumn<QString>("sample");
    // Off, the sample is one full name. On, it is two numbers of AA and the first of BA, with the
    // file name shortened, to show where counting starts again.
    QTest::newRow("off: one name") << false << 3 << 1 << "pAA001-fname.ext";
    QTest::newRow("on: the second category starts again") << true << 3 << 1 << "pAA001-…  pAA002-…  pBA001-…";
    // The numbers of AA run on from 99 to 100, past the two digits, and BA starts at 99 again.
    QTest::newRow("on, past the digits") << true << 2 << 99 << "pAA99-…  pAA100-…  pBA99-…";
}

void TstSetFmt::sampleFollowsPerCategory()
{
    QFETCH(bool, perCategory);
    QFETCH(int, keta);
    QFETCH(int, init);
    QFETCH(QString, sample);
    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    dlg.Fill(NamingFormat{.PreStr = "p", .PstStr = "-", .KetaNum = keta, .InitNum = init, .PerCategory = perCategory});
    QCOMPARE(dlg.PerCategoryCheck->isChecked(), perCategory);
    if (perCategory) {
        // Whole, in a smaller face where the panel's would cut it.
        QCOMPARE(dlg.SampleText(), sample);
        QVERIFY(QRect(0, 0, 299, 43).contains(dlg.SampleRect()));
        // More than half of the image's width, so the smaller face is not reduced further than the
        // three names call for.
        QVERIFY(dlg.SampleRect().width() > 150);
    } else {
        CheckPainted(&dlg, sample);
    }
    QCOMPARE(dlg.Values().PerCategory, perCategory);
    // The box repaints the sample as it is clicked.
    QTest::mouseClick(dlg.PerCategoryCheck, Qt::LeftButton);
    QCOMPARE(dlg.Values().PerCategory, !perCategory);
    // One click gives a different sample and the second brings back the first, so the box works
    // both ways.
    QVERIFY(dlg.SampleText() != sample);
    QTest::mouseClick(dlg.PerCategoryCheck, Qt::LeftButton);
    QCOMPARE(dlg.SampleText(), sample);
}

void TstSetFmt::orderWarningCountsTheLongestCategory()
{
    // 120 entries do not fit two digits from 1; 60 of AA and 60 of BA do.
    Window win;
    std::vector<TData> entries;
    for (int i = 0; i < 120; ++i)
        entries.emplace_back("/m/", "f" + std::to_string(i), i % 2 ? "BA" : "AA");
    // Odd indexes go to BA and even ones to AA, so the categories alternate in the list and are
    // counted by name, not by neighbouring entries.
    win.Fill(entries);
    win.SetFormat(QString(), QStringLiteral("_"), 2, 1);
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QVERIFY(dlg->OrderWarning->text().contains(QStringLiteral("120 件")));
        dlg->PerCategoryCheck->click();
        // Each category now runs from 1 to 60, which fits two digits, so the warning goes as soon
        // as the box is clicked.
        QCOMPARE(dlg->OrderWarning->text(), QString());
        dlg->InitNumEdit->setText(QStringLiteral("41"));  // 41 + 59 = 100
        // The count named is that of the largest category and no longer the whole list.
        QVERIFY(dlg->OrderWarning->text().contains(QStringLiteral("60 件")));
        dlg->reject();
    });
}

void TstSetFmt::optionsGoToTheSettingsNotTheListFile()
{
    Window win;
    win.Fill({TData("/m/", "a.mp3", "AA"), TData("/m/", "b.mp3", "BA")});
    const QString list = win.Path(QStringLiteral("a.lst"));
    // Save returns an error text; an empty one means that the file was written.
    QCOMPARE(win.Doc().Save(list.toStdString()), std::string());
    // The exact bytes from before the options were set, to compare with a second save after them.
    const QByteArray saved = ReadBytes(list);
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QVERIFY(!dlg->PerCategoryCheck->isChecked());
        QVERIFY(!dlg->PlaylistCheck->isChecked());
        QVERIFY(!dlg->TagTrackCheck->isChecked() && !dlg->TagTitleCheck->isChecked() && !dlg->Id3v23Check->isChecked());
        // The title box is left alone, so the check after the restart shows that each box is kept
        // for itself and not all of them together.
        dlg->PerCategoryCheck->click();
        dlg->PlaylistCheck->click();
        dlg->TagTrackCheck->click();
        dlg->Id3v23Check->click();
        dlg->OK->click();
    });
    QVERIFY(win.Doc().Format.PerCategory);
    QVERIFY(!win.Doc().EditFlag);  // the options alone change no list
    QCOMPARE(win.Doc().Save(list.toStdString()), std::string());
    // Identical bytes prove that none of the options found its way into the list file.
    QCOMPARE(ReadBytes(list), saved);

    // Cancel keeps them; a new list and an opened one too.
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QVERIFY(dlg->PerCategoryCheck->isChecked());
        QVERIFY(dlg->PlaylistCheck->isChecked());
        // Both boxes are switched off and then cancelled; the options must still be on afterwards.
        dlg->PerCategoryCheck->click();
        dlg->PlaylistCheck->click();
        dlg->Cancel->click();
    });
    win.Run(QStringLiteral("MmiFileNew"));
    win.W->OpenList(list);
    QCOMPARE(win.Doc().DataList.size(), std::size_t(2));
    QVERIFY(win.Doc().Format.PerCategory);

    // In a section of their own in the settings file, read at the next start, with the main
    // window's read-back box.
    win.VerifyCheck()->setChecked(true);
    // The settings file is read after closing, when the window has written its options.
    win.Close();
    const QString ini = QString::fromUtf8(ReadBytes(win.Path(QStringLiteral("sortena.ini"))));
    QVERIFY2(ini.contains(QStringLiteral("[Options]")), qPrintable(ini));
    // Accepts the key with or without blanks around the equals sign, as the spacing does not
    // matter here.
    QVERIFY2(ini.contains(QStringLiteral("PerCategory = 1")) || ini.contains(QStringLiteral("PerCategory=1")), qPrintable(ini));
    QVERIFY2(ini.contains(QStringLiteral("WritePlaylist = 1")) || ini.contains(QStringLiteral("WritePlaylist=1")), qPrintable(ini));
    // Opens the window anew, so the values below come from the settings file and not from the
    // window that was closed.
    win.Open();
    QVERIFY(win.Doc().Format.PerCategory);
    QVERIFY(win.VerifyCheck()->isChecked());
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QVERIFY(dlg->PlaylistCheck->isChecked());
        QVERIFY(dlg->TagTrackCheck->isChecked() && !dlg->TagTitleCheck->isChecked() && dlg->Id3v23Check->isChecked());
        dlg->PerCategoryCheck->click();
        dlg->OK->click();
    });
    QVERIFY(!win.Doc().Format.PerCategory);
    QVERIFY(!win.Doc().EditFlag);
}

// What OK would refuse is told as it is typed; and where the numbers need more digits than the
// box offers, the warning asks for a smaller start, which is what can help.
void TstSetFmt::warningsAskForWhatTheDialogCanDo()
{
    Window win;
    // Twenty entries from 999999990 end at 1000000009. That takes ten digits and the box ends at
    // nine, so more digits cannot be the advice.
    win.Fill(std::vector<TData>(20, TData("/m/", "a.mp3", "AA")));
    win.SetFormat(QString(), QStringLiteral("_"), 9, 999999990);
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QString text = dlg->OrderWarning->text();
        QVERIFY2(text.contains(QStringLiteral("初期値を小さくしてください")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("桁数を増やして")), qPrintable(text));
        dlg->InitNumEdit->selectAll();
        QTest::keyClicks(dlg->InitNumEdit, QStringLiteral("1"));
        QCOMPARE(dlg->OrderWarning->text(), QString());

        dlg->PreEdit->setFocus();
        // The same label that warns of the order also reports characters that cannot be used, and
        // falls empty again once the slash is deleted.
        QTest::keyClicks(dlg->PreEdit, QStringLiteral("a/"));
        text = dlg->OrderWarning->text();
        QVERIFY2(text.startsWith(QStringLiteral("接頭語に使えない文字があります")), qPrintable(text));
        QTest::keyClick(dlg->PreEdit, Qt::Key_Backspace);
        QCOMPARE(dlg->OrderWarning->text(), QString());
        QTest::mouseClick(dlg->Cancel, Qt::LeftButton);
    });
}

// Three names too long to stand side by side even small go one under the other, inside the picture.
void TstSetFmt::longPerCategorySamplesStack()
{
    ScriptedDesktop desktop;
    TSetFmtDlg dlg(nullptr, desktop);
    dlg.Fill(NamingFormat{.PreStr = "Summer Trip 2026 ", .PstStr = "_", .KetaNum = 3, .InitNum = 1, .PerCategory = true});
    // The text stays one line with the names side by side, however they are arranged in the
    // picture.
    QCOMPARE(dlg.SampleText(), QStringLiteral("Summer Trip 2026 AA001_…  Summer Trip 2026 AA002_…  Summer Trip 2026 BA001_…"));
    const QRect r = dlg.SampleRect();
    QVERIFY2(QRect(0, 0, 299, 43).contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    QVERIFY(r.height() > 43 / 2);  // three lines, not one
    // A picture has no text that a screen reader could read, so the sample is offered as its
    // accessible description.
    QCOMPARE(QAccessible::queryAccessibleInterface(dlg.SampleImg)->text(QAccessible::Description), dlg.SampleText());
}

// The device's fields: what a run cannot do is refused with a message, the rest kept in the
// settings file and shown again at the next start.
void TstSetFmt::deviceFieldsGoToTheSettings()
{
    Window win;
    // Two refusals are expected, one for the formats and one for the picture size.
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QVERIFY(dlg->PlaysEdit->text().isEmpty());
        QCOMPARE(dlg->ConvertCmb->currentText(), QStringLiteral("mp3"));
        // The empty element between the two commas is what gets refused; a blank after a comma is
        // accepted below.
        dlg->PlaysEdit->setText(QStringLiteral("mp3,,m4a"));
        dlg->OK->click();
        QVERIFY(dlg->isVisible());
        // After a refusal the focus goes to the field in question, so it can be corrected at once.
        QCOMPARE(dlg->focusWidget(), dlg->PlaysEdit);
        dlg->PlaysEdit->setText(QStringLiteral("mp3, m4a"));
        // A single number is no size: the field wants width and height, as in 1920x1080.
        dlg->FitEdit->setText(QStringLiteral("1920"));
        dlg->OK->click();
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->focusWidget(), dlg->FitEdit);
        dlg->FitEdit->setText(QStringLiteral("1920x1080"));
        dlg->ConvertCmb->setCurrentIndex(dlg->ConvertCmb->findText(QStringLiteral("opus")));
        dlg->OK->click();
        QVERIFY(!dlg->isVisible());
    });
    QCOMPARE(win.Desktop.Messages.size(), 2);
    QVERIFY2(win.Desktop.Messages[0].Text.contains(QStringLiteral("機器で再生できる形式")), qPrintable(win.Desktop.Messages[0].Text));
    QVERIFY2(win.Desktop.Messages[1].Text.contains(QStringLiteral("画像を合わせる大きさ")), qPrintable(win.Desktop.Messages[1].Text));
    // These fields belong to the program's settings, so the list does not count as edited.
    QVERIFY(!win.Doc().EditFlag);

    win.Close();
    const QString ini = QString::fromUtf8(ReadBytes(win.Path(QStringLiteral("sortena.ini"))));
    for (const char* line : {"Plays", "ConvertTo", "Fit"})
        QVERIFY2(ini.contains(QString::fromLatin1(line)), qPrintable(ini));
    win.Open();
    win.RunDialog([&](TSetFmtDlg* dlg) {
        // Comes back as it was typed, with the blank after the comma.
        QCOMPARE(dlg->PlaysEdit->text(), QStringLiteral("mp3, m4a"));
        QCOMPARE(dlg->ConvertCmb->currentText(), QStringLiteral("opus"));
        QCOMPARE(dlg->FitEdit->text(), QStringLiteral("1920x1080"));
        dlg->Cancel->click();
    });
}

// The device box offers the profiles, and one picked brings its folder size; both are kept in the
// settings file, and the run fills folders of that size under the profile's names.
void TstSetFmt::deviceAndFolderSizeReachTheSettingsAndTheRun()
{
    WindowSetup setup;
    setup.Folders = true;
    // The setup goes through the inherited constructor; the run at the end needs the real folders.
    Window win(setup);
    const QString config = win.Path(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config + QStringLiteral("/sortena/devices")));
    WriteBytes(config + QStringLiteral("/sortena/devices/stick.ini"),
               "[Device]\nDescription=Stick\nFolderSize=7\nNumberOnlyNames=1\nID3v23=1\n\n[Plays]\nFormats=mp3,m4a\n");
    // A null value means the variable was not set, and the guard then removes it again instead of
    // leaving it empty.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const auto restore = qScopeGuard([&] { saved.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", saved); });

    win.RunDialog([&](TSetFmtDlg* dlg) {
        QCOMPARE(dlg->DeviceCmb->itemText(0), QStringLiteral("なし"));
        // The value 0 stands for no limit, and the field shows a word for it instead of the
        // number.
        QCOMPARE(dlg->FolderSizeEdit->value(), 0);
        QCOMPARE(dlg->FolderSizeEdit->text(), QStringLiteral("制限なし"));
        const int stick = dlg->DeviceCmb->findText(QStringLiteral("stick"));
        // Index 0 is the choice of no device and -1 would mean not found, so a real profile has to
        // come after 0.
        QVERIFY(stick > 0);
        QCOMPARE(dlg->DeviceCmb->itemData(stick, Qt::ToolTipRole).toString(), QStringLiteral("Stick"));
        dlg->DeviceCmb->setCurrentIndex(stick);
        // Changing the index in code does not emit activated, which Qt sends for a choice made by
        // the user, so the test sends it itself.
        emit dlg->DeviceCmb->activated(stick);
        QCOMPARE(dlg->FolderSizeEdit->value(), 7);
        // What the device adds shows, greyed, over the user's own choices, which stay theirs.
        QVERIFY(dlg->Id3v23Check->isChecked() && !dlg->Id3v23Check->isEnabled());
        QVERIFY(!dlg->TagTrackCheck->isChecked() && dlg->TagTrackCheck->isEnabled());
        QCOMPARE(dlg->PlaysEdit->placeholderText(), QStringLiteral("mp3,m4a"));
        dlg->TagTrackCheck->click();
        ProgramOptions own;
        dlg->TagValues(own);
        // TagValues gives the user's own choices: the tick that the device forces on Id3v23 is
        // shown but not handed over.
        QVERIFY(own.TagTrack && !own.Id3v23);
        dlg->DeviceCmb->setCurrentIndex(0);
        emit dlg->DeviceCmb->activated(0);
        // Without a device the box shows the user's own choice again, which is off, and can be
        // clicked.
        QVERIFY(!dlg->Id3v23Check->isChecked() && dlg->Id3v23Check->isEnabled());
        QVERIFY(dlg->TagTrackCheck->isChecked());
        QCOMPARE(dlg->PlaysEdit->placeholderText(), QStringLiteral("すべて"));
        // Takes back the click made above, so the tag option is off when OK stores the values.
        dlg->TagTrackCheck->click();
        dlg->DeviceCmb->setCurrentIndex(stick);
        emit dlg->DeviceCmb->activated(stick);
        dlg->FolderSizeEdit->setValue(2);  // the field wins over the profile
        dlg->OK->click();
    });
    win.Close();
    const QString ini = QString::fromUtf8(ReadBytes(win.Path(QStringLiteral("sortena.ini"))));
    // The line end is part of the comparison, so a size of 20 or a longer device name would not
    // pass for the right one.
    QVERIFY2(ini.contains(QStringLiteral("Device=stick\n")) && ini.contains(QStringLiteral("FolderSize=2\n")), qPrintable(ini));
    win.Open();
    win.RunDialog([&](TSetFmtDlg* dlg) {
        QCOMPARE(dlg->DeviceCmb->currentText(), QStringLiteral("stick"));
        QCOMPARE(dlg->FolderSizeEdit->value(), 2);
        dlg->Cancel->click();
    });

    win.Files({{"x.txt", "x"}, {"y.txt", "y"}, {"z.txt", "z"}});
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    // Three files at two a folder, the size from the field: two go to 01 and one to 02. With the
    // profile's 7 there would be a single folder.
    QCOMPARE(Listing(win.Out), (QStringList{"01", "02"}));
    QCOMPARE(Listing(win.Out + QStringLiteral("/01")), (QStringList{"001.txt", "002.txt"}));
    // Numbering goes on across the folders: the first file in 02 is 003 and not 001.
    QCOMPARE(ReadBytes(win.Out + QStringLiteral("/02/003.txt")), QByteArray("z"));

    // A profile that went away since is said before anything is copied.
    QVERIFY(QFile::remove(config + QStringLiteral("/sortena/devices/stick.ini")));
    // The number of messages so far, so the next run can be shown to add exactly one: the refusal,
    // with no confirmation.
    const qsizetype told = win.Desktop.Messages.size();
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), told + 1);
    const QString said = win.Desktop.Messages.back().Text;
    // It names the profile and where the window chooses another, not a command-line option.
    QVERIFY2(said.contains(QStringLiteral("stick")) && said.contains(QStringLiteral("連番書式設定")) &&
                 !said.contains(QStringLiteral("--")),
             qPrintable(said));
    QCOMPARE(Listing(win.Out), (QStringList{"01", "02"}));
}

// The application has to exist before it is set up and before a dialog is built. The return value
// of qExec, 0 when all tests passed, is the exit code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstSetFmt t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_setfmt.moc"
