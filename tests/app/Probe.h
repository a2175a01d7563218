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
    std::vector<bool>& SelList() { return W.SelList; }
    std::int32_t& SelCount() { return W.SelCount; }
    std::int32_t& LineHeight() { return W.LineHeight; }
    bool& EditFlag() { return W.EditFlag; }
    bool& Dragging() { return W.Dragging; }
    bool& FailIfExists() { return W.FailIfExists; }
    std::string& ListFileName() { return W.ListFileName; }
    std::vector<TData>& DataList() { return W.DataList; }
    std::string& PreStr() { return W.PreStr; }
    std::string& PstStr() { return W.PstStr; }
    std::int32_t& KetaNum() { return W.KetaNum; }
    std::int32_t& InitNum() { return W.InitNum; }
    const std::string& SettingsFileName() { return W.SettingsFileName; }
    FileDialog& ItemOpenDlg() { return W.ItemOpenDlg; }
    FileDialog& FileOpenDlg() { return W.FileOpenDlg; }
    FileDialog& SaveDialog() { return W.SaveDialog; }

    void DrawList(bool listChanged = true) { W.DrawList(listChanged); }
    void ExecNumberCopy(bool selectedOnly) { W.ExecNumberCopy(selectedOnly); }

    // Puts entries into the list as the core makes them, none selected.
    void Fill(const std::vector<TData>& entries)
    {
        W.DataList = entries;
        W.SelList.assign(entries.size(), false);
        W.SelCount = 0;
    }

    template <typename T>
    T* Find(const char* objectName)
    {
        return W.findChild<T*>(QString::fromLatin1(objectName));
    }

    // The editing unit's selection anchor and auto-scroll step times.
    static std::int32_t& SelAnchor() { return TMainWnd::SelAnchorState(); }
    static std::int64_t& ScrollUpTime() { return TMainWnd::ScrollUpTimeState(); }
    static std::int64_t& ScrollDownTime() { return TMainWnd::ScrollDownTimeState(); }

    // The copy run's progress dialog delay and the hook before each copied entry.
    int& ProgressDelayMs() { return W.ProgressDelayMs; }
    std::function<void(std::size_t)>& RunEntryHook() { return W.RunEntryHook; }
};

}  // namespace sortena
