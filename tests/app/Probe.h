// The window tests' view of what only the main window holds. The list, its format and its file are
// the document's, reached through TMainWnd::Document().
#pragma once

#include "app/Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace sortena {

struct TMainWndProbe {
    TMainWnd& W;

    std::int32_t& BaseWidth() { return W.BaseWidth; }
    std::int32_t& BaseHeight() { return W.BaseHeight; }
    std::int32_t& LineHeight() { return W.LineHeight; }
    bool& Dragging() { return W.Dragging; }
    ProgramOptions& Options() { return W.Options; }
    const std::string& SettingsFileName() { return W.SettingsFileName; }
    FileDialog& ItemOpenDlg() { return W.ItemOpenDlg; }
    FileDialog& FileOpenDlg() { return W.FileOpenDlg; }
    FileDialog& SaveDialog() { return W.SaveDialog; }

    void DrawList() { W.DrawList(); }
    void ExecNumberCopy(bool selectedOnly) { W.ExecNumberCopy(selectedOnly); }
    // The status bar's line.
    QString StatusText() { return W.StatusLine->text(); }

    template <typename T>
    T* Find(const char* objectName)
    {
        return W.findChild<T*>(QString::fromLatin1(objectName));
    }

    // The editing unit's auto-scroll step times.
    std::int64_t& ScrollUpTime() { return W.ScrollUpTime; }
    std::int64_t& ScrollDownTime() { return W.ScrollDownTime; }

    // The copy run's progress dialog delay and the hook before each copied entry.
    int& ProgressDelayMs() { return W.ProgressDelayMs; }
    std::function<void(std::size_t)>& RunEntryHook() { return W.RunEntryHook; }
    // The sorts by the files' data: the hook after each file read, on the reading thread.
    std::function<void(std::size_t)>& ReadFileHook() { return W.ReadFileHook; }

    // Commands called as their handlers, as a menu item, button or shortcut would call them, even
    // while no such item is there to press.
    void SelectAll() { W.MmiEditSelectClick(); }
    void Delete() { W.MmiEditDelClick(); }
    void MoveToBottom() { W.MmiEditBottomClick(); }
    void SortByName() { W.MmiEditSortNameClick(); }
    void Reverse() { W.MmiEditSortReverseClick(); }
    void Undo() { W.MmiEditUndoClick(); }
    void NewList() { W.MmiFileNewClick(); }
    void OpenList(const QString& path) { W.OpenList(path); }
    void PressRow(int y) { W.NameImgMouseDown(Qt::LeftButton, Qt::NoModifier, y); }
};

}  // namespace sortena
