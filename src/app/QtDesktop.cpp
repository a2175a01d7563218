/*
 * Carries out the program's desktop requests with Qt: message boxes, file and folder dialogs,
 * opening a URL and finding the program's own path. Callers speak in Windows terms, with MB_
 * flags, ID results and filter numbers from 1, and the methods translate to Qt's terms and back.
 * The dialogs are modal, so each call returns once the user has answered. No state is kept here
 * between calls; what a file dialog should remember is written back into the caller's FileDialog.
 */
#include "app/Desktop.h"

#include "platform/System.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace sortena {

int QtDesktop::MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags)
{
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(caption);
    box.setText(text);
    // Bits 4 to 7 of the flags choose the icon, bits 0 to 3 the set of buttons.
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Choice {
        QMessageBox::StandardButton Button;
        int Result;
    };
    // The order matters, since the first choice becomes the default button.
    QList<Choice> choices;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    // A button set not listed here falls back to OK alone.
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.Button;
    box.setStandardButtons(buttons);
    box.setDefaultButton(choices.front().Button);  // the first button is the default, as on Windows
    // The close box and Esc answer Cancel where there is one, else the only button.
    if (flags == MB_YESNO)
        box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices) {
        if (clicked == box.button(c.Button))
            return c.Result;
    }
    // Reached when the box closed without one of the choices being clicked.
    return (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
}

bool QtDesktop::Execute(QWidget* owner, FileDialog& dialog)
{
    QFileDialog box(owner, dialog.Title);
    box.setObjectName(dialog.ObjectName);
    // Qt's own dialog: the same on every desktop, and one that tests can answer.
    box.setOption(QFileDialog::DontUseNativeDialog, true);
    box.setNameFilters(dialog.Filters);
    // Filters are numbered from 1, so 2 selects Filters.at(1). A number outside the list leaves
    // the dialog's own choice.
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= dialog.Filters.size())
        box.selectNameFilter(dialog.Filters.at(dialog.FilterIndex - 1));
    if (dialog.Save) {
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setFileMode(QFileDialog::AnyFile);
        // An existing name is accepted without a question, so asking about it is left to the
        // caller.
        box.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        box.setAcceptMode(QFileDialog::AcceptOpen);
        // Without MultiSelect a name that does not exist can be entered and returned too.
        box.setFileMode(dialog.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    }
    box.setDefaultSuffix(dialog.DefaultExt);
    if (!dialog.Directory.isEmpty())
        box.setDirectory(dialog.Directory);
    if (!dialog.FileName.isEmpty())
        box.selectFile(dialog.FileName);
    // On cancel the caller's FileDialog stays as it was.
    if (box.exec() != QDialog::Accepted)
        return false;
    dialog.Files = box.selectedFiles();
    if (dialog.Files.isEmpty())
        return false;
    // From here on FileName is the first chosen path, also when several were chosen.
    dialog.FileName = dialog.Files.first();
    // The next time the dialog opens where the user left it.
    if (const qsizetype filter = dialog.Filters.indexOf(box.selectedNameFilter()); filter >= 0)
        dialog.FilterIndex = static_cast<int>(filter) + 1;
    dialog.Directory = box.directory().absolutePath();
    return true;
}

// Gives nothing when the user cancels, which the caller can tell apart from any folder.
std::optional<QString> QtDesktop::BrowseForFolder(QWidget* owner, const QString& title, const QString& start)
{
    QFileDialog box(owner, title, start);
    box.setObjectName(QStringLiteral("BrowseForFolder"));
    box.setOption(QFileDialog::DontUseNativeDialog, true);
    box.setFileMode(QFileDialog::Directory);
    box.setOption(QFileDialog::ShowDirsOnly, true);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(box.selectedFiles().first());
}

bool QtDesktop::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// The platform's answer comes first; Qt's is used only when that is empty.
QString QtDesktop::ExeName() const
{
    std::string path = platform::ExecutablePath();
    if (!path.empty())
        return QString::fromStdString(path);
    return QCoreApplication::applicationFilePath();
}

}  // namespace sortena
