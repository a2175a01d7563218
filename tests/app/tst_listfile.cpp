// List files on the real window: New, Open, Save, Save As, Exit, the save prompt and the close box.
#include "WindowFixture.h"
#include "app/AppSetup.h"
#include "core/ErrorText.h"
#include "core/ListFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sortena;

namespace {

// Both the scripted desktop's record and the real message box are held to these words, line break
// included.
const QString PromptText = QStringLiteral("データが編集されています。\n保存しますか？");
const QString PromptCaption = QStringLiteral("ファイル保存確認");

// The header of a new list with the given output directory.
ListHeader HeaderFor(std::string outDir)
{
    // Everything but the directory stays at the header's defaults, which are those of a new list.
    ListHeader h;
    h.OutDir = std::move(outDir);
    return h;
}

// The arguments are folder, name and code, while a line in the file has code, name and folder with
// commas between. The second entry has commas in both its folder and its name, so it comes back
// whole only if the separators can be told from the text. The first brings a space and Japanese
// characters.
std::vector<TData> Entries()
{
    return {TData("/home/u/写真/", "夏 01.jpg", "AA"), TData("/home/u/x,y/", "a,b.txt", "CF")};
}

// A window in a folder of its own, answered by a scripted desktop or by the real dialogs.
struct Fixture : WindowFixture {
    explicit Fixture(bool realDialogs = false) : WindowFixture({.RealDialogs = realDialogs}) {}
    // An edited list of the two entries, with a format of its own.
    void Edit()
    {
        // Each value differs from a new list's empty prefix, "_", 3 and 1, so a reset or an
        // unwanted change shows in any of them.
        Doc().Format = NamingFormat{.PreStr = "pre", .PstStr = "post", .KetaNum = 5, .InitNum = 7};
        Doc().EditFlag = true;
        Fill(Entries());
        // Fill() must leave the flag as it was, since the tests count on a list that is edited
        // from here on. A failure returns only from Edit(), and the calling test goes on but is
        // marked as failed.
        QVERIFY(Doc().EditFlag);
    }
    // The list file's state; nothing when it is missing or refused.
    std::optional<ListState> ReadList(const QString& path) const
    {
        if (!QFile::exists(path))
            return std::nullopt;
        // State is empty when the contents are refused, so a caller's check of the result covers a
        // missing file and a bad one alike.
        return ReadListFile(ReadBytes(path).toStdString()).State;
    }
};

// Answers the real modal dialogs one after another, as a user would, while a command waits for them.
class ModalAnswers : public QObject {
public:
    // Taken from the front, one for each new modal window, in the order in which the command
    // brings them up. Each step has to get its window closed, or the command keeps waiting.
    std::deque<std::function<void(QWidget*)>> Steps;
    // Counted after a step has returned. Tests compare it with the number of steps they queued, to
    // see that each dialog really came up.
    int Done = 0;

    ModalAnswers()
    {
        // Ticks arrive in the event loop of the dialog that the command is waiting for, so the
        // object must be made, and its steps queued, before the command runs.
        connect(&Timer, &QTimer::timeout, this, [this] {
            QWidget* m = QApplication::activeModalWidget();
            // A window may stay active for some ticks after its step, for instance while a queued
            // accept() is pending. Comparing with Last keeps it from using up the next window's
            // step.
            if (!m || m == Last || Steps.empty())
                return;
            Last = m;
            // Taken out of the queue before it is called: if the step lets events run, a tick in
            // between finds the next step in front, and the running function is not destroyed
            // under itself.
            auto step = std::move(Steps.front());
            Steps.pop_front();
            step(m);
            ++Done;
        });
        Timer.start(20);
    }

private:
    QTimer Timer;
    // A QPointer turns null when its widget is destroyed, so a new dialog that happens to get the
    // same address is not mistaken for the one already answered.
    QPointer<QWidget> Last;
};

}  // namespace

// The tests mostly queue answers on the scripted desktop, run a menu command and then look at the
// document, the disk and the record of dialogs and messages. The two whose names begin with real
// drive Qt's own dialogs through ModalAnswers instead.
class TstListFile : public QObject {
    Q_OBJECT
private slots:
    void dialogComponents();
    void dialogsRememberTheirLastName();
    void savePrompt_data();
    void savePrompt();
    void newResetsTheFormatOnly();
    void openReadsTheFile();
    void openOfATypedNameStartsAnEmptyList();
    void openRefusal_data();
    void openRefusal();
    void openCp932File();
    void listGivenFromOutside();
    void recentFiles();
    void saveWritesTheFile();
    void saveWithoutNameAsksForOne();
    void saveAsReplacesAnExistingFile();
    void failedSaveKeepsThePreviousFile();
    void closeBoxAsksTheSavePrompt();
    void realPromptAndSaveDialog();
    void realOpenDialog();
};

