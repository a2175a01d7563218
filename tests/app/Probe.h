// The window tests' view of the main window's private state.
#pragma once

#include "app/Unit1.h"

#include <QApplication>
#include <QWidget>

namespace sortena {

struct TMainWndProbe {
    TMainWnd& W;

    std::int32_t& BaseWidth() { return W.BaseWidth; }
    std::int32_t& BaseHeight() { return W.BaseHeight; }
    std::vector<bool>& SelList() { return W.Doc.SelList; }
    std::int32_t& SelCount() { return W.Doc.SelCount; }
    std::int32_t& LineHeight() { return W.LineHeight; }
    bool& EditFlag() { return W.Doc.EditFlag; }
    bool& Dragging() { return W.Dragging; }
    bool& FailIfExists() { return W.Doc.FailIfExists; }
    std::string& ListFileName() { return W.Doc.ListFileName; }
    std::vector<TData>& DataList() { return W.Doc.DataList; }
    std::string& PreStr() { return W.Doc.Format.PreStr; }
    std::string& PstStr() { return W.Doc.Format.PstStr; }
    std::int32_t& KetaNum() { return W.Doc.Format.KetaNum; }
    std::int32_t& InitNum() { return W.Doc.Format.InitNum; }
    const std::string& SettingsFileName() { return W.SettingsFileName; }
    FileDialog& ItemOpenDlg() { return W.ItemOpenDlg; }
    FileDialog& FileOpenDlg() { return W.FileOpenDlg; }
    FileDialog& SaveDialog() { return W.SaveDialog; }

    void DrawList() { W.DrawList(); }
    void ExecNumberCopy(bool selectedOnly) { W.ExecNumberCopy(selectedOnly); }

    // Puts entries into the list as the core makes them, none selected.
    void Fill(const std::vector<TData>& entries) { W.Doc.SetEntries(entries); }

    template <typename T>
    T* Find(const char* objectName)
    {
        return W.findChild<T*>(QString::fromLatin1(objectName));
    }

    // The editing unit's selection anchor and auto-scroll step times.
    std::int32_t& SelAnchor() { return W.Doc.SelAnchor; }
    std::int64_t& ScrollUpTime() { return W.ScrollUpTime; }
    std::int64_t& ScrollDownTime() { return W.ScrollDownTime; }

    // The copy run's progress dialog delay and the hook before each copied entry.
    int& ProgressDelayMs() { return W.ProgressDelayMs; }
    std::function<void(std::size_t)>& RunEntryHook() { return W.RunEntryHook; }
};

}  // namespace sortena
