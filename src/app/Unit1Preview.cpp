// The preview of a copy run.
#include "app/Unit1.h"

#include "app/Preview.h"

namespace sortena {

void TMainWnd::MmiRunPreviewClick()
{
    PreviewActions actions;
    actions.Snapshot = [this] { return PreviewInput{Doc}; };
    actions.RunAll = [this] { MmiRunNumberClick(); };
    actions.RunSelected = [this] { MmiRunNumSelectClick(); };
    actions.RunUpdate = [this] { MmiRunUpdateClick(); };
    TPreviewDlg dlg(this, std::move(actions));
    dlg.exec();
}

}  // namespace sortena