void TstListFile::dialogComponents()
{
    Fixture f;
    const FileDialog& open = f.P().FileOpenDlg();
    QCOMPARE(open.ObjectName, QStringLiteral("FileOpenDlg"));
    QCOMPARE(open.Title, QStringLiteral("ファイルを開く"));
    QCOMPARE(open.Filters, (QStringList{QStringLiteral("リストファイル (*.lst)"), QStringLiteral("テキストファイル (*.txt)"),
                                        QStringLiteral("すべてのファイル (*)")}));
    // Counted from 1, so this is the *.lst filter. The save dialog lists that filter second and
    // therefore has 2.
    QCOMPARE(open.FilterIndex, 1);
    QVERIFY(!open.Save);
    QVERIFY(!open.MultiSelect);

    const FileDialog& save = f.P().SaveDialog();
    QCOMPARE(save.ObjectName, QStringLiteral("SaveDialog"));
    QCOMPARE(save.Title, QStringLiteral("名前を付けてファイルを保存"));
    QCOMPARE(save.Filters, (QStringList{QStringLiteral("すべてのファイル (*)"), QStringLiteral("リストファイル (*.lst)")}));
    QCOMPARE(save.FilterIndex, 2);
    QVERIFY(save.Save);
    QCOMPARE(save.DefaultExt, QStringLiteral("lst"));
    QCOMPARE(save.FileName, QStringLiteral("ファイル名.lst"));
}

void TstListFile::dialogsRememberTheirLastName()
{
    Fixture f;
    const QString saved = f.Path(QStringLiteral("saved.lst"));
    const QString opened = f.Path(QStringLiteral("opened.lst"));
    // This has to be a real list file. Opening a name that does not exist leaves the list marked
    // as edited, and the second Open would then bring up the save prompt, for which no answer is
    // queued.
    WriteBytes(opened, WriteListFile(ListState{}));

    // Used in the order of the four commands below. A chosen file is a list with one name, and
    // nullopt stands for a cancelled dialog.
    f.Desktop.FileAnswers = {QStringList{saved}, QStringList{opened}, std::nullopt, std::nullopt};
    f.Run("MmiFileSaveAs");
    f.Run("MmiFileOpen");
    f.Run("MmiFileSaveAs");  // cancelled
    f.Run("MmiFileOpen");    // cancelled
    QCOMPARE(f.Desktop.Dialogs.size(), 4);
    QCOMPARE(f.Desktop.Dialogs[0].FileName, QStringLiteral("ファイル名.lst"));
    QCOMPARE(f.Desktop.Dialogs[2].Title, QStringLiteral("名前を付けてファイルを保存"));
    QCOMPARE(f.Desktop.Dialogs[2].FileName, saved);  // not the name opened since
    QCOMPARE(f.Desktop.Dialogs[3].Title, QStringLiteral("ファイルを開く"));
    QCOMPARE(f.Desktop.Dialogs[3].FileName, opened);
}

// The save prompt before New, Open and Exit, and the state each answer leaves.
void TstListFile::savePrompt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("target");        // 0: no file name yet, 1: a file, 2: a file in a missing folder
    QTest::addColumn<int>("answer");        // to the save prompt
    QTest::addColumn<int>("saveAs");        // 0: no save dialog, 1: cancelled, 2: a name chosen
    QTest::addColumn<bool>("goesOn");       // the command is carried out
    QTest::addColumn<bool>("written");      // the list went to disk

    // Seven rows for each of three commands, 21 in all, with names such as "Exit: No discards".
    for (const char* name : {"New", "Open", "Exit"}) {
        const QString command = QString::fromLatin1(name);
        // Returns the row by reference, so that the values can be streamed into it straight after
        // the call.
        auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", name, what); };
        row("not edited asks nothing") << command << false << 1 << 0 << 0 << true << false;
        row("Cancel keeps everything") << command << true << 1 << int(IDCANCEL) << 0 << false << false;
        row("No discards") << command << true << 1 << int(IDNO) << 0 << true << false;
        row("Yes saves to the file") << command << true << 1 << int(IDYES) << 0 << true << true;
        row("Yes without a name, dialog cancelled, keeps everything")
            << command << true << 0 << int(IDYES) << 1 << false << false;
        row("Yes without a name, name chosen, saves") << command << true << 0 << int(IDYES) << 2 << true << true;
        row("Yes, failed save keeps everything") << command << true << 2 << int(IDYES) << 0 << false << false;
    }
}

