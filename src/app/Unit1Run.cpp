// The numbered copy: the format dialog, the output directory, the copy run.
#include "Unit1.h"

namespace sortena {

void TMainWnd::MmiEditSetFmtClick() {}
void TMainWnd::MmiEditOutDirClick() {}
void TMainWnd::MmiRunNumberClick() { ExecNumberCopy(false); }
void TMainWnd::MmiRunNumSelectClick() { ExecNumberCopy(true); }
void TMainWnd::ExecNumberCopy(bool) {}

}  // namespace sortena
