// What every window of the program needs from the application before it is made: the Japanese
// faces in place of the Windows ones, and Qt's own Japanese texts for its stock buttons and dialogs.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

namespace sortena {

void SetUpApplication(QApplication& app);

// A font for one of the Windows faces the windows were designed with ("MS UI Gothic",
// "ＭＳ Ｐゴシック"), falling back to an installed Japanese face, at a height in pixels.
QFont WindowsFont(const QString& face, int pixelHeight);

}  // namespace sortena