void TstListFile::savePrompt()
{
    QFETCH(QString, command);
    QFETCH(bool, edited);
    QFETCH(int, target);
    QFETCH(int, answer);
    QFETCH(int, saveAs);
    QFETCH(bool, goesOn);
    QFETCH(bool, written);

    Fixture f;
    const QString current = f.Path(QStringLiteral("current.lst"));
    const QString chosen = f.Path(QStringLiteral("chosen.lst"));
    const QString other = f.Path(QStringLiteral("other.lst"));
    const QByteArray old = "old contents\r\n";
    // The old file is there in each row, even where the list has no name or another one, so that
    // the last check can tell that nothing wrote to it. Its single line is no valid list.
    WriteBytes(current, old);
    const std::vector<TData> otherEntries = {TData("/elsewhere/", "z.mp3", "EE")};
    WriteBytes(other, WriteListFile(ListState{HeaderFor("/o/"), EntryList(otherEntries)}));

    f.Edit();
    if (target == 1)
        f.Doc().ListFileName = current.toStdString();
    else if (target == 2)
        f.Doc().ListFileName = f.Path(QStringLiteral("missing/current.lst")).toStdString();
    const std::string nameBefore = f.Doc().ListFileName;
    // Set after Edit(), which leaves the flag on, so the rows with nothing to ask about start with
    // the same entries and format as the others.
    f.Doc().EditFlag = edited;

    // Only the answers this row should use are queued, in the order of the questions. With an
    // edited list and a failing save, the queue holds the prompt's answer first and then the OK
    // for the error message.
    if (edited)
        f.Desktop.MessageAnswers.push_back(answer);
    if (saveAs == 1)
        f.Desktop.FileAnswers.push_back(std::nullopt);
    if (saveAs == 2)
        f.Desktop.FileAnswers.push_back(QStringList{chosen});
    if (target == 2 && answer == IDYES)
        f.Desktop.MessageAnswers.push_back(IDOK);  // the message that the save failed
    // Pushed last because Open shows its own dialog only after the save dialog. For a list without
    // a name that is saved first, the queue is chosen, then other.
    if (command == QLatin1String("Open") && goesOn)
        f.Desktop.FileAnswers.push_back(QStringList{other});

    f.W->show();
    f.Run(command == QLatin1String("New") ? "MmiFileNew" : command == QLatin1String("Open") ? "MmiFileOpen" : "MmiFileExit");

    // An answer left over means that a question was skipped, which the state of the list alone
    // might not show.
    QVERIFY2(f.Desktop.MessageAnswers.empty(), "a question was not asked");
    QVERIFY2(f.Desktop.FileAnswers.empty(), "a file dialog was not shown");
    // An unedited list gives 0, an edited one 1 for the prompt, and Yes with a missing folder
    // gives 1 + 1 = 2, the second being the error.
    const qsizetype expectedMessages = (edited ? 1 : 0) + (target == 2 && answer == IDYES ? 1 : 0);
    QCOMPARE(f.Desktop.Messages.size(), expectedMessages);
    if (edited) {
        QCOMPARE(f.Desktop.Messages[0].Text, PromptText);
        QCOMPARE(f.Desktop.Messages[0].Caption, PromptCaption);
        QCOMPARE(f.Desktop.Messages[0].Flags, unsigned(MB_YESNOCANCEL));
    }
    if (expectedMessages == 2) {
        QVERIFY(f.Desktop.Messages[1].Text.contains(QStringLiteral("保存できませんでした")));
        QVERIFY(f.Desktop.Messages[1].Text.contains(QString::fromStdString(nameBefore)));
    }

    if (goesOn) {
        if (command == QLatin1String("New")) {
            QVERIFY(f.Doc().DataList.empty());
            // The name goes even in the rows where the list has just been saved under it, so a
            // later Save cannot write the new list over the old file.
            QVERIFY(f.Doc().ListFileName.empty());
            QCOMPARE(f.Doc().Format.PreStr, std::string());
            QVERIFY(!f.Doc().EditFlag);
        } else if (command == QLatin1String("Open")) {
            QCOMPARE(f.Doc().DataList, otherEntries);
            QCOMPARE(f.Doc().ListFileName, other.toStdString());
            QVERIFY(!f.Doc().EditFlag);
        } else {
            QVERIFY(!f.W->isVisible());
        }
    } else {
        QCOMPARE(f.Doc().DataList, Entries());
        QCOMPARE(f.Doc().Format.PreStr, std::string("pre"));
        QCOMPARE(f.Doc().ListFileName, nameBefore);
        // The flag stays on after a cancel or a failed save, so the next such command asks again.
        QVERIFY(f.Doc().EditFlag);
        QVERIFY(f.W->isVisible());
    }

    // The rows that write have target 0 or 1, so the second choice stands for the name picked in
    // the save dialog. Rows with target 2 do not use it.
    const QString savedTo = target == 1 ? current : chosen;
    if (written) {
        std::optional<ListState> s = f.ReadList(savedTo);
        QVERIFY(s);
        QCOMPARE(s->Entries, Entries());
        QCOMPARE(s->Header.Format.PreStr, std::string("pre"));
    } else {
        // Discarding, cancelling and failing must all leave the old file byte for byte as it was,
        // and create no file under the other name.
        QCOMPARE(ReadBytes(current), old);
        QVERIFY(!QFile::exists(chosen));
    }
}

void TstListFile::newResetsTheFormatOnly()
{
    Fixture f;
    f.Edit();
    f.Doc().FailIfExists = false;
    f.OutDir()->setText(QStringLiteral("/出力/"));
    f.Doc().ListFileName = f.Path(QStringLiteral("a.lst")).toStdString();
    // Set directly, so the count has to be kept in step with the list by hand. Index 1 exists
    // because Edit() put in two entries.
    f.Doc().SelList[1] = true;
    f.Doc().SelCount = 1;
    // Cleared after all the changes above, so that New goes ahead without the prompt.
    f.Doc().EditFlag = false;

    f.Run("MmiFileNew");
    QVERIFY(f.Doc().DataList.empty());
    QVERIFY(f.Doc().SelList.empty());
    QCOMPARE(f.Doc().SelCount, 0);
    QVERIFY(f.Doc().ListFileName.empty());
    QCOMPARE(f.Doc().Format.PreStr, std::string());
    QCOMPARE(f.Doc().Format.PstStr, std::string("_"));
    QCOMPARE(f.Doc().Format.KetaNum, 3);
    QCOMPARE(f.Doc().Format.InitNum, 1);
    QVERIFY(!f.Doc().EditFlag);
    // The output directory and this setting are not part of the naming format and outlast New.
    // Both were given values of their own above, so a reset would show.
    QVERIFY(!f.Doc().FailIfExists);
    QCOMPARE(f.OutDir()->text(), QStringLiteral("/出力/"));
    QVERIFY(!f.P().Find<QPushButton>("ItemUp")->isEnabled());
}

