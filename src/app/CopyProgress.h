// Running a copy from a window: the plan is made (looking at the disk) and run on a worker thread
// while the window keeps repainting; a run that lasts longer than about half a second shows a
// progress dialog with a Cancel button, which stops the run after the file at hand.
#pragma once

#include "core/CopyPlan.h"

#include <QDialog>
#include <QString>

#include <cstddef>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sortena {

class TCopyProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCopyProgressDlg(QWidget* owner);

    void SetProgress(std::size_t done, std::size_t total, const QString& fileName);
    // While the files are looked at before the first copy, and while a removable medium is written.
    void SetPhase(const QString& text);
    bool CancelRequested() const { return cancelRequested_; }

    // Esc and the close box ask to cancel; the dialog closes when the run has stopped.
    void reject() override;

    QLabel* CountLabel;
    QProgressBar* ProgressBar;
    QLabel* FileLabel;
    QPushButton* CancelBtn;

private:
    void RequestCancel();
    bool cancelRequested_ = false;
};

struct CopyRunOptions {
    int ShowAfterMs = 500;  // the dialog appears only if the run lasts longer
    // Called on the worker thread before each entry is copied, with its position in the plan.
    std::function<void(std::size_t)> BeforeEntry;
};

struct CopyRun {
    CopyPlan Plan;
    RunResult Result;
};

// Makes the plan and runs it, returning when the run is over, cancelled or refused.
CopyRun RunCopyPlan(QWidget* owner, std::function<CopyPlan()> makePlan, const CopyRunOptions& options = {});

}  // namespace sortena
