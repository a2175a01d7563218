// A main window for the suites that copy: a scripted desktop, a temporary folder with the settings
// file, an empty source folder and an empty output folder that the window's OutDir names.
#pragma once

#include "Probe.h"
#include "ScriptedDesktop.h"
#include "app/Unit1.h"

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QFile>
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

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct WindowFixture {
    QTemporaryDir Dir;
    ScriptedDesktop Desktop;
    std::unique_ptr<TMainWnd> W;
    QString Src;  // with a trailing slash
    QString Out;

    WindowFixture()
    {
        Desktop.Exe = Dir.filePath(QStringLiteral("sortena"));
        W = std::make_unique<TMainWnd>(nullptr, Desktop);
        QDir(Dir.path()).mkdir(QStringLiteral("src"));
        QDir(Dir.path()).mkdir(QStringLiteral("out"));
        Src = Dir.filePath(QStringLiteral("src")) + QLatin1Char('/');
        Out = Dir.filePath(QStringLiteral("out"));
        OutDir()->setText(Out);
    }
    TMainWndProbe P() { return TMainWndProbe{*W}; }
    QLineEdit* OutDir() { return P().Find<QLineEdit>("OutDir"); }
    QCheckBox* OpenCheck() { return P().Find<QCheckBox>("OpenCheck"); }

    // Makes the files (name, content) in the source folder and lists them, category AA.
    void Files(const QList<QPair<QString, QByteArray>>& files)
    {
        std::vector<TData> entries;
        for (const auto& [name, bytes] : files) {
            WriteBytes(Src + name, bytes);
            entries.emplace_back((Src + name).toStdString());
        }
        P().Fill(entries);
        P().DrawList(false);
    }
    void Select(const QList<int>& rows)
    {
        for (int r : rows) {
            P().SelList()[static_cast<std::size_t>(r)] = true;
            ++P().SelCount();
        }
    }
    void Run(const char* command = "MmiRunNumber") { P().Find<QAction>(command)->trigger(); }
};

}  // namespace sortena