void TstListFile::openReadsTheFile()
{
    Fixture f;
    const QString path = f.Path(QStringLiteral("list.lst"));
    std::vector<TData> entries = Entries();
    entries.push_back(TData("C:\\pics\\", "photo01.jpg", "BB"));
    // Every header value differs from its default, so any that is not taken over from the file
    // shows. The entries include a Windows path, which must come through unchanged.
    WriteBytes(path, WriteListFile(ListState{ListHeader{"/出力/", NamingFormat{.PreStr = "前", .PstStr = "後", .KetaNum = 4, .InitNum = 100}, false}, EntryList(entries)}));
    // An entry that is selected beforehand shows whether old entries or an old selection survive
    // the opening.
    f.Fill({TData("/x/", "gone.txt", "AA")});
    f.Select({0});

    f.Desktop.FileAnswers = {QStringList{path}};
    f.Run("MmiFileOpen");  // the list was not edited: no question
    QCOMPARE(f.Doc().DataList, entries);
    // The selection has one place for each entry and must be sized anew: it goes from one place to
    // three, all of them off.
    QCOMPARE(f.Doc().SelList, std::vector<bool>(entries.size(), false));
    QCOMPARE(f.Doc().SelCount, 0);
    QCOMPARE(f.Doc().ListFileName, path.toStdString());
    QCOMPARE(f.OutDir()->text(), QStringLiteral("/出力/"));
    QCOMPARE(f.Doc().Format.PreStr, std::string("前"));
    QCOMPARE(f.Doc().Format.PstStr, std::string("後"));
    QCOMPARE(f.Doc().Format.KetaNum, 4);
    QCOMPARE(f.Doc().Format.InitNum, 100);
    QVERIFY(!f.Doc().FailIfExists);
    QVERIFY(!f.Doc().EditFlag);
    QVERIFY(f.P().Find<QPushButton>("ItemRunNumber")->isEnabled());

    // A resize and a changed selection do not count as edits: Exit then closes without a question.
    f.W->show();
    // The changes from here to DrawList() alter only how the list is shown, not what would be
    // saved.
    f.W->resize(f.W->width() + 40, f.W->height() + 30);
    f.Doc().SelList[0] = true;
    f.Doc().SelCount = 1;
    f.P().DrawList();
    f.Run("MmiFileExit");
    QVERIFY(f.Desktop.Messages.isEmpty());
    QVERIFY(!f.W->isVisible());
}

void TstListFile::openOfATypedNameStartsAnEmptyList()
{
    Fixture f;
    const QString path = f.Path(QStringLiteral("new.lst"));
    f.Fill(Entries());
    f.Doc().Format.PreStr = "pre";
    // No file has this name. Open takes it as the name for a list still to be written and does not
    // refuse it.
    f.Desktop.FileAnswers = {QStringList{path}};
    f.Run("MmiFileOpen");
    QVERIFY(f.Doc().DataList.empty());
    QCOMPARE(f.Doc().ListFileName, path.toStdString());
    // Unlike New, this way to an empty list keeps the naming format.
    QCOMPARE(f.Doc().Format.PreStr, std::string("pre"));
    // Nothing is on disk under the name yet, so the list counts as edited although it is empty.
    QVERIFY(f.Doc().EditFlag);
    QVERIFY(f.Desktop.Messages.isEmpty());

    // Save then writes the empty list under that name.
    f.Run("MmiFileSave");
    std::optional<ListState> s = f.ReadList(path);
    QVERIFY(s);
    QVERIFY(s->Entries.empty());
    QCOMPARE(s->Header.Format.PreStr, std::string("pre"));
    QVERIFY(!f.Doc().EditFlag);
}

void TstListFile::openRefusal_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: the chosen name is a folder
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("fewer than six lines") << QByteArray("D:\\out\\\r\npre\r\n") << QStringLiteral("2 行しかない");
    // The digit count is the fourth of the six header lines, and the message has to give both the
    // line and the refused value.
    QTest::newRow("digits out of range") << QByteArray("/o/\r\n\r\n_\r\n25\r\n1\r\n1\r\n")
                                         << QStringLiteral("4 行目の連番桁数「25」");
    // 9999999999 is larger than 4294967295, the most that 32 bits can hold, so it must be refused
    // rather than wrapped round to some other number.
    QTest::newRow("initial number past 32 bits") << QByteArray("/o/\r\n\r\n_\r\n3\r\n9999999999\r\n1\r\n")
                                                  << QStringLiteral("5 行目");
    QTest::newRow("neither UTF-8 nor CP932") << QByteArray("/o/\r\n\r\n_\r\n3\r\n1\r\n1\r\nAA,\x80.txt,/d/\r\n")
                                             << QStringLiteral("7 行目");
    QTest::newRow("a folder") << QByteArray() << QStringLiteral("通常のファイルではないため");
}

