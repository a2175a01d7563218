// Help pages and the about dialog.
#include "Unit1.h"

namespace sortena {

void TMainWnd::MmiHelpReadMeClick() {}
void TMainWnd::MmiHelpInfoClick() {}
void TMainWnd::MmiHelpAboutClick() {}

}  // namespace sortena
