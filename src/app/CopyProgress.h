// Running a copy from a window: the plan is made (looking at the disk) and run on a worker thread
// while the window keeps repainting; a run that lasts longer than about half a second shows a
// progress dialog with a Cancel button, which stops the run after the file at hand. Other long work
// of the window (reading the files for a sort, undoing a run) goes the same way.
#pragma once

#include "core/CopyPlan.h"
#include "core/UpdateRun.h"

#include <QDialog>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sortena {

class TCopyProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCopyProgressDlg(QWidget* owner);

    void SetProgress(std::size_t done, std::size_t total, const QString& fileName);
    // The same with a count text of the caller's (the dialog also shows work other than copying).
    void SetProgress(QString count, std::size_t done, std::size_t total, const QString& fileName);
    // While the files are looked at before the first copy, and while a removable medium is written.
    void SetPhase(const QString& text);
    bool CancelRequested() const { return cancelRequested_; }
    // Work that cannot stop halfway: no Cancel button, and nothing asks to cancel.
    void SetCancellable(bool cancellable);

    // Esc and the close box ask to cancel; the dialog closes when the run has stopped.
    void reject() override;

    QLabel* CountLabel;
    QProgressBar* ProgressBar;
    QLabel* FileLabel;
    QPushButton* CancelBtn;

private:
    void RequestCancel();
    bool cancelRequested_ = false;
    bool cancellable_ = true;
};

struct CopyRunOptions {
    int ShowAfterMs = 500;  // the dialog appears only if the run lasts longer
    // Called on the worker thread before each entry is copied, with its position in the plan.
    std::function<void(std::size_t)> BeforeEntry;
    // Called on the GUI thread with the plan made, before anything is copied: false stops there.
    std::function<bool(const CopyPlan&)> Confirm;
    // An update of the output folder in place: planned beside the plan, asked by ConfirmUpdate in
    // place of Confirm.
    bool Update = false;
    std::function<bool(const CopyPlan&, const FolderUpdate&)> ConfirmUpdate;
};

struct CopyRun {
    CopyPlan Plan;  // reads the list it was made from: the caller keeps that list
    RunResult Result;
    std::optional<FolderUpdate> Update;  // with CopyRunOptions::Update
    bool Started = false;  // false when cancelled while planning, or not confirmed: nothing was tried
};

// Makes the plan, asks Confirm, and runs it, returning when the run is over, cancelled or refused.
CopyRun RunCopyPlan(QWidget* owner, std::function<CopyPlan()> makePlan, const CopyRunOptions& options = {});

// Other long work in the same way: on a worker thread, with the progress dialog (under its own
// title and count text) once it lasts longer than showAfterMs. The work reports with the function
// it is given, which returns false once Cancel was pressed; the work should then stop.
struct ProgressTexts {
    QString ObjectName;
    QString Title;
    // The count text; with a total of 0 the bar only shows that the work goes on.
    std::function<QString(std::size_t done, std::size_t total)> Count;
    bool Cancellable = true;  // false: no Cancel button, and Esc and the close box do nothing
};
using ProgressReport = std::function<bool(std::size_t done, std::size_t total, const std::string& current)>;
void RunWithProgress(QWidget* owner, const ProgressTexts& texts, int showAfterMs,
                     const std::function<void(const ProgressReport&)>& work);

}  // namespace sortena