void TstListFile::openRefusal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, inMessage);
    Fixture f;
    const QString path = f.Path(QStringLiteral("bad.lst"));
    // A folder under the chosen name: it exists, so it is not taken for a new list, and yet it
    // cannot be read as a file.
    if (bytes.isEmpty())
        QVERIFY(QDir(f.Dir.path()).mkdir(QStringLiteral("bad.lst")));
    else
        WriteBytes(path, bytes);
    f.Edit();
    // This and the next lines give the window values that neither a new list nor the bad file
    // would bring, so that a partly applied header shows.
    f.Doc().FailIfExists = false;
    f.Doc().ListFileName = "/before.lst";
    f.OutDir()->setText(QStringLiteral("/before/"));
    // With the flag off no save prompt comes first, and the one queued answer is left for the
    // refusal.
    f.Doc().EditFlag = false;

    f.Desktop.FileAnswers = {QStringList{path}};
    f.Desktop.MessageAnswers = {IDOK};
    f.Run("MmiFileOpen");
    QCOMPARE(f.Desktop.Messages.size(), 1);
    QVERIFY2(f.Desktop.Messages[0].Text.contains(inMessage), qPrintable(f.Desktop.Messages[0].Text));
    QVERIFY(f.Desktop.Messages[0].Text.contains(path));
    QVERIFY(f.Desktop.Messages[0].Flags & MB_ICONERROR);
    // A refused file must change nothing. Some of these files go wrong only after several good
    // lines, so the whole file has to be checked before any of it is taken over.
    QCOMPARE(f.Doc().DataList, Entries());
    QCOMPARE(f.Doc().ListFileName, std::string("/before.lst"));
    QCOMPARE(f.Doc().Format.PreStr, std::string("pre"));
    QCOMPARE(f.Doc().Format.KetaNum, 5);
    QVERIFY(!f.Doc().FailIfExists);
    QCOMPARE(f.OutDir()->text(), QStringLiteral("/before/"));
    QVERIFY(!f.Doc().EditFlag);
}

void TstListFile::openCp932File()
{
    Fixture f;
    const QString path = f.Path(QStringLiteral("windows.lst"));
    // C:\出力\ / 写真 / _ / 3 / 1 / 1 / AA,表紙.jpg,C:\画像\ in CP932
    WriteBytes(path, "C:\\\x8F\x6F\x97\xCD\\\r\n\x8E\xCA\x90\x5E\r\n_\r\n3\r\n1\r\n1\r\n"
                     "AA,\x95\x5C\x8E\x86.jpg,C:\\\x89\xE6\x91\x9C\\\r\n");
    // In CP932 the second byte of 表 is 5C, the same as a backslash. The text therefore has to be
    // decoded before anything in it is read as a path.
    f.Desktop.FileAnswers = {QStringList{path}};
    f.Run("MmiFileOpen");
    QCOMPARE(f.OutDir()->text(), QStringLiteral("C:\\出力\\"));
    QCOMPARE(f.Doc().Format.PreStr, std::string("写真"));
    QCOMPARE(f.Doc().DataList, (EntryList{TData("C:\\画像\\", "表紙.jpg", "AA")}));

    // Saved again, it is UTF-8.
    f.Run("MmiFileSave");
    // Only the encoding changes: the line ends, the backslashes and the order of the fields are as
    // before.
    QCOMPARE(ReadBytes(path), QByteArray("C:\\出力\\\r\n写真\r\n_\r\n3\r\n1\r\n1\r\nAA,表紙.jpg,C:\\画像\\\r\n"));
}

// A list given on the command line or by the file manager opens as Open opens it, with the same
// refusal for what is no list.
void TstListFile::listGivenFromOutside()
{
    Fixture f;
    const QString path = f.Path(QStringLiteral("party.lst"));
    WriteBytes(path, WriteListFile(ListState{HeaderFor("/media/stick/"), EntryList(Entries())}));
    // The path is handed over directly, so no file dialog is shown and no answer for one is
    // queued.
    f.W->OpenList(path);
    QVERIFY(f.Desktop.Messages.isEmpty());
    QCOMPARE(f.Doc().DataList, Entries());
    QCOMPARE(f.Doc().ListFileName, path.toStdString());
    QCOMPARE(f.OutDir()->text(), QStringLiteral("/media/stick/"));
    QVERIFY(!f.Doc().EditFlag);

    // The name ends like a list's, so the refusal has to come from what is found there and not
    // from the extension.
    const QString folder = f.Path(QStringLiteral("not-a-list.lst"));
    QVERIFY(QDir().mkpath(folder));
    f.Desktop.MessageAnswers = {IDOK};
    f.W->OpenList(folder);
    QCOMPARE(f.Desktop.Messages.size(), 1);
    QVERIFY(f.Desktop.Messages[0].Text.contains(folder));
    QVERIFY(f.Desktop.Messages[0].Flags & MB_ICONERROR);
    QCOMPARE(f.Doc().DataList, Entries());  // the list before it stays
    QCOMPARE(f.Doc().ListFileName, path.toStdString());
}

// The texts of the recent-files menu's entries, in order.
QStringList RecentEntries(WindowFixture& f)
{
    QStringList texts;
    for (QAction* a : f.P().Find<QMenu>("MmiFileRecent")->actions()) {
        // The item that clears the menu shares the entries' name prefix and has to be left out by
        // its full name. Actions without the prefix are passed over.
        if (a->objectName().startsWith(QStringLiteral("MmiFileRecent")) && a->objectName() != QStringLiteral("MmiFileRecentClear"))
            texts << a->text();
    }
    return texts;
}

