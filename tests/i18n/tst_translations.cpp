// The translations: every .ts file is finished, with each placeholder of its source; the English
// face of sortena-copy comes from them, and the Japanese one stays for every other locale.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// %1 to %99, %L1 and %n, each counted once.
QSet<QString> Placeholders(const QString& text)
{
    // The match is greedy over one or two digits, so "%12" is the one placeholder %12 and not %1
    // followed by a 2. "%L1" and "%1" are different strings and so count as different
    // placeholders.
    static const QRegularExpression marker(QStringLiteral("%(?:L?[1-9][0-9]?|n)"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& m : marker.globalMatch(text))
        found.insert(m.captured());
    return found;
}

// One line for each message that would not show its translation: unfinished, empty (any of its
// plural forms), or with placeholders other than its source's. An unreadable file is one line too.
QStringList Problems(const QByteArray& ts)
{
    QStringList problems;
    QXmlStreamReader xml(ts);
    QString context;
    QString source;
    bool numerus = false;
    // The loop ends at the end of the document or at the first parse error. Several branches read
    // on to the end of their own element, so the next readNext() starts behind it.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        // These elements are entered rather than skipped. The last branch calls
        // skipCurrentElement(), which for TS would swallow the whole document and for context
        // every message in it.
        if (name == QLatin1String("context") || name == QLatin1String("TS") || name == QLatin1String("location")) {
            continue;
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // The plural flag stands on the message element but is needed at its translation, so
            // it is kept until then. Clearing the source keeps a message without one from being
            // reported under the text before it.
            numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            source.clear();
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // Copied into a QString because it is compared again after the reader has moved past
            // this element.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // Texts no longer in the sources are not compiled; lupdate drops them.
            if (type == QLatin1String("vanished") || type == QLatin1String("obsolete")) {
                xml.skipCurrentElement();
                continue;
            }
            // A plain message gives one form and a plural one a form for each numerusform. A
            // plural message without a numerusform leaves the list empty, which is reported as an
            // empty translation.
            QStringList forms;
            if (numerus) {
                // readNextStartElement() returns false at the end tag of the translation, so the
                // loop takes its direct children and stops there.
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("numerusform"))
                        forms.append(xml.readElementText());
                    else
                        xml.skipCurrentElement();
                }
            } else {
                // By default readElementText() raises an error at a child element, which would end
                // the reading of the file. Here the text of the child is joined in instead.
                forms.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            }
            const QString where = context + QStringLiteral(": ") + source;
            // The first matching test decides, so a message gets at most one line: one that is
            // both unfinished and empty is reported as unfinished. Placeholders are compared form
            // by form, so "one item" for "%n 個" fails even when the next form has its %n.
            if (type == QLatin1String("unfinished"))
                problems.append(where + QStringLiteral(" (unfinished)"));
            else if (forms.isEmpty() || std::any_of(forms.cbegin(), forms.cend(), [](const QString& f) { return f.isEmpty(); }))
                problems.append(where + QStringLiteral(" (empty)"));
            else if (std::any_of(forms.cbegin(), forms.cend(),
                                 [&](const QString& f) { return Placeholders(f) != Placeholders(source); }))
                problems.append(where + QStringLiteral(" (placeholders differ)"));
        } else {
            xml.skipCurrentElement();
        }
    }
    // A parse error ends the loop just as the end of the document does, so it has to be asked for
    // here. The problems found before it stay in the list, and this line comes after them.
    if (xml.hasError())
        problems.append(QStringLiteral("not readable: ") + xml.errorString());
    return problems;
}

// The texts a .ts file holds, as "context: source", a plural one marked; vanished ones left out.
QSet<QString> Texts(const QByteArray& ts)
{
    QSet<QString> texts;
    QXmlStreamReader xml(ts);
    QString context;
    QString source;
    bool numerus = false;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // The plural flag becomes part of the key, so a text that turns from plain to plural
            // counts as a new one: "C: %n 個" and "C: %n 個 (plural)" are two entries.
            numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // Unfinished texts are kept, since they are in the file even if nobody has translated
            // them yet. Problems is what reports those.
            const auto type = xml.attributes().value(QLatin1String("type"));
            if (type != QLatin1String("vanished") && type != QLatin1String("obsolete"))
                texts.insert(context + QStringLiteral(": ") + source + (numerus ? QStringLiteral(" (plural)") : QString()));
            // What the translation says does not matter here, so its content, plural forms
            // included, is passed over.
            xml.skipCurrentElement();
        }
    }
    return texts;
}

