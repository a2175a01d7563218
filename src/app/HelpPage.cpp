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
    const QString data = QDir::cleanPath(exeDir + QLatin1Char('/') + QStringLiteral(SORTENA_DATA_FROM_BIN));
    if (data != exeDir)
        folders.append(data);
    return folders;
}

QString HelpPageFile(const QString& exeName, const QString& page)
{
    const QStringList folders = HelpPageFolders(exeName);
    for (const QString& folder : folders) {
        const QString file = folder + QLatin1Char('/') + page;
        if (QFileInfo(file).isFile())
            return file;
    }
    return folders.front() + QLatin1Char('/') + page;
}

QUrl HelpPageUrl(const QString& exeName, const QString& page)
{
    return QUrl::fromLocalFile(HelpPageFile(exeName, page));
}

}  // namespace sortena
