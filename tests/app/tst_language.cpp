// The face follows the locale: English texts (ours, the core's and Qt's stock buttons) for an English
// locale, Japanese for every other, in the window, its message boxes and sortena --help; the help
// commands open the pages of that language.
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
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include <cerrno>

using namespace sortena;

namespace {

// Sets exactly these locale variables ("LANG=en_US.UTF-8", ...) and sets the language up anew.
Language UseLocale(const QStringList& variables)
{
    // All four go first, so that a variable left by the shell or by an earlier row cannot outrank
    // the ones given; an empty list thus leaves none of them set.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        qunsetenv(name);
    // The name is what stands before the first '=', the value all that follows it:
    // LANG=en_US.UTF-8 sets LANG to en_US.UTF-8.
    for (const QString& v : variables)
        qputenv(qPrintable(v.section(QLatin1Char('='), 0, 0)), v.section(QLatin1Char('='), 1).toUtf8());
    // The callers build their dialogs and windows after this call, so that the texts are made in
    // the new language.
    return SetUpLanguage(*qApp);
}

// The letters after '&' in the captions.
QList<QChar> Accelerators(const QStringList& captions)
{
    // A list and not a set, so that a letter used twice stays in it twice for
    // englishMenusHaveOneItemPerLetter to find.
    QList<QChar> letters;
    for (const QString& text : captions) {
        // The first '&' counts: S&ort gives o. A caption without one, or with nothing after it,
        // gives no letter, so the result can be shorter than the captions. Lower case makes &F and
        // &f the same letter.
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at >= 0 && at + 1 < text.size())
            letters.append(text.at(at + 1).toLower());
    }
    return letters;
}

// Tries to load Qt's own Japanese texts into a translator that is never installed, so the
// application's language stays as it is. Where Qt comes without them its stock buttons cannot turn
// Japanese, and textsFollowTheLocale leaves that check out.
bool QtHasJapanese()
{
    QTranslator probe;
    // Qt builds the file name from these parts and falls back from qtbase_ja_JP to qtbase_ja, so a
    // catalogue for the bare language is found too.
    return probe.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace

// All tests but englishMenusHaveOneItemPerLetter run on rows of locale and expected result. Those
// on dialogs and windows switch this process by UseLocale before they build anything;
// usageFollowsTheLocale instead starts the program itself with an environment of its own.
class TstLanguage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every row, failed ones too, so no locale variable of one row is
    // still set when the next begins.
    void cleanup() { UseLocale({}); }
    void textsFollowTheLocale_data();
    void textsFollowTheLocale();
    void helpPagesFollowTheLocale_data();
    void helpPagesFollowTheLocale();
    void windowFollowsTheLocale_data();
    void windowFollowsTheLocale();
    void englishMenusHaveOneItemPerLetter();
    void usageFollowsTheLocale_data();
    void usageFollowsTheLocale();
};

// The rows also pin the precedence: LC_ALL and LC_MESSAGES each go before LANG.
void TstLanguage::textsFollowTheLocale_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("english");
    QTest::newRow("LANG=en_US.UTF-8") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << true;
    // C names no language, so it counts as not English, just like the empty environment of the
    // next row.
    QTest::newRow("LANG=C") << QStringList{QStringLiteral("LANG=C")} << false;
    QTest::newRow("nothing set") << QStringList{} << false;
    QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{QStringLiteral("LANG=ja_JP.UTF-8")} << false;
    QTest::newRow("LC_MESSAGES=en_GB over LANG=ja")
        << QStringList{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_MESSAGES=en_GB.UTF-8")} << true;
    // LC_ALL wins even when it names no language: POSIX gives the Japanese face although LANG asks
    // for English.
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
        // Queued before the click, since the warning comes up while the click is still being
        // handled.
        desktop.MessageAnswers.push_back(IDOK);
        dlg.OK->click();
        QCOMPARE(desktop.Messages.size(), 1);
        QCOMPARE(desktop.Messages.front().Caption, pick("Set Category", "カテゴリ設定"));
        QVERIFY2(desktop.Messages.front().Text.startsWith(
                     pick("A category cannot contain these characters:", "カテゴリに次の文字は使えません。")),
                 qPrintable(desktop.Messages.front().Text));
        // The refusal must not accept the dialog: the result is still the one a new QDialog starts
        // with.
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
    // The box is never shown: its buttons exist, with their texts, as soon as they are set.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    const QString yes = box.button(QMessageBox::Yes)->text();
    // With the Japanese face but without Qt's catalogue nothing is checked here. startsWith leaves
    // room for an accelerator after the word.
    if (english)
        QCOMPARE(yes, QStringLiteral("&Yes"));
    else if (QtHasJapanese())
        QVERIFY2(yes.startsWith(QStringLiteral("はい")), qPrintable(yes));
}

