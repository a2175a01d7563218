// Help pages and the about dialog.
#include "app/HelpPage.h"
#include "app/Unit1.h"
#include "app/Ver.h"

namespace sortena {

void TMainWnd::MmiHelpReadMeClick()
{
    OpenPage(HelpPageUrl(Shell.ExeName(), QString::fromLatin1(ReadMePageName)), tr("はじめにお読み下さい"));
}

void TMainWnd::MmiHelpInfoClick()
{
    OpenPage(HelpPageUrl(Shell.ExeName(), QString::fromLatin1(HelpPageName)), tr("ﾍﾙﾌﾟの表示"));
}

bool TMainWnd::OpenPage(const QUrl& url, const QString& caption)
{
    if (Shell.OpenUrl(url))
        return true;
    // A desktop with no browser or file manager says nothing of its own: the window must.
    const QString where = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const QString text = tr("「%1」を開けませんでした。\n開くためのプログラムがこのデスクトップに見つかりません。").arg(where);
    Tell(tr("「%1」を開けませんでした。").arg(where));
    Shell.MessageBox(this, text, caption, MB_OK | MB_ICONWARNING);
    return false;
}

void TMainWnd::MmiHelpAboutClick()
{
    TVerDlg dlg(this);
    dlg.exec();
}

}  // namespace sortena
