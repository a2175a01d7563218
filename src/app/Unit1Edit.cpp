// Editing the list: adding and removing files, selection with the mouse, reordering, categories.
#include "Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>

namespace sortena {

void TMainWnd::InitEditDialogs() {}
void TMainWnd::MmiEditAddClick() {}
void TMainWnd::MmiEditDelClick() {}
void TMainWnd::MmiEditUpClick() {}
void TMainWnd::MmiEditDownClick() {}
void TMainWnd::MmiEditTopClick() {}
void TMainWnd::MmiEditBottomClick() {}
void TMainWnd::MmiEditSelectClick() {}
void TMainWnd::MmiEditSetCateClick() {}
void TMainWnd::NameImgMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int) {}
void TMainWnd::NameImgMouseMove(int) {}
void TMainWnd::NameImgMouseUp(Qt::MouseButton) {}
void TMainWnd::AppendPaths(const QStringList&) {}
bool TMainWnd::ListKeyPress(QKeyEvent*) { return false; }
void TMainWnd::dragEnterEvent(QDragEnterEvent* event) { QMainWindow::dragEnterEvent(event); }
void TMainWnd::dropEvent(QDropEvent* event) { QMainWindow::dropEvent(event); }

}  // namespace sortena