// Wraps message elements in a complete file with a single context named C, which is why the
// expected lines of the test rows begin with "C: ".
QByteArray Ts(const QByteArray& messages)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
           "<TS version=\"2.1\" language=\"en\" sourcelanguage=\"ja_JP\">\n<context>\n<name>C</name>\n" +
           messages + "</context>\n</TS>\n";
}

// sortena-copy run in dir with the locale variables given ("LANG=C") and no others.
struct CliRun {
    // Stays -1 when the program did not finish in time or crashed. The tests expect 0, 1 or 2, so
    // such a run cannot pass for a normal one.
    int ExitCode = -1;
    QString Out;
    QString Err;
};

CliRun RunCli(const QStringList& variables, const QStringList& arguments, const QString& dir)
{
    // The rest of the environment is kept. The variables that choose the language are taken out
    // first, or the locale of the machine running the tests would decide the outcome.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    // Split at the first equals sign: "LANG=C" gives LANG and C, and a value with further equals
    // signs stays whole.
    for (const QString& v : variables)
        env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.setWorkingDirectory(dir);
    cli.start(QStringLiteral(SORTENA_COPY_EXE), arguments);
    CliRun run;
    // Also false when the program could not be started, so no separate check of start() is needed.
    // The caller then gets the exit code -1 and empty texts, and the QProcess destructor ends a
    // program that is still running.
    if (!cli.waitForFinished(30000))
        return run;
    run.ExitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    // Decoded as UTF-8 whatever the locale given, so the Japanese texts expected under LANG=C have
    // to arrive in UTF-8 as well.
    run.Out = QString::fromUtf8(cli.readAllStandardOutput());
    run.Err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// Kana, kanji and the Japanese punctuation and full-width forms.
bool HasJapanese(const QString& text)
{
    // Typographic quotes such as “ (U+201C) lie outside these ranges, so an English text may use
    // them.
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return text.contains(japanese);
}

// The values of one attribute in a page: id="…" or href="#…".
QStringList Attributes(const QString& page, const QString& pattern)
{
    // The pattern needs one capture group, whose text is the value returned. Values keep the order
    // of the page and their duplicates, and helpPagesHaveTheSameSections relies on both: on the
    // order for headings, on the duplicates to find an id used twice.
    QStringList values;
    const QRegularExpression attribute(pattern);
    for (const QRegularExpressionMatch& m : attribute.globalMatch(page))
        values.append(m.captured(1));
    return values;
}

QStringList TsFiles()
{
    // Sorted by name, since everySourceTextIsInItsFile compares this order with that of the
    // argument files.
    const QDir dir(QStringLiteral(SORTENA_TRANSLATIONS_DIR));
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row. The tests share no members, so they do not
// depend on their order.
class TstTranslations : public QObject {
    Q_OBJECT
private slots:
    void problemsAreFound_data();
    void problemsAreFound();
    void everyTranslationIsFinished();
    void everySourceTextIsInItsFile();
    void cliFace_data();
    void cliFace();
    void cliTexts_data();
    void cliTexts();
    void helpPagesHaveTheSameSections_data();
    void helpPagesHaveTheSameSections();
};

// Each row gives the message elements that go through Ts into Problems, and the exact lines
// expected back. An empty list means that nothing is wrong.
void TstTranslations::problemsAreFound_data()
{
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("finished") << QByteArray("<message><source>閉じる</source><translation>Close</translation></message>\n")
                              << QStringList{};
    QTest::newRow("unfinished")
        << QByteArray("<message><source>閉じる</source><translation type=\"unfinished\">Close</translation></message>\n")
        << QStringList{QStringLiteral("C: 閉じる (unfinished)")};
    QTest::newRow("empty") << QByteArray("<message><source>閉じる</source><translation></translation></message>\n")
                           << QStringList{QStringLiteral("C: 閉じる (empty)")};
    QTest::newRow("placeholder lost")
        << QByteArray("<message><source>%1 を開けません: %2</source><translation>Cannot open %1</translation></message>\n")
        << QStringList{QStringLiteral("C: %1 を開けません: %2 (placeholders differ)")};
    // Placeholders are compared as sets, so a translation may put them in another order.
    QTest::newRow("placeholders reordered")
        << QByteArray("<message><source>%1 を %2 に</source><translation>%2 gets %1</translation></message>\n")
        << QStringList{};
    // One empty form is enough to report the message, though the other form is filled in.
    QTest::newRow("plural form empty")
        << QByteArray("<message numerus=\"yes\"><source>%n 個</source><translation>"
                      "<numerusform>%n item</numerusform><numerusform></numerusform></translation></message>\n")
        << QStringList{QStringLiteral("C: %n 個 (empty)")};
    QTest::newRow("plural form without count")
        << QByteArray("<message numerus=\"yes\"><source>%n 個</source><translation>"
                      "<numerusform>one item</numerusform><numerusform>%n items</numerusform></translation></message>\n")
        << QStringList{QStringLiteral("C: %n 個 (placeholders differ)")};
    // The translation is empty on purpose: without the early skip of vanished texts it would be
    // reported as empty.
    QTest::newRow("vanished text ignored")
        << QByteArray("<message><source>古い</source><translation type=\"vanished\"></translation></message>\n")
        << QStringList{};
    // Reading goes on after a problem, and the lines come in document order. The first message is
    // unfinished as well as empty but gives one line, and the second is fine and gives none.
    QTest::newRow("every problem named")
        << QByteArray("<message><source>一</source><translation type=\"unfinished\"></translation></message>\n"
                      "<message><source>二</source><translation>Two</translation></message>\n"
                      "<message><source>三</source><translation></translation></message>\n")
        << QStringList{QStringLiteral("C: 一 (unfinished)"), QStringLiteral("C: 三 (empty)")};
}

void TstTranslations::problemsAreFound()
{
    QFETCH(QByteArray, messages);
    QFETCH(QStringList, expected);
    QCOMPARE(Problems(Ts(messages)), expected);
}

void TstTranslations::everyTranslationIsFinished()
{
    const QStringList files = TsFiles();
    // Without this check, and the one on the message count below, a wrong folder or files without
    // messages would pass, because there would be nothing to find fault with.
    QVERIFY2(!files.isEmpty(), SORTENA_TRANSLATIONS_DIR " holds no .ts file");
    QStringList problems;
    int messages = 0;
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray ts = file.readAll();
        messages += ts.count("<message");
        // A plain text search, so the two attributes have to stand next to each other in this
        // order, as they do in the header that Ts writes.
        QVERIFY2(ts.contains("language=\"en\" sourcelanguage=\"ja_JP\""), qPrintable(path + QStringLiteral(": not ja_JP to en")));
        // Problems are gathered over all files and checked at the end, so that one run names them
        // all, each with its file.
        for (const QString& problem : Problems(ts))
            problems.append(QFileInfo(path).fileName() + QStringLiteral(": ") + problem);
    }
    QVERIFY2(messages > 0, "the .ts files hold no text");
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("\n") + problems.join(QLatin1Char('\n'))));
}

