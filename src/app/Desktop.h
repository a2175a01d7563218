// The seam between the windows and the desktop: message boxes, file dialogs, the folder browser,
// opening a page or folder, and the executable's path. The product uses QtDesktop; tests hand in
// a scripted one.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QWidget;

namespace sortena {

// Message box flags and answers, with the Win32 values the windows' texts were written for.
enum MessageBoxFlags : unsigned {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_ICONERROR = 0x10,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// A file dialog component of a window. It lives as long as its window, so it offers the file name,
// the filter and the folder chosen in it last time.
struct FileDialog {
    QString ObjectName;
    QString Title;
    QStringList Filters;  // Qt's form: "MP3ファイル (*.mp3)"
    int FilterIndex = 1;  // counted from 1
    bool Save = false;
    bool MultiSelect = false;
    QString DefaultExt;   // without the dot; added to a name typed without an extension
    QString FileName;     // offered when the dialog opens; the chosen file after it closed
    QString Directory;    // where the dialog opens, when not empty; the chosen file's folder after it closed
    QStringList Files;    // every chosen file, in the dialog's order
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Shows a modal message box; returns the ID* value of the button pressed.
    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) = 0;
    // Runs the dialog; true when the user chose, with FileName, Files, FilterIndex and Directory set.
    virtual bool Execute(QWidget* owner, FileDialog& dialog) = 0;
    // The folder browser, opening at start; nullopt when cancelled.
    virtual std::optional<QString> BrowseForFolder(QWidget* owner, const QString& title, const QString& start) = 0;
    // Opens a page or a folder with the program the desktop has for it; false when none would.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Full path of the running executable.
    virtual QString ExeName() const = 0;
};

class QtDesktop : public Desktop {
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override;
    bool Execute(QWidget* owner, FileDialog& dialog) override;
    std::optional<QString> BrowseForFolder(QWidget* owner, const QString& title, const QString& start) override;
    bool OpenUrl(const QUrl& url) override;
    QString ExeName() const override;
};

}  // namespace sortena
