// Playlists through the real window: one chosen in the add dialog or dropped is read as its
// entries, in its place among the other files; missing entries and playlists that cannot be read
// are told in one message. With its box on, a run writes one of its copies into the output folder.
#include "WindowFixture.h"
#include "ModalAnswer.h"
#include "app/AppSetup.h"
#include "app/SetFmt.h"

#include <QtTest>

#include <QCheckBox>
#include <QMimeData>
#include <QPushButton>

using namespace sortena;

namespace {

std::vector<std::string> Paths(const ListDocument& doc)
{
    std::vector<std::string> paths;
    for (const EntryView e : doc.DataList)
        paths.push_back(e.FullPath());
    return paths;
}

// A window with src/ holding the files a.mp3 to e.mp3.
struct Window : WindowFixture {
    Window() : WindowFixture({.Folders = true})
    {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"})
            WriteBytes(Src + QLatin1String(name), "x");
    }
    std::string At(const char* name) const { return (Src + QLatin1String(name)).toStdString(); }

    void Drop(const QStringList& paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W.get(), &drop);
        QVERIFY(drop.isAccepted());
    }
};

}  // namespace

class TstPlaylist : public QObject {
    Q_OBJECT
private slots:
    void addDialogOffersPlaylists();
    void chosenPlaylistGoesInItsOrder();
    void missingEntriesAreToldOnce_data();
    void missingEntriesAreToldOnce();
    void playlistThatCannotBeRead();
    void droppedMixKeepsTheDroppedOrder();
    void runWritesThePlaylistOfItsCopies();
    void runTellsWhyThereIsNoPlaylist();
};

void TstPlaylist::addDialogOffersPlaylists()
{
    Window win;
    const QStringList filters = win.P().ItemOpenDlg().Filters;
    QCOMPARE(filters.last(), QStringLiteral("プレイリスト (*.m3u *.m3u8 *.pls *.xspf)"));
    QCOMPARE(filters.first(), QStringLiteral("すべてのファイル (*)"));
}

void TstPlaylist::chosenPlaylistGoesInItsOrder()
{
    Window win;
    // Extended M3U8 with a relative, an absolute and a file:// entry; PLS by its numbers.
    WriteBytes(win.Src + "list.m3u8", "#EXTM3U\n#EXTINF:10,C\nc.mp3\n" + QByteArray(win.At("a.mp3").c_str()) +
                                          "\r\nfile://" + QByteArray(win.At("e.mp3").c_str()) + "\n");
    WriteBytes(win.Dir.filePath("other.pls"), "[playlist]\nFile2=src/b.mp3\nFile1=src/d.mp3\nNumberOfEntries=2\n");
    win.Desktop.FileAnswers.push_back(
        QStringList{win.Src + "b.mp3", win.Src + "list.m3u8", win.Dir.filePath("other.pls"), win.Src + "a.mp3"});
    win.Run("MmiEditAdd");

    QCOMPARE(Paths(win.Doc()), (std::vector<std::string>{win.At("b.mp3"), win.At("c.mp3"), win.At("a.mp3"),
                                                         win.At("e.mp3"), win.At("d.mp3"), win.At("b.mp3"),
                                                         win.At("a.mp3")}));
    QVERIFY(win.Desktop.Messages.isEmpty());  // all found: nothing to tell
    QVERIFY(win.Doc().EditFlag);
    QCOMPARE(win.Doc().DataList[1].Cate, std::string("AA"));
}

void TstPlaylist::missingEntriesAreToldOnce_data()
{
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("told");
    QTest::newRow("one") << 1 << "プレイリストにある 1 個のファイルが見つからないため、リストに加えませんでした。\n"
                                 "    gone1.mp3";
    QTest::newRow("five, all named") << 5 << "プレイリストにある 5 個のファイルが見つからないため、リストに加えませんでした。\n"
                                             "    gone1.mp3\n    gone2.mp3\n    gone3.mp3\n    gone4.mp3\n    gone5.mp3";
    QTest::newRow("seven, five named") << 7 << "プレイリストにある 7 個のファイルが見つからないため、リストに加えませんでした。\n"
                                               "    gone1.mp3\n    gone2.mp3\n    gone3.mp3\n    gone4.mp3\n    gone5.mp3\n"
                                               "    ほか 2 個";
}

