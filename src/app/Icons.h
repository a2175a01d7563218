// The pictures of the tool bar and the menus, drawn at 16 x 16 pixels.
#pragma once

#include <QIcon>
#include <QList>

namespace sortena {

enum ImageIndex { ImageNew = 0, ImageOpen = 1, ImageSave = 2, ImageAdd = 3, ImageDelete = 4 };

// The five pictures in ImageIndex order.
QList<QIcon> MakeImageList();

}  // namespace sortena
