// The preview of a copy run.
#include "app/Unit1.h"

#include "app/Preview.h"

namespace sortena {

void TMainWnd::MmiRunPreviewClick()
{
    PreviewActions actions;
    actions.Snapshot = [this] { return PreviewInput{Doc, DeviceFormatsOf(Options), CopyTagsOf(Options)}; };
    actions.RunAll = [this] { MmiRunNumberClick(); };
    actions.RunSelected = [this] { MmiRunNumSelectClick(); };
    TPreviewDlg dlg(this, std::move(actions));
    dlg.exec();
}

}  // namespace sortena
