// The preview of a copy run.
#include "app/Unit1.h"

#include "app/Preview.h"
#include "core/DeviceRun.h"
#include "platform/System.h"

namespace sortena {

QString TMainWnd::DeviceProblemText(const std::string& problem)
{
    return tr("%1 編集 → 連番書式設定の「機器」で選び直して下さい。").arg(QString::fromStdString(problem));
}

// Runs the preview modally. The dialog gets its data and its three run commands as callbacks into
// this window, so a run started there passes through the same checks as one from the menu.
void TMainWnd::MmiRunPreviewClick()
{
    PreviewActions actions;
    // Options are read at each call, not when the dialog opens.
    actions.Snapshot = [this] {
        PreviewInput input{Doc, {}, {}, {}, {}};
        input.Formats = DeviceFormatsOf(Options);
        input.Tags = CopyTagsOf(Options);
        input.Device = ChoiceOf(Options.Device, Options.FolderSize, DeviceProfileFolders(platform::ExecutablePath()),
                                input.DeviceProblem);
        // Wrapped only when set, as the added advice would make an empty problem look like one.
        if (!input.DeviceProblem.empty())
            input.DeviceProblem = DeviceProblemText(input.DeviceProblem).toStdString();
        return input;
    };
    actions.RunAll = [this] { MmiRunNumberClick(); };
    actions.RunSelected = [this] { MmiRunNumSelectClick(); };
    actions.RunUpdate = [this] { MmiRunUpdateClick(); };
    TPreviewDlg dlg(this, std::move(actions));
    dlg.exec();
}

}  // namespace sortena