void TstListFile::recentFiles()
{
    Fixture f;
    QVERIFY(RecentEntries(f).isEmpty());
    QVERIFY(!f.P().Find<QAction>("MmiFileRecentClear")->isEnabled());
    QStringList paths;
    // Ten files, two more than the menu holds, so that old entries have to drop out.
    for (int i = 0; i < 10; ++i) {
        paths << f.Path(QStringLiteral("list%1.lst").arg(i));
        WriteBytes(paths.back(), WriteListFile(ListState{HeaderFor("/out/"), EntryList(Entries())}));
    }
    // Opened and saved ones count; the newest first, each once, eight at most.
    for (int i = 0; i < 9; ++i)
        f.W->OpenList(paths[i]);
    f.W->OpenList(paths[3]);
    f.Desktop.FileAnswers = {QStringList{paths[9]}};
    f.Run("MmiFileSaveAs");
    // After the nine openings the menu has 8, 7, 6, 5, 4, 3, 2, 1, file 0 having dropped out.
    // Opening 3 again moves it to the front without a second entry. Saving as 9 puts that first
    // and pushes out 1, which leaves 9, 3, 8, 7, 6, 5, 4, 2.
    const QStringList expected{QStringLiteral("&1  ") + paths[9], QStringLiteral("&2  ") + paths[3],
                               QStringLiteral("&3  ") + paths[8], QStringLiteral("&4  ") + paths[7],
                               QStringLiteral("&5  ") + paths[6], QStringLiteral("&6  ") + paths[5],
                               QStringLiteral("&7  ") + paths[4], QStringLiteral("&8  ") + paths[2]};
    QCOMPARE(RecentEntries(f), expected);

    // They outlive the window, in a section of the settings file of their own.
    f.Open();
    QCOMPARE(RecentEntries(f), expected);
    const QString ini = QString::fromUtf8(ReadBytes(QString::fromStdString(f.P().SettingsFileName())));
    // Storing the recent files must leave the other settings in place, hence the look for the
    // [OUT] section as well.
    QVERIFY2(ini.contains(QStringLiteral("[Recent]")) && ini.contains(QStringLiteral("File1=") + paths[9]) &&
                 ini.contains(QStringLiteral("[OUT]")),
             qPrintable(ini));

    // A chosen one opens; one that is gone is said so and dropped.
    f.P().Find<QAction>("MmiFileRecent3")->trigger();
    QCOMPARE(f.Doc().ListFileName, paths[8].toStdString());
    QVERIFY(QFile::remove(paths[6]));
    f.Desktop.MessageAnswers = {IDOK};
    // Opening paths[8] moved it to the front, and the order is now 8, 9, 3, 7, 6, 5, 4, 2. The
    // removed file is still in fifth place.
    f.P().Find<QAction>("MmiFileRecent5")->trigger();
    QCOMPARE(f.Desktop.Messages.size(), 1);
    QVERIFY(f.Desktop.Messages[0].Text.contains(paths[6]));
    // The failed opening leaves the current list and its name alone.
    QCOMPARE(f.Doc().ListFileName, paths[8].toStdString());
    QCOMPARE(RecentEntries(f).size(), 7);
    QVERIFY(!RecentEntries(f).join(QLatin1Char('\n')).contains(paths[6]));

    f.P().Find<QAction>("MmiFileRecentClear")->trigger();
    QVERIFY(RecentEntries(f).isEmpty());
    // A new window reads the settings again, so an empty menu here shows that the clearing was
    // stored and not just displayed.
    f.Open();
    QVERIFY(RecentEntries(f).isEmpty());
}

void TstListFile::saveWritesTheFile()
{
    Fixture f;
    const QString path = f.Path(QStringLiteral("list.lst"));
    f.Fill({TData("C:\\pics\\", "photo01.jpg", "AA"), TData("C:\\docs\\", "memo.txt", "CF")});
    f.OutDir()->setText(QStringLiteral("D:\\out\\"));
    f.Doc().EditFlag = true;
    f.Doc().ListFileName = path.toStdString();
    f.Run("MmiFileSave");
    // The empty prefix still takes a line of its own. Six header lines are always expected, and
    // leaving one out would shift those after it.
    QCOMPARE(ReadBytes(path), QByteArray("D:\\out\\\r\n\r\n_\r\n3\r\n1\r\n1\r\n"
                                          "AA,photo01.jpg,C:\\pics\\\r\nCF,memo.txt,C:\\docs\\\r\n"));
    QVERIFY(!f.Doc().EditFlag);
    QCOMPARE(f.Doc().DataList.size(), std::size_t(2));
    QVERIFY(f.Desktop.Messages.isEmpty());

    // Save followed at once by Exit closes without a question.
    f.W->show();
    f.Run("MmiFileExit");
    QVERIFY(!f.W->isVisible());
    QVERIFY(f.Desktop.Messages.isEmpty());
}

void TstListFile::saveWithoutNameAsksForOne()
{
    Fixture f;
    f.Edit();
    // The cancelled dialog must leave the list without a name, still edited, and the folder
    // without any file.
    f.Desktop.FileAnswers = {std::nullopt};
    f.Run("MmiFileSave");
    QCOMPARE(f.Desktop.Dialogs.size(), 1);
    QCOMPARE(f.Desktop.Dialogs[0].Title, QStringLiteral("名前を付けてファイルを保存"));
    QVERIFY(f.Doc().ListFileName.empty());
    QVERIFY(f.Doc().EditFlag);
    QCOMPARE(QDir(f.Dir.path()).entryList(QDir::Files), QStringList());

    const QString path = f.Path(QStringLiteral("named.lst"));
    // The same command is run again, so the cancelled attempt must not have stopped Save from
    // asking for a name.
    f.Desktop.FileAnswers = {QStringList{path}};
    f.Run("MmiFileSave");
    QCOMPARE(f.Doc().ListFileName, path.toStdString());
    QVERIFY(!f.Doc().EditFlag);
    QVERIFY(f.ReadList(path));
}