// lupdate run over each part's sources, as the update_translations target runs it, but into a copy
// of the part's .ts file: whatever it adds is a text the committed file lacks, which would show
// in Japanese under an English locale.
void TstTranslations::everySourceTextIsInItsFile()
{
    // Each part has one .args file here and one .ts file of the same base name, which is what
    // pairs them.
    const QDir argsDir(QStringLiteral(SORTENA_LUPDATE_ARGS_DIR));
    QStringList parts = argsDir.entryList({QStringLiteral("*.args")}, QDir::Files, QDir::Name);
    QStringList tsNames;
    for (const QString& path : TsFiles())
        tsNames.append(QFileInfo(path).completeBaseName());
    for (QString& part : parts)
        part.chop(5);  // ".args"
    // Both lists are sorted by name, so they are equal only if every part has its .ts file and
    // every .ts file its part. The loop below can then build both paths from the part name alone.
    QCOMPARE(parts, tsNames);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QStringList missing;
    for (const QString& part : parts) {
        QFile committed(QStringLiteral(SORTENA_TRANSLATIONS_DIR "/") + part + QStringLiteral(".ts"));
        QVERIFY2(committed.open(QIODevice::ReadOnly), qPrintable(committed.fileName()));
        const QByteArray before = committed.readAll();
        const QString copy = work.filePath(part + QStringLiteral(".ts"));
        QFile out(copy);
        // A short write counts as a failure too, since lupdate would then start from a cut-off
        // file and add texts that the committed one has.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(before) == before.size());
        // Closing writes out what QFile still buffers. lupdate opens the copy by its path and has
        // to find it complete.
        out.close();

        QFile argsFile(argsDir.filePath(part + QStringLiteral(".args")));
        QVERIFY2(argsFile.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(argsFile.fileName()));
        // One argument to a line, so a path with spaces stays one argument. Empty lines are
        // dropped, as each would otherwise be passed on as an empty argument.
        QStringList arguments = QString::fromUtf8(argsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        arguments << QStringLiteral("-silent") << QStringLiteral("-ts") << copy;
        QProcess lupdate;
        lupdate.start(QStringLiteral(SORTENA_LUPDATE), arguments);
        // Up to two minutes for each part. The exit status is looked at only after this has been
        // checked, as it means nothing while the process still runs.
        const bool finished = lupdate.waitForFinished(120000);
        QVERIFY2(finished, qPrintable(part + QStringLiteral(": lupdate did not finish")));
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 qPrintable(part + QStringLiteral(": lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAllStandardError())));
        QFile updated(copy);
        QVERIFY(updated.open(QIODevice::ReadOnly));
        // Taken from the bytes read before lupdate ran. Both sides go through Texts, so changes
        // that lupdate makes to line numbers or layout do not count as differences.
        const QSet<QString> known = Texts(before);
        QVERIFY2(!known.isEmpty(), qPrintable(part + QStringLiteral(" holds no text")));
        // Only additions are looked for. A text that has left the sources is marked vanished or
        // dropped by lupdate, and Texts leaves it out without a complaint here.
        for (const QString& text : Texts(updated.readAll()))
            if (!known.contains(text))
                missing.append(part + QStringLiteral(".ts: ") + text);
    }
    // A QSet has no fixed order, so sorting keeps the failure message the same from run to run.
    missing.sort();
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("texts in the sources but not in their .ts file (run the update_translations "
                                       "target and translate them):\n") + missing.join(QLatin1Char('\n'))));
}

// Each row sets the locale variables for one run and names the reason text that must appear. The C
// locale expects the Japanese text, not English.
void TstTranslations::cliFace_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("reason");
    const QString english = QStringLiteral("No such file or folder");
    const QString japanese = QStringLiteral("ファイルまたはフォルダがありません");
    QTest::newRow("LANG=en_US.UTF-8") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << english;
    QTest::newRow("LANG=C") << QStringList{QStringLiteral("LANG=C")} << japanese;
    QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{QStringLiteral("LANG=ja_JP.UTF-8")} << japanese;
    // LC_ALL takes precedence over LANG, so the English LANG must have no effect here.
    QTest::newRow("LC_ALL=C over LANG=en")
        << QStringList{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_ALL=C.UTF-8")} << japanese;
    // LANGUAGE lists preferred languages and is expected to win over a LANG that names neither
    // English nor Japanese.
    QTest::newRow("LANGUAGE=en with LANG=de")
        << QStringList{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LANGUAGE=en")} << english;
}

// A list file that is not there: the reason comes from the core's texts.
void TstTranslations::cliFace()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder is new and empty, so the list file named here cannot exist.
    const CliRun run = RunCli(variables, {dir.filePath(QStringLiteral("missing.lst"))}, dir.path());
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains(reason), qPrintable(run.Err));
}

