// Help pages and the about dialog.
#include "app/HelpPage.h"
#include "app/Unit1.h"
#include "app/Ver.h"

namespace sortena {

// A page that cannot be found or opened brings no message from here: the desktop shows what it
// shows for any file it cannot open.
void TMainWnd::MmiHelpReadMeClick()
{
    Shell.OpenUrl(HelpPageUrl(Shell.ExeName(), QString::fromLatin1(ReadMePageName)));
}

void TMainWnd::MmiHelpInfoClick()
{
    Shell.OpenUrl(HelpPageUrl(Shell.ExeName(), QString::fromLatin1(HelpPageName)));
}

void TMainWnd::MmiHelpAboutClick()
{
    TVerDlg dlg(this);
    dlg.exec();
}

}  // namespace sortena