void TstListFile::saveAsReplacesAnExistingFile()
{
    Fixture f;
    const QString path = f.Path(QStringLiteral("existing.lst"));
    // These contents would be refused as a list, so ReadList() gives a state below only if the
    // file was really replaced.
    WriteBytes(path, "something else\n");
    f.Edit();
    f.Desktop.FileAnswers = {QStringList{path}};
    f.Run("MmiFileSaveAs");  // no question: the scripted desktop fails on any message box
    QVERIFY(f.Desktop.Messages.isEmpty());
    std::optional<ListState> s = f.ReadList(path);
    QVERIFY(s);
    QCOMPARE(s->Entries, Entries());
    QVERIFY(!f.Doc().EditFlag);

    // A name whose save then fails is kept all the same.
    const QString unwritable = f.Path(QStringLiteral("missing/x.lst"));
    f.Doc().EditFlag = true;
    // The flag was set directly on the document, so the window is brought up to date before the
    // command runs.
    f.P().DrawList();
    f.Desktop.FileAnswers = {QStringList{unwritable}};
    f.Desktop.MessageAnswers = {IDOK};
    f.Run("MmiFileSaveAs");
    QCOMPARE(f.Doc().ListFileName, unwritable.toStdString());
    // Keeping the flag on means that the unsaved list is still asked about later, although it now
    // has a name.
    QVERIFY(f.Doc().EditFlag);
    QCOMPARE(f.Desktop.Messages.size(), 1);
}