void TstTranslations::cliTexts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected");  // each found in standard output for --help, else in standard error
    const QString en = QStringLiteral("en_US.UTF-8");
    const QString c = QStringLiteral("C");
    const QStringList help{QStringLiteral("--help")};
    // 20 is the first number above the permitted 0 to 19, so the row also pins the upper limit.
    const QStringList digits{QStringLiteral("--make-list"), QStringLiteral("new.lst"), QStringLiteral("--digits"),
                             QStringLiteral("20"), QStringLiteral("a.txt")};
    // --out comes last, so nothing is left that could be its value.
    const QStringList noValue{QStringLiteral("run.lst"), QStringLiteral("--out")};
    const QStringList missingFile{QStringLiteral("--make-list"), QStringLiteral("new.lst"), QStringLiteral("gone.mp3")};
    const QStringList dryRun{QStringLiteral("--dry-run"), QStringLiteral("run.lst")};
    // The leading line breaks tie a text to the start of its line, and the run of spaces pins the
    // column in which the descriptions begin.
    QTest::newRow("help, English") << en << help << 0
                                   << QStringList{QStringLiteral("Usage: sortena-copy [Options] [LIST...]"),
                                                  QStringLiteral("\n  --sort ORDER                Sort the list (--make-list)"),
                                                  QStringLiteral("\nExit status:\n  0  Every entry was copied")};
    QTest::newRow("help, C") << c << help << 0
                             << QStringList{QStringLiteral("使い方: sortena-copy [オプション] [LIST...]"),
                                            QStringLiteral("\n  --sort ORDER                リストの並べ替え"),
                                            QStringLiteral("\n終了コード:\n  0  すべての項目をコピーしました")};
    QTest::newRow("our usage error, English")
        << en << digits << 2
        << QStringList{QStringLiteral("sortena-copy: invalid arguments: --digits: give a number from 0 to 19\n"
                                      "See sortena-copy --help for the usage.\n")};
    QTest::newRow("our usage error, C")
        << c << digits << 2
        << QStringList{QStringLiteral("sortena-copy: 引数が正しくありません: --digits: 0 から 19 までの数を指定してください\n"
                                      "使い方は sortena-copy --help で確かめてください。\n")};
    QTest::newRow("the parser's error, English")
        << en << noValue << 2 << QStringList{QStringLiteral("sortena-copy: invalid arguments: --out needs a value\n")};
    QTest::newRow("the parser's error, C")
        << c << noValue << 2 << QStringList{QStringLiteral("sortena-copy: 引数が正しくありません: --out に値を付けてください\n")};
    QTest::newRow("a file for the list not found, English")
        << en << missingFile << 2
        << QStringList{QStringLiteral("The file “gone.mp3” was not found. No list was made.")};
    // A count in the form for it.
    const QStringList makeOne{QStringLiteral("--make-list"), QStringLiteral("new.lst"), QStringLiteral("a.txt")};
    // Both files are created empty by cliTexts before the run. One entry and two entries need
    // different plural forms in English, while the Japanese row shows the count in its one form.
    const QStringList makeTwo = makeOne + QStringList{QStringLiteral("b.txt")};
    QTest::newRow("one entry, English") << en << makeOne << 0
                                        << QStringList{QStringLiteral("Wrote the list file “new.lst” with 1 entry.\n")};
    QTest::newRow("two entries, English") << en << makeTwo << 0
                                          << QStringList{QStringLiteral("Wrote the list file “new.lst” with 2 entries.\n")};
    QTest::newRow("two entries, C") << c << makeTwo << 0
                                    << QStringList{QStringLiteral("リストファイル「new.lst」に 2 件を書き込みました。\n")};
    // The summary is put together from sentences; English spaces them.
    QTest::newRow("dry-run summary, English")
        << en << dryRun << 1
        << QStringList{QStringLiteral("0 of 1 file would be copied ("),
                       QStringLiteral("). 1 file would not be copied. (--dry-run: nothing was copied)\n")};
    // The expected text is given in two pieces, as in the English row, because what stands between
    // the parentheses is left open. The single entry names a file that is not there, hence 0 of 1
    // and exit code 1.
    QTest::newRow("dry-run summary, C")
        << c << dryRun << 1
        << QStringList{QStringLiteral("1 件中 0 件がコピーされます ("),
                       QStringLiteral(")。1 件はコピーされません。(--dry-run: 何もコピーしていません)\n")};
}

