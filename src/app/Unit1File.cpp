// List files: New, Open, Save, Save As, Exit and the save prompt.
#include "Unit1.h"

#include <QCloseEvent>

namespace sortena {

void TMainWnd::InitFileDialogs() {}
void TMainWnd::MmiFileNewClick() {}
void TMainWnd::MmiFileOpenClick() {}
void TMainWnd::MmiFileSaveClick() {}
void TMainWnd::MmiFileSaveAsClick() {}
void TMainWnd::MmiFileExitClick() { close(); }
void TMainWnd::closeEvent(QCloseEvent* event) { event->accept(); }

}  // namespace sortena