void TstPlaylist::missingEntriesAreToldOnce()
{
    QFETCH(int, missing);
    QFETCH(QString, told);
    Window win;
    // The missing ones between found ones, over two playlists; a folder's name is no file either.
    QDir(win.Src).mkdir("gone5.mp3");
    QByteArray first = "a.mp3\n";
    QByteArray second = "b.mp3\n";
    for (int i = 1; i <= missing; ++i)
        (i <= 3 ? first : second) += "gone" + QByteArray::number(i) + ".mp3\n";
    WriteBytes(win.Src + "1.m3u", first + "c.mp3\n");
    WriteBytes(win.Src + "2.m3u", second);
    win.Desktop.FileAnswers.push_back(QStringList{win.Src + "1.m3u", win.Src + "2.m3u"});
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run("MmiEditAdd");

    QCOMPARE(Paths(win.Doc()), (std::vector<std::string>{win.At("a.mp3"), win.At("c.mp3"), win.At("b.mp3")}));
    QCOMPARE(win.Desktop.Messages.size(), 1);
    QCOMPARE(win.Desktop.Messages[0].Text, told);
    QCOMPARE(win.Desktop.Messages[0].Caption, QStringLiteral("ファイルの追加"));
    QCOMPARE(win.Desktop.Messages[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
}

void TstPlaylist::playlistThatCannotBeRead()
{
    Window win;
    // An M3U8 is UTF-8 only.
    WriteBytes(win.Src + "bad.m3u8", "a.mp3\nCaf\xE9.mp3\n");
    WriteBytes(win.Src + "ok.m3u", "zz.mp3\nd.mp3\n");
    const QString absent = win.Src + "absent.m3u8";
    win.Desktop.FileAnswers.push_back(QStringList{win.Src + "bad.m3u8", absent, win.Src + "ok.m3u"});
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run("MmiEditAdd");

    // The readable one is taken; the others add nothing, and all three troubles are in one box.
    QCOMPARE(Paths(win.Doc()), std::vector<std::string>{win.At("d.mp3")});
    QCOMPARE(win.Desktop.Messages.size(), 1);
    const QStringList lines = win.Desktop.Messages[0].Text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("プレイリスト「%1」: UTF-8 ではない文字があるため、プレイリストを読めませんでした。")
                           .arg(win.Src + "bad.m3u8"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("プレイリスト「%1」: プレイリストを読み込めませんでした (").arg(absent)),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], QString());
    QCOMPARE(lines[4], QStringLiteral("    zz.mp3"));

    // Nothing readable at all: the list stays as it was.
    win.Doc().EditFlag = false;
    win.Desktop.FileAnswers.push_back(QStringList{absent});
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Run("MmiEditAdd");
    QCOMPARE(win.Desktop.Messages.size(), 2);
    QCOMPARE(win.Doc().DataList.size(), std::size_t(1));
    QVERIFY(!win.Doc().EditFlag);
}

void TstPlaylist::droppedMixKeepsTheDroppedOrder()
{
    Window win;
    const QString album = win.Dir.filePath("album");
    QVERIFY(QDir().mkpath(album));
    WriteBytes(album + "/t2.mp3", "x");
    WriteBytes(album + "/t10.mp3", "x");
    // A playlist inside a dropped folder is a file of that folder, not read.
    WriteBytes(album + "/t.m3u", "t10.mp3\n");
    // A relative entry's folder is the one the file is in, with no "src/../" left in it.
    WriteBytes(win.Src + "p.m3u", "e.mp3\nlost.mp3\n../src/d.mp3\n");
    WriteBytes(win.Src + "v.xspf", "<?xml version=\"1.0\"?><playlist version=\"1\"><trackList>"
                                   "<track><location>b.mp3</location></track></trackList></playlist>");
    win.Desktop.MessageAnswers.push_back(IDOK);
    win.Drop({win.Src + "c.mp3", win.Src + "p.m3u", win.Src + "v.xspf", album, win.Src + "a.mp3"});

    const std::string dir = album.toStdString() + "/";
    QCOMPARE(Paths(win.Doc()), (std::vector<std::string>{win.At("c.mp3"), win.At("e.mp3"), win.At("d.mp3"),
                                                         win.At("b.mp3"), dir + "t.m3u", dir + "t2.mp3",
                                                         dir + "t10.mp3", win.At("a.mp3")}));
    QCOMPARE(win.Doc().DataList[2].Path, win.Src.toStdString());
    // Told once the drop is over.
    QVERIFY(win.Desktop.Messages.isEmpty());
    QTRY_COMPARE(win.Desktop.Messages.size(), 1);
    QVERIFY(win.Desktop.Messages[0].Text.endsWith(QStringLiteral("\n    lost.mp3")));
}

