// The face follows the locale: English texts (ours, the core's and Qt's stock buttons) for an English
// locale, Japanese for every other; the help commands open the pages of that language.
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "app/SetCate.h"
#include "app/Ver.h"
#include "core/ErrorText.h"
#include "core/Version.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <cerrno>

using namespace sortena;

namespace {

// Sets exactly these locale variables ("LANG=en_US.UTF-8", ...) and sets the language up anew.
Language UseLocale(const QStringList& variables)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        qunsetenv(name);
    for (const QString& v : variables)
        qputenv(qPrintable(v.section(QLatin1Char('='), 0, 0)), v.section(QLatin1Char('='), 1).toUtf8());
    return SetUpLanguage(*qApp);
}

bool QtHasJapanese()
{
    QTranslator probe;
    return probe.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace

class TstLanguage : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { UseLocale({}); }
    void textsFollowTheLocale_data();
    void textsFollowTheLocale();
    void helpPagesFollowTheLocale_data();
    void helpPagesFollowTheLocale();
};

void TstLanguage::textsFollowTheLocale_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("english");
    QTest::newRow("LANG=en_US.UTF-8") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << true;
    QTest::newRow("LANG=C") << QStringList{QStringLiteral("LANG=C")} << false;
    QTest::newRow("nothing set") << QStringList{} << false;
    QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{QStringLiteral("LANG=ja_JP.UTF-8")} << false;
    QTest::newRow("LC_MESSAGES=en_GB over LANG=ja")
        << QStringList{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_MESSAGES=en_GB.UTF-8")} << true;
    QTest::newRow("LC_ALL=POSIX over LANG=en")
        << QStringList{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_ALL=POSIX")} << false;
}

void TstLanguage::textsFollowTheLocale()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, english);
    // A Japanese face between the rows: the English one must come from this row's set-up alone.
    QCOMPARE(UseLocale({QStringLiteral("LANG=ja_JP.UTF-8")}), Language::Japanese);
    QCOMPARE(UseLocale(variables), english ? Language::English : Language::Japanese);
    QCOMPARE(CurrentLanguage(), english ? Language::English : Language::Japanese);

    auto pick = [english](const char* en, const char* ja) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ja);
    };

    ScriptedDesktop desktop;
    {
        TSetCateDlg dlg(nullptr, desktop);
        QCOMPARE(dlg.windowTitle(), pick("Set Category", "カテゴリ設定ダイアログ"));
        QCOMPARE(dlg.Label1->text(), pick("Category", "カテゴリ"));
        // A refused category: the warning speaks the same language.
        dlg.SetCategory(QStringLiteral("A/B"));
        desktop.MessageAnswers.push_back(IDOK);
        dlg.OK->click();
        QCOMPARE(desktop.Messages.size(), 1);
        QCOMPARE(desktop.Messages.front().Caption, pick("Set Category", "カテゴリ設定"));
        QVERIFY2(desktop.Messages.front().Text.startsWith(
                     pick("A category cannot contain these characters:", "カテゴリに次の文字は使えません。")),
                 qPrintable(desktop.Messages.front().Text));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    {
        TVerDlg dlg(nullptr);
        QCOMPARE(dlg.windowTitle(), pick("About Sortena", "バージョン情報"));
        QCOMPARE(dlg.Label2->text(),
                 pick("Sortena version " SORTENA_VERSION " ", "ソルテナ version. " SORTENA_VERSION " "));
        QVERIFY(dlg.CopyrightLabel->text().contains(pick("MIT License", "MIT ライセンス")));
        // The licence is English either way; the Japanese face puts its Japanese terms first.
        QVERIFY(dlg.Memo1->toPlainText().contains(QStringLiteral("Permission is hereby granted")));
        QCOMPARE(dlg.Memo1->toPlainText().contains(QStringLiteral("ライセンス")), !english);
    }
    // The core's texts take the same way.
    QCOMPARE(QString::fromStdString(ErrorText(EACCES)), pick("Permission denied", "アクセスが許可されていません"));

    // Qt's own buttons: Japanese only for the Japanese face.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    const QString yes = box.button(QMessageBox::Yes)->text();
    if (english)
        QCOMPARE(yes, QStringLiteral("&Yes"));
    else if (QtHasJapanese())
        QVERIFY2(yes.startsWith(QStringLiteral("はい")), qPrintable(yes));
}

void TstLanguage::helpPagesFollowTheLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("pages");  // the pages beside the executable
    QTest::addColumn<QStringList>("opened");  // by Readme, then by the help command
    const QStringList both{QStringLiteral("Readme.htm"), QStringLiteral("help.htm"), QStringLiteral("Readme.en.htm"),
                           QStringLiteral("help.en.htm")};
    QTest::newRow("English") << QStringLiteral("en_US.UTF-8") << both
                             << QStringList{QStringLiteral("Readme.en.htm"), QStringLiteral("help.en.htm")};
    QTest::newRow("Japanese") << QStringLiteral("ja_JP.UTF-8") << both
                              << QStringList{QStringLiteral("Readme.htm"), QStringLiteral("help.htm")};
    QTest::newRow("C") << QStringLiteral("C") << both << QStringList{QStringLiteral("Readme.htm"), QStringLiteral("help.htm")};
    // Without the English pages the Japanese ones still help.
    QTest::newRow("English, only Japanese pages")
        << QStringLiteral("en_US.UTF-8") << QStringList{QStringLiteral("Readme.htm"), QStringLiteral("help.htm")}
        << QStringList{QStringLiteral("Readme.htm"), QStringLiteral("help.htm")};
    QTest::newRow("English, no pages") << QStringLiteral("en_US.UTF-8") << QStringList{}
                                       << QStringList{QStringLiteral("Readme.en.htm"), QStringLiteral("help.en.htm")};
}

void TstLanguage::helpPagesFollowTheLocale()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, opened);
    UseLocale({QStringLiteral("LANG=") + lang});
    WindowFixture f;
    for (const QString& page : pages)
        WriteBytes(f.Path(page), page.toUtf8());
    f.Run(QStringLiteral("MmiHelpReadMe"));
    f.Run(QStringLiteral("MmiHelpInfo"));
    QCOMPARE(f.Desktop.OpenedUrls.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(f.Desktop.OpenedUrls[i], QUrl::fromLocalFile(f.Path(opened[i])));
    QVERIFY(f.Desktop.Messages.isEmpty());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstLanguage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_language.moc"
