/*
 * Finds a help page by trying each language's file name in each candidate folder, and gives the
 * result as a path or as a file URL.
 */
#include "app/HelpPage.h"

#include <QDir>
#include <QFileInfo>

#ifndef SORTENA_DATA_FROM_BIN
#error "SORTENA_DATA_FROM_BIN names the data folder relative to the bin folder"
#endif

namespace sortena {

QStringList HelpPageFolders(const QString& exeName)
{
    const QString exeDir = QFileInfo(exeName).absolutePath();
    QStringList folders{exeDir};
    // cleanPath resolves the "..": from /usr/bin, a relative path of ../share/x would give
    // /usr/share/x. If the result is the executable's own folder, it is not listed twice.
    const QString data = QDir::cleanPath(exeDir + QLatin1Char('/') + QStringLiteral(SORTENA_DATA_FROM_BIN));
    if (data != exeDir)
        folders.append(data);
    return folders;
}

QString LocalizedPageName(const QString& page, Language language)
{
    if (language != Language::English)
        return page;
    // In "help.htm" the last dot is at 4, so "help", ".en" and ".htm" are joined. A name without a
    // dot gets ".en" at its end.
    const qsizetype dot = page.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? page + QStringLiteral(".en") : page.left(dot) + QStringLiteral(".en") + page.mid(dot);
}

QString HelpPageFile(const QString& exeName, const QString& page)
{
    const QStringList folders = HelpPageFolders(exeName);
    // The page in the user's language wherever it is, else the Japanese one: help in another
    // language is better than none.
    QStringList names{LocalizedPageName(page, CurrentLanguage())};
    if (names.front() != page)
        names.append(page);
    // Names outside, folders inside: an English page in the data folder wins over a Japanese one
    // beside the executable.
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            const QString file = folder + QLatin1Char('/') + name;
            if (QFileInfo(file).isFile())
                return file;
        }
    }
    return folders.front() + QLatin1Char('/') + names.front();
}

QUrl HelpPageUrl(const QString& exeName, const QString& page)
{
    return QUrl::fromLocalFile(HelpPageFile(exeName, page));
}

}  // namespace sortena