namespace {

void SetWritePlaylist(Window& win, bool on)
{
    ModalAnswer answer([on](QWidget* w) {
        auto* dlg = qobject_cast<TSetFmtDlg*>(w);
        QVERIFY(dlg);
        if (dlg->PlaylistCheck->isChecked() != on)
            dlg->PlaylistCheck->click();
        dlg->OK->click();
    });
    win.Run("MmiEditSetFmt");
    QVERIFY(answer.Answered);
}

}  // namespace

void TstPlaylist::runWritesThePlaylistOfItsCopies()
{
    Window win;
    win.OpenCheck()->setChecked(false);
    win.Fill({TData(win.At("c.mp3")), TData(win.At("a.mp3")), TData(win.At("b.mp3"))});
    QCOMPARE(win.Doc().Save(win.Path("旅行.lst").toStdString()), std::string());
    SetWritePlaylist(win, true);
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run();

    // Named after the list file, the copies in list order, relative to the folder it is in.
    const QString playlist = win.Out + "/旅行.m3u8";
    QCOMPARE(QString::fromUtf8(ReadBytes(playlist)),
             QStringLiteral("#EXTM3U\nAA001_c.mp3\nAA002_a.mp3\nAA003_b.mp3\n"));
    QCOMPARE(win.Desktop.Messages.size(), 2);
    QCOMPARE(win.Desktop.Messages[1].Text, QStringLiteral("プレイリストを作りました: ") + playlist);
    QCOMPARE(win.Desktop.Messages[1].Flags, unsigned(MB_OK | MB_ICONINFORMATION));

    // Off again: no playlist, and a run that copied everything says nothing.
    QVERIFY(QFile::remove(playlist));
    for (const char* name : {"AA001_c.mp3", "AA002_a.mp3", "AA003_b.mp3"})
        QVERIFY(QFile::remove(win.Out + "/" + name));
    SetWritePlaylist(win, false);
    win.Desktop.MessageAnswers = {IDOK};
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 3);
    QVERIFY(!QFile::exists(playlist));
    QVERIFY(QFile::exists(win.Out + "/AA003_b.mp3"));
}

void TstPlaylist::runTellsWhyThereIsNoPlaylist()
{
    Window win;
    win.OpenCheck()->setChecked(false);
    win.Fill({TData(win.At("a.mp3")), TData(win.At("gone.mp3"))});
    SetWritePlaylist(win, true);
    // A list not saved yet gives playlist.m3u8; a folder of that name is in the way.
    QVERIFY(QDir(win.Out).mkdir("playlist.m3u8"));
    win.Desktop.MessageAnswers = {IDOK, IDOK};
    win.Run();
    QCOMPARE(win.Desktop.Messages.size(), 2);
    const ScriptedDesktop::Message& m = win.Desktop.Messages[1];
    // After the run's own account of the file it could not copy.
    QVERIFY2(m.Text.contains(QStringLiteral("2 件中 1 件のファイルをコピーできませんでした。")), qPrintable(m.Text));
    QVERIFY2(m.Text.contains(QStringLiteral("\nプレイリスト「playlist.m3u8」を作れませんでした: ")), qPrintable(m.Text));
    QCOMPARE(m.Flags, unsigned(MB_OK | MB_ICONWARNING));
    QVERIFY(QFileInfo(win.Out + "/playlist.m3u8").isDir());
    QVERIFY(QFile::exists(win.Out + "/AA001_a.mp3"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstPlaylist test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playlist.moc"