// Each row names the locale, the pages that exist and the two that must be opened. Which pages
// exist matters to the English face, which takes the Japanese page when that is the one there.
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
    // With no page of either language the English names stay: the fallback needs a Japanese page
    // to fall back to.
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

void TstLanguage::windowFollowsTheLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("english");
    QTest::newRow("en_US.UTF-8") << QStringLiteral("en_US.UTF-8") << true;
    QTest::newRow("C") << QStringLiteral("C") << false;
}

void TstLanguage::windowFollowsTheLocale()
{
    QFETCH(QString, lang);
    QFETCH(bool, english);
    UseLocale({QStringLiteral("LANG=") + lang});
    auto pick = [english](const char* en, const char* ja) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ja);
    };
    WindowFixture f({.Folders = true});
    TMainWndProbe p = f.P();
    QCOMPARE(f.W->windowTitle(), pick("Sortena", "ソルテナ"));

    const QList<QPair<const char*, QString>> titles{
        {"MmiFile", pick("&File", "ファイル(&F)")},
        {"MmiEdit", pick("&Edit", "編集(&E)")},
        {"MmiRun", pick("&Run", "実行(&R)")},
        {"MmiHelp", pick("&Help", "ﾍﾙﾌﾟ(&H)")},
        {"MmiFileRecent", pick("&Recent Files", "最近使ったファイル (&R)")},
        {"MmiEditSort", pick("S&ort", "並べ替え (&O)")},
    };
    for (const auto& [name, title] : titles)
        QCOMPARE(p.Find<QMenu>(name)->title(), title);
    const QList<QPair<const char*, QString>> items{
        {"MmiFileOpen", pick("&Open...", "ファイルを開く (&O) ...")},
        {"MmiEditSetFmt", pick("Numbering &Format...", "連番書式設定 (&N) ...")},
        {"MmiRunNumber", pick("&Copy with Numbers", "連番を付加してコピーを実行(&R)")},
        {"MmiHelpAbout", pick("&About Sortena", "バージョン情報(&V)")},
    };
    for (const auto& [name, text] : items)
        QCOMPARE(p.Find<QAction>(name)->text(), text);
    QCOMPARE(p.Find<QPushButton>("ItemBottom")->text(), pick("Bottom", "終端"));

    // One answer for each box, in the order they come: the undo notice, the refused file, the
    // question before removing.
    f.Desktop.MessageAnswers = {IDOK, IDOK, IDNO};
    // Nothing to undo: no run has been journalled in the fixture's folder.
    f.Run(QStringLiteral("MmiRunUndo"));
    // A file that is no list: the refusal names the file in the same language.
    const QString bad = f.Path(QStringLiteral("bad.lst"));
    // One line, where a list file has six before its entries.
    WriteBytes(bad, "not a list\n");
    f.W->OpenList(bad);
    // One of two rows: the count takes its singular.
    f.Files({{QStringLiteral("a.mp3"), "a"}, {QStringLiteral("b.mp3"), "b"}});
    f.Select({1});
    f.Run(QStringLiteral("MmiEditDel"));

    QCOMPARE(f.Desktop.Messages.size(), 3);
    QCOMPARE(f.Desktop.Messages[0].Caption, pick("Undo Last Copy", "直前のコピーを取り消す"));
    QCOMPARE(f.Desktop.Messages[0].Text, pick("There is no copy to undo.", "取り消せるコピーはありません。"));
    QCOMPARE(f.Desktop.Messages[1].Caption, pick("Could Not Open", "ファイル読み込みエラー"));
    QVERIFY2(f.Desktop.Messages[1].Text.endsWith(pick("\n\nFile: ", "\n\nファイル: ") + bad),
             qPrintable(f.Desktop.Messages[1].Text));
    QCOMPARE(f.Desktop.Messages[2].Text, pick("Remove the 1 selected file from the list?",
                                              "選択された 1個のファイルをリストから削除します。\nよろしいですか？"));
    // The third answer was No, so both rows are still there.
    QCOMPARE(f.Doc().DataList.size(), std::size_t(2));
}

