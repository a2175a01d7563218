// What every window of the program needs from the application before it is made: the Japanese
// faces in place of the Windows ones, and the user's language: the program's English translation
// for an English locale, else its Japanese texts with Qt's own for the stock buttons and dialogs.
#pragma once

#include "core/Translate.h"

#include <QFont>
#include <QString>

class QApplication;

namespace sortena {

void SetUpApplication(QApplication& app);

// The language part of SetUpApplication, from the environment; a second call replaces the first.
Language SetUpLanguage(QApplication& app);

// A font for one of the Windows faces the windows were designed with ("MS UI Gothic",
// "ＭＳ Ｐゴシック"), falling back to an installed Japanese face, at a height in pixels.
QFont WindowsFont(const QString& face, int pixelHeight);

}  // namespace sortena