// What a person reads from sortena-copy in each face; the English --help holds no Japanese at all.
void TstTranslations::cliTexts()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A list of one entry whose file is not there, into a folder that is.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    // Written for every row, though only some name it. gone.mp3 is never created, so the list can
    // be read while its entry cannot be copied.
    QFile list(dir.filePath(QStringLiteral("run.lst")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write((dir.filePath(QStringLiteral("out")) + QStringLiteral("\r\n\r\n_\r\n3\r\n1\r\n1\r\nAA,gone.mp3,") +
                dir.path() + QStringLiteral("/\r\n"))
                   .toUtf8());
    // Closed before the run so that the buffered text is on disk when the program reads the list.
    list.close();
    for (const char* name : {"a.txt", "b.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing is enough to create the empty file, and the destructor closes it.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const CliRun run = RunCli({QStringLiteral("LANG=") + lang}, arguments, dir.path());
    QCOMPARE(run.ExitCode, exitCode);
    const bool help = arguments == QStringList{QStringLiteral("--help")};
    // Both choices are members of run, so the reference stays valid to the end of the test and
    // nothing is copied.
    const QString& shown = help ? run.Out : run.Err;
    for (const QString& text : expected)
        QVERIFY2(shown.contains(text), qPrintable(QStringLiteral("no \"") + text + QStringLiteral("\" in:\n") + shown));
    if (help && lang != QLatin1String("C"))
        QVERIFY2(!HasJapanese(run.Out), qPrintable(run.Out));
}

void TstTranslations::helpPagesHaveTheSameSections_data()
{
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QString>("english");
    QTest::newRow("help") << QStringLiteral("help.htm") << QStringLiteral("help.en.htm");
    QTest::newRow("Readme") << QStringLiteral("Readme.htm") << QStringLiteral("Readme.en.htm");
}

// A section added to one face's page is in the other's too: the same headings, level by level, and
// the same ids, so that the window's links into the help reach it in either language. Every link
// within a page has its target.
void TstTranslations::helpPagesHaveTheSameSections()
{
    QFETCH(QString, japanese);
    QFETCH(QString, english);
    // The pages are found relative to the translations folder, in its sibling named resources.
    const QDir resources(QStringLiteral(SORTENA_TRANSLATIONS_DIR "/../resources"));
    QMap<QString, QStringList> ids;
    QMap<QString, QStringList> headings;
    for (const QString& name : {japanese, english}) {
        QFile file(resources.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString page = QString::fromUtf8(file.readAll());
        QStringList found = Attributes(page, QStringLiteral("\\bid=\"([^\"]+)\""));
        // Sorted because the ids are compared as a set, wherever they stand in the page.
        // removeDuplicates() returns how many it took out, so anything but 0 means an id that is
        // used twice.
        found.sort();
        QCOMPARE(found.removeDuplicates(), 0);
        for (const QString& target : Attributes(page, QStringLiteral("\\bhref=\"#([^\"]+)\"")))
            QVERIFY2(found.contains(target), qPrintable(name + QStringLiteral(": no id for the link #") + target));
        ids.insert(name, found);
        // Captures the level alone, so "<h2>" and "<h2 id=…" both give h2. The titles differ by
        // language and are not compared, but the levels stay in page order.
        headings.insert(name, Attributes(page, QStringLiteral("<(h[1-6])[\\s>]")));
        // Two empty lists would be equal, so each page has to show more than one heading before
        // the comparison below means anything.
        QVERIFY2(headings.value(name).size() > 1, qPrintable(name + QStringLiteral(" has no sections")));
    }
    QCOMPARE(ids.value(english), ids.value(japanese));
    QCOMPARE(headings.value(english), headings.value(japanese));
}

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a .cpp file, which is why its .moc file is included after it.
QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