void TstLanguage::englishMenusHaveOneItemPerLetter()
{
    // The Japanese menus share some letters, as they always have; the English ones must not, nor
    // may the window's buttons take a letter of the menu bar's.
    UseLocale({QStringLiteral("LANG=en_US.UTF-8")});
    WindowFixture f;
    auto captions = [](const QList<QAction*>& actions) {
        QStringList texts;
        for (const QAction* a : actions)
            texts.append(a->text());
        return texts;
    };
    // Menu titles and the panel's buttons go into one list because Alt with a letter reaches both
    // while the window is active.
    QStringList window = captions(f.W->menuBar()->actions());
    for (const QPushButton* b : f.P().Find<QWidget>("CtrlPanel")->findChildren<QPushButton*>())
        window.append(b->text());
    QList<QPair<QString, QStringList>> menus{{QStringLiteral("menu bar and buttons"), window}};
    // The search goes down into submenus, so recent files and sort are checked too, each menu by
    // itself: two menus may share a letter.
    for (const QMenu* menu : f.W->menuBar()->findChildren<QMenu*>())
        menus.append({menu->objectName(), captions(menu->actions())});
    QVERIFY(menus.size() >= 7);  // the bar, four menus, recent files and sort
    for (const auto& [name, texts] : menus) {
        // The set drops repeats: &File, &Edit, &Run and &Help give f, e, r, h, four in the list
        // and four in the set. A second f would make five against four and fail.
        const QList<QChar> letters = Accelerators(texts);
        QVERIFY2(QSet<QChar>(letters.begin(), letters.end()).size() == letters.size(),
                 qPrintable(name + QStringLiteral(": ") + QString(letters.data(), letters.size())));
    }
}

// An empty out or err means that the stream must stay empty. Help goes to standard output with
// exit code 0, a bad option to standard error with 2.
void TstLanguage::usageFollowsTheLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // how standard output starts
    QTest::addColumn<QString>("err");  // how standard error starts
    const QStringList help{QStringLiteral("--help")};
    const QStringList bad{QStringLiteral("--bogus")};
    QTest::newRow("--help, en_US") << QStringLiteral("en_US.UTF-8") << help << 0
                                   << QStringLiteral("Usage: sortena [FILE.lst]\nOpens the Sortena window.") << QString();
    QTest::newRow("--help, C") << QStringLiteral("C") << help << 0
                               << QStringLiteral("使い方: sortena [FILE.lst]\nソルテナのウィンドウを開きます。") << QString();
    QTest::newRow("unknown option, en_US")
        << QStringLiteral("en_US.UTF-8") << bad << 2 << QString()
        << QStringLiteral("sortena: invalid arguments: unknown option: --bogus\nSee sortena --help");
    QTest::newRow("unknown option, C") << QStringLiteral("C") << bad << 2 << QString()
                                       << QStringLiteral("sortena: 引数が正しくありません: 使えないオプションです: --bogus\n");
}

void TstLanguage::usageFollowsTheLocale()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of this process's environment is passed on; the variables that could outrank LANG
    // are taken out, so the row's locale alone decides.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    QProcess sortena;
    sortena.setProcessEnvironment(env);
    sortena.start(QStringLiteral(SORTENA_EXE), arguments);
    // A program that opened its window instead of ending would fail here after 30 seconds.
    QVERIFY(sortena.waitForFinished(30000));
    // The exit code means something only after a normal end, so a crash is ruled out first.
    QCOMPARE(sortena.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sortena.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(sortena.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(sortena.readAllStandardError());
    // Every text starts with the empty string, so the second half is needed: with out empty, any
    // output at all fails the row.
    QVERIFY2(stdOut.startsWith(out) && stdOut.isEmpty() == out.isEmpty(), qPrintable(stdOut));
    QVERIFY2(stdErr.startsWith(err) && stdErr.isEmpty() == err.isEmpty(), qPrintable(stdErr));
}

// main is written out so that SetUpApplication runs on the application before the first test. The
// result of qExec, not 0 when a test failed, becomes the exit code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstLanguage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_language.moc"
