// Where the two help pages are found. A build tree and an unpacked copy keep them beside the
// executable; an installed program keeps them in its data folder, which lies at the same place
// relative to the executable as the install's data folder does to its bin folder. Each page has
// an English version beside it (help.en.htm), opened for the English face.
#pragma once

#include "core/Translate.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace sortena {

inline constexpr const char* ReadMePageName = "Readme.htm";
inline constexpr const char* HelpPageName = "help.htm";

// The folders looked in, in order: the executable's own, then the installed data folder.
QStringList HelpPageFolders(const QString& exeName);

// The page's name in the language: "help.htm" is "help.en.htm" in English.
QString LocalizedPageName(const QString& page, Language language);

// Full path of the page, in the current language where one of the folders holds it, else in
// Japanese, in the first folder that holds it. When none does, the path beside the executable:
// the desktop then reports the missing page as it reports any other.
QString HelpPageFile(const QString& exeName, const QString& page);

// The page as a file URL, every character of the path encoded as a URL needs it.
QUrl HelpPageUrl(const QString& exeName, const QString& page);

}  // namespace sortena
