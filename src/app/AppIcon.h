// The program's own picture: numbered sheets that go into a folder in order. The about dialog
// shows it, and the build renders it into the PNG files of the desktop's icon theme.
#pragma once

#include <QImage>

namespace sortena {

// The picture at size x size pixels, on a transparent background. Small sizes get a simpler
// drawing, so that a 16-pixel icon stays crisp.
QImage PaintAppIcon(int size);

}  // namespace sortena