// A save that fails part-way, here by a file size limit far below the list's size, leaves the
// previous file exactly as it was. The limit holds for root too, unlike a read-only folder.
void TstListFile::failedSaveKeepsThePreviousFile()
{
    constexpr rlim_t limit = 4096;
    Fixture f;
    const QString path = f.Path(QStringLiteral("list.lst"));
    const std::string previous = WriteListFile(ListState{HeaderFor("/out/"), EntryList(Entries())});
    WriteBytes(path, previous);

    // Each entry takes 48 bytes in the file, so 3000 of them make 144,000 bytes, about 35 times
    // the limit. The save is sure to be cut off on the way.
    const std::vector<TData> many(3000, TData("/home/u/写真/2024/夏休み/", "IMG_0001.jpg", "BB"));
    f.Fill(many);
    f.Doc().EditFlag = true;
    f.Doc().ListFileName = path.toStdString();
    // Worked out beforehand, both to measure the size and to compare with the file that the last
    // save writes.
    const std::string wanted = WriteListFile(HeaderFor(f.OutDir()->text().toStdString()), EntryList(many));
    QVERIFY(wanted.size() > 10 * limit);
    f.Desktop.MessageAnswers = {IDOK};

    // Output still waiting in stdio's buffers would be copied into the child and could come out
    // twice.
    std::fflush(nullptr);
    // The limit is set in a child because its hard value is lowered too, and an ordinary process
    // cannot raise that again. The parent stays free to save without it.
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // The child makes the save and reports by its exit code; it leaves without Qt's clean-up.
        rlimit rl{limit, limit};
        // One bit for each failed check, so that the exit code tells them apart: 12 is 4 + 8, a
        // message with neither the path nor the system's reason.
        int code = 0;
        // By default SIGXFSZ ends a process that writes past the limit. Ignored, it lets the write
        // fail with EFBIG, the error the message must explain. The checks below add up to 29 at
        // most, so 100 can only mean that this setup failed.
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
            _exit(100);
        f.Run("MmiFileSave");
        if (!f.Doc().EditFlag)
            code |= 1;
        // The count must be right before the first message is read, since there may be none.
        if (f.Desktop.Messages.size() != 1) {
            code |= 2;
        } else {
            const ScriptedDesktop::Message& m = f.Desktop.Messages[0];
            if (!m.Text.contains(path))
                code |= 4;
            if (!m.Text.contains(QString::fromStdString(ErrorText(EFBIG))))
                code |= 8;
            if (!m.Text.contains(QStringLiteral("保存できませんでした")) || !(m.Flags & MB_ICONERROR))
                code |= 16;
        }
        _exit(code);
    }
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only after a normal exit, so a child ended by a signal has to
    // fail here first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(ReadBytes(path), QByteArray::fromStdString(previous));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // found.
    QCOMPARE(QDir(f.Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.lst")});

    // Without the limit the same save goes through: it was the limit that stopped it.
    f.Desktop.MessageAnswers.clear();
    f.Desktop.Messages.clear();
    f.Run("MmiFileSave");
    QVERIFY(f.Desktop.Messages.isEmpty());
    QCOMPARE(ReadBytes(path), QByteArray::fromStdString(wanted));
    QVERIFY(!f.Doc().EditFlag);
}

void TstListFile::closeBoxAsksTheSavePrompt()
{
    Fixture f;
    // Fetched while the window is there, since the file is looked at again after Close().
    const QString settings = QString::fromStdString(f.P().SettingsFileName());
    f.Show();
    f.Edit();
    f.OutDir()->setText(QStringLiteral("/閉じる前/"));

    f.Desktop.MessageAnswers = {IDCANCEL};
    // Goes through the native window, which exists only once the widget has been shown, hence
    // Show() above.
    f.W->windowHandle()->close();  // as the frame's close box does
    QCOMPARE(f.Desktop.Messages.size(), 1);
    QCOMPARE(f.Desktop.Messages[0].Text, PromptText);
    QCOMPARE(f.Desktop.Messages[0].Flags, unsigned(MB_YESNOCANCEL));
    QVERIFY(f.W->isVisible());
    QCOMPARE(f.Doc().DataList, Entries());

    f.Desktop.MessageAnswers = {IDNO};
    f.W->windowHandle()->close();
    // The record of messages runs on from the first attempt, so 2 means one new question.
    QCOMPARE(f.Desktop.Messages.size(), 2);
    QVERIFY(!f.W->isVisible());

    // The settings are written as the closed window goes.
    QVERIFY(!QFile::exists(settings));
    f.Close();
    QVERIFY(ReadBytes(settings).contains("/閉じる前/"));
}

// The modal widget as the kind a step expects; else it is closed, the failure noted, and null.
template <typename T>
T* Expected(QWidget* modal, QString& failure, const char* what)
{
    // The caller gets null for the wrong kind of widget and must return at once. The widget is
    // closed first so that the waiting command can end and the test can report the failure instead
    // of hanging.
    auto* widget = qobject_cast<T*>(modal);
    if (!widget) {
        failure = QString::fromUtf8(what);
        modal->close();
    }
    return widget;
}

// The real message box and the real file dialog, answered as a user would answer them.
void TstListFile::realPromptAndSaveDialog()
{
    // With real dialogs each question blocks the command until it is answered, so the scripted
    // queues are of no use here.
    Fixture f(true);
    f.Edit();
    f.W->show();
    const QString typed = f.Path(QStringLiteral("mylist"));  // no extension: the dialog adds .lst

    ModalAnswers answers;
    // Problems are noted here rather than checked inside the steps: a failed QVERIFY would return
    // from the step with the dialog still open.
    QString failure;
    // New asks the save prompt first. As the list has no name, Yes then leads to the save dialog,
    // which the second step answers.
    answers.Steps.push_back([&](QWidget* m) {
        auto* box = Expected<QMessageBox>(m, failure, "no message box");
        if (!box)
            return;
        if (box->text() != PromptText || box->windowTitle() != PromptCaption || box->icon() != QMessageBox::NoIcon ||
            box->standardButtons() != (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) ||
            box->defaultButton() != box->button(QMessageBox::Yes))
            failure = QStringLiteral("save prompt: ") + box->windowTitle() + QLatin1Char('/') + box->text();
        // Clicked even when the look of the box was wrong, so that the command runs to its end.
        box->button(QMessageBox::Yes)->click();
    });
    answers.Steps.push_back([&](QWidget* m) {
        auto* dlg = Expected<QFileDialog>(m, failure, "no file dialog");
        if (!dlg)
            return;
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The test for a missing name field comes before the field's text is read, and the order
        // has to stay that way.
        if (dlg->windowTitle() != QStringLiteral("名前を付けてファイルを保存") ||
            dlg->acceptMode() != QFileDialog::AcceptSave ||
            dlg->nameFilters() != QStringList{QStringLiteral("すべてのファイル (*)"), QStringLiteral("リストファイル (*.lst)")} ||
            dlg->selectedNameFilter() != QStringLiteral("リストファイル (*.lst)") || !name ||
            name->text() != QStringLiteral("ファイル名.lst"))
            failure = QStringLiteral("save dialog: ") + dlg->windowTitle() + QLatin1Char('/') + (name ? name->text() : QString());
        if (name)
            name->setText(typed);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // Queued, it runs once this step has returned, so the dialog does not close under it.
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    });
    f.Run("MmiFileNew");
    // Run() returns after both dialogs have closed, so the count is final here. Fewer than two
    // means that one of them did not come up.
    QCOMPARE(answers.Done, 2);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    std::optional<ListState> s = f.ReadList(typed + QStringLiteral(".lst"));
    QVERIFY(s);
    QCOMPARE(s->Entries, Entries());
    QVERIFY(f.Doc().DataList.empty());  // and New went on
    QVERIFY(!f.Doc().EditFlag);
}

void TstListFile::realOpenDialog()
{
    Fixture f(true);
    const QString path = f.Path(QStringLiteral("list.lst"));
    // The file is written before the dialog opens, since opening a missing name would give an
    // empty list and not these entries.
    WriteBytes(path, WriteListFile(ListState{HeaderFor("/o/"), EntryList(Entries())}));
    f.W->show();

    ModalAnswers answers;
    QString failure;
    answers.Steps.push_back([&](QWidget* m) {
        auto* dlg = Expected<QFileDialog>(m, failure, "no file dialog");
        if (!dlg)
            return;
        // AnyFile lets the user type a name that does not exist yet, which is how Open starts a
        // new list. ExistingFile would refuse it inside the dialog.
        if (dlg->windowTitle() != QStringLiteral("ファイルを開く") || dlg->acceptMode() != QFileDialog::AcceptOpen ||
            dlg->fileMode() != QFileDialog::AnyFile ||
            dlg->nameFilters() != QStringList{QStringLiteral("リストファイル (*.lst)"), QStringLiteral("テキストファイル (*.txt)"),
                                              QStringLiteral("すべてのファイル (*)")} ||
            dlg->selectedNameFilter() != QStringLiteral("リストファイル (*.lst)"))
            failure = QStringLiteral("open dialog: ") + dlg->windowTitle();
        // The full path is typed into the name field, so the folder in which the dialog happens to
        // open does not matter.
        if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    });
    f.Run("MmiFileOpen");
    QCOMPARE(answers.Done, 1);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(f.Doc().DataList, Entries());
    QCOMPARE(f.Doc().ListFileName, path.toStdString());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Needs the QApplication made above, and comes before any test opens a window.
    SetUpApplication(app);
    TstListFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_listfile.moc"
