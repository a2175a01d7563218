// The main window as every window suite makes it: a fresh temporary folder holding the executable's
// name and so its settings file, a scripted desktop (or the real Qt dialogs), and, for the suites
// that copy, an empty source folder and an empty output folder that the window's OutDir names.
#pragma once

#include "Probe.h"
#include "ScriptedDesktop.h"
#include "app/Unit1.h"
#include "core/ListDocument.h"

#include <QAbstractButton>
#include <QAction>
#include <QByteArray>
#include <QByteArrayView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <memory>
#include <vector>

namespace sortena {

// Writes the file, making its folder where there is none.
inline void WriteBytes(const QString& path, QByteArrayView bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes.data(), bytes.size()), qint64(bytes.size()));
}

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The real desktop, but with the executable, and so the settings file, in the test's folder.
class FolderQtDesktop : public QtDesktop {
public:
    QString Exe;
    QString ExeName() const override { return Exe; }
};

struct WindowSetup {
    bool Window = true;        // false: the test makes the window with Open() once it has set the desktop up
    bool Folders = false;      // src/ and out/, with each window's OutDir naming out
    bool Show = false;         // each window shown, and active
    bool RealDialogs = false;  // QtDesktop's dialogs instead of the scripted answers
};

struct WindowFixture {
    QTemporaryDir Dir;
    ScriptedDesktop Desktop;
    FolderQtDesktop Real;
    std::unique_ptr<TMainWnd> W;
    QString Src;  // with a trailing slash
    QString Out;

    explicit WindowFixture(const WindowSetup& setup = {}) : Setup(setup)
    {
        Desktop.Exe = Dir.filePath(QStringLiteral("sortena"));
        // The journals of the runs, for undo, go into the test's folder too.
        qputenv("XDG_STATE_HOME", Dir.filePath(QStringLiteral("state")).toLocal8Bit());
        if (Setup.Folders) {
            QDir(Dir.path()).mkdir(QStringLiteral("src"));
            QDir(Dir.path()).mkdir(QStringLiteral("out"));
            Src = Dir.filePath(QStringLiteral("src")) + QLatin1Char('/');
            Out = Dir.filePath(QStringLiteral("out"));
        }
        if (Setup.Window)
            Open();
    }

    // Makes the window anew, reading the settings file of Desktop.Exe.
    void Open()
    {
        Real.Exe = Desktop.Exe;
        Close();  // as a program that ends before it starts again: the settings are written first
        W = std::make_unique<TMainWnd>(nullptr, Setup.RealDialogs ? static_cast<sortena::Desktop&>(Real) : Desktop);
        if (Setup.Folders)
            OutDir()->setText(Out);
        if (Setup.Show)
            Show();
    }
    // Closes the window for good: its settings are written as it goes.
    void Close() { W.reset(); }
    void Show()
    {
        W->show();
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
    }

    TMainWndProbe P() { return TMainWndProbe{*W}; }
    ListDocument& Doc() { return W->Document(); }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    QLineEdit* OutDir() { return P().Find<QLineEdit>("OutDir"); }
    QCheckBox* OpenCheck() { return P().Find<QCheckBox>("OpenCheck"); }
    QCheckBox* VerifyCheck() { return P().Find<QCheckBox>("VerifyCheck"); }

    // Puts the entries in place of the list, none selected and the edited mark as it was, and repaints.
    void Fill(const std::vector<TData>& entries)
    {
        Doc().SetEntries(EntryList(entries));
        P().DrawList();
    }
    // Makes the files (name, content) in the source folder and lists them, category AA.
    void Files(const QList<QPair<QString, QByteArray>>& files)
    {
        std::vector<TData> entries;
        for (const auto& [name, bytes] : files) {
            WriteBytes(Src + name, bytes);
            entries.emplace_back((Src + name).toStdString());
        }
        Fill(std::move(entries));
    }
    void Select(const QList<int>& rows)
    {
        for (int r : rows) {
            Doc().SelList[static_cast<std::size_t>(r)] = true;
            ++Doc().SelCount;
        }
        P().DrawList();  // as a click repaints, and so enables the commands on the selection
    }
    // Carries out a command by its menu item, or by its button where no menu item has the name.
    void Run(const QString& command = QStringLiteral("MmiRunNumber"))
    {
        if (auto* action = P().Find<QAction>(qPrintable(command)))
            action->trigger();
        else if (auto* button = P().Find<QAbstractButton>(qPrintable(command)))
            button->click();
        else
            QFAIL(qPrintable(QStringLiteral("no command ") + command));
    }

private:
    WindowSetup Setup;
};

}  // namespace sortena
