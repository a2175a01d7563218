/*
 * Runs long work on a worker thread while the calling thread keeps the windows painted and, if the
 * work takes long enough, shows a progress dialog. The two sides meet in one small shared record:
 * the worker writes counts and a file name through a report function, whose result tells it
 * whether to stop, and a timer on the calling thread copies them into the dialog. A copy passes
 * through this twice, first to make the plan and then to carry it out, with the user's
 * confirmation in between. Cancelling is a request: the dialog stays up until the work itself
 * returns.
 */
#include "app/CopyProgress.h"

#include "core/CopyTags.h"
#include "extras/PictureFit.h"

#include "extras/PictureFit.h"

#include "app/AppSetup.h"
#include "app/DialogPlace.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

namespace sortena {

TCopyProgressDlg::TCopyProgressDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("CopyProgressDlg"));
    setWindowTitle(tr("コピーの実行中"));
    setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setFixedSize(370, 130);
    PlaceOverOwner(this);
    setWindowModality(Qt::ApplicationModal);

    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setGeometry(16, 14, 338, 16);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 36, 338, 18);
    ProgressBar->setTextVisible(false);
    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setGeometry(16, 62, 338, 16);
    CancelBtn = new QPushButton(tr("キャンセル"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(147, 92, 75, 25);
    // Buttons in a QDialog are auto-default, so without this the Enter key could cancel the copy.
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { RequestCancel(); });
}

void TCopyProgressDlg::SetProgress(std::size_t done, std::size_t total, const QString& fileName)
{
    SetProgress(tr("%1 / %n 件をコピーしました", nullptr, static_cast<int>(total)).arg(done), done, total, fileName);
}

void TCopyProgressDlg::SetProgress(QString count, std::size_t done, std::size_t total, const QString& fileName)
{
    // Each update replaces the whole text, so the note has to be added again every time.
    if (cancelRequested_)
        count += tr("　(中止しています)");
    CountLabel->setText(count);
    // The bar counts in per mille so that totals past the int range still fit.
    ProgressBar->setRange(0, 1000);
    // The fraction is cut off: 2 of 3 gives 666. A total of zero counts as complete, which also
    // avoids dividing by it.
    ProgressBar->setValue(total == 0 ? 1000 : static_cast<int>(double(done) * 1000.0 / double(total)));
    FileLabel->setText(QFontMetrics(FileLabel->font()).elidedText(fileName, Qt::ElideMiddle, FileLabel->width()));
    FileLabel->setToolTip(fileName);
}

// Leaves the bar as it is; RunWithProgress switches it to the busy look itself.
void TCopyProgressDlg::SetPhase(const QString& text)
{
    CountLabel->setText(text);
    FileLabel->clear();
    FileLabel->setToolTip(QString());
}

// Escape ends up here. QDialog::reject is not called, so the dialog stays open while the worker
// winds down, and with cancelling turned off the key does nothing.
void TCopyProgressDlg::reject()
{
    if (cancellable_)
        RequestCancel();
}

void TCopyProgressDlg::SetCancellable(bool cancellable)
{
    cancellable_ = cancellable;
    CancelBtn->setVisible(cancellable);
}

// Only the first request has an effect. Nothing is stopped here: the flag waits for
// RunWithProgress to pass it on to the worker.
void TCopyProgressDlg::RequestCancel()
{
    if (cancelRequested_)
        return;
    cancelRequested_ = true;
    CancelBtn->setEnabled(false);
    CancelBtn->setText(tr("中止中..."));
    CountLabel->setText(CountLabel->text() + tr("　(中止しています)"));  // until the next update
}

namespace {

// Runs work on a worker thread while the window repaints. Until the dialog shows the window takes
// no input, as it would with the dialog up; the dialog shows once the work lasts longer than
// showAfterMs, refreshed every 50 ms, and closes when the work is done.
void RunAlongsideDialog(TCopyProgressDlg& dialog, int showAfterMs, const std::function<void()>& refresh,
                        const std::function<void()>& work)
{
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        // Must be set before the quit is posted. The other way round, the first loop could use up
        // the only quit, find finished still false, and leave the second loop waiting for ever.
        finished = true;
        // Queued, because the loop belongs to the calling thread and must be left from there.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, &dialog, refresh);

    // Ends at whichever comes first, the delay or the end of the work. With a delay of 0 or less
    // the dialog shows at once, unless the work is already done.
    if (showAfterMs > 0) {
        QTimer::singleShot(showAfterMs, &loop, [&loop] { loop.quit(); });
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        // Fills the dialog before it appears, as the first tick is 50 ms away.
        refresh();
        dialog.show();
        ticker.start();
        loop.exec();
        ticker.stop();
        dialog.hide();
    }
    // The worker uses the loop and the caller's local variables by reference, so it must end
    // before they go. The join also makes the results it wrote visible to the caller without a
    // lock.
    worker.join();
}

}  // namespace

CopyRun RunCopyPlan(QWidget* owner, std::function<CopyPlan()> makePlan, const CopyRunOptions& options)
{
    // The phase the count text names; the counts themselves go through the report.
    enum class Phase { Planning, Copying, Flushing, Verifying };
    // Atomic because the worker sets it while the calling thread reads it for the count text.
    std::atomic<Phase> at{Phase::Planning};
    ProgressTexts texts;
    texts.ObjectName = QStringLiteral("CopyProgressDlg");
    texts.Title = TCopyProgressDlg::tr("コピーの実行中");
    texts.Count = [&at](std::size_t done, std::size_t total) {
        switch (at.load()) {
        case Phase::Planning: return TCopyProgressDlg::tr("ファイルを調べています…");
        case Phase::Flushing: return TCopyProgressDlg::tr("書き込み中…　取り外さないでください");
        case Phase::Verifying: return TCopyProgressDlg::tr("読み戻して確かめています…　取り外さないでください");
        default: return TCopyProgressDlg::tr("%1 / %n 件をコピーしました", nullptr, static_cast<int>(total)).arg(done);
        }
    };

    CopyRun run;
    bool cancelled = false;
    RunWithProgress(owner, texts, options.ShowAfterMs, [&](const ProgressReport& report) {
        // Reporting a total of 0 selects the phase text and the busy bar. The return value is
        // false once Cancel was pressed.
        if (!report(0, 0, std::string()))
            cancelled = true;
        run.Plan = makePlan();
        if (options.Update && !cancelled)
            run.Update = PlanFolderUpdate(run.Plan, false, true);
        // Asks once more, to catch a Cancel pressed while the plan was being made.
        cancelled = cancelled || !report(0, 0, std::string());
    });
    if (cancelled) {
        run.Result.Cancelled = true;
        return run;
    }
    // With an update planned only ConfirmUpdate is asked, otherwise only Confirm; a callback that
    // is not set counts as consent. Both run on the calling thread, with no progress dialog up. A
    // refusal returns the plan without setting Started or Cancelled.
    if (run.Update ? options.ConfirmUpdate && !options.ConfirmUpdate(run.Plan, *run.Update)
                   : options.Confirm && !options.Confirm(run.Plan))
        return run;
    run.Started = true;

    RunWithProgress(owner, texts, options.ShowAfterMs, [&](const ProgressReport& report) {
        // What was reported last, told again when the run asks whether Cancel was pressed.
        std::size_t done = 0;
        std::size_t total = 0;
        std::string current;
        RunCallbacks callbacks;
        // The report is the only way to read the Cancel flag and it also overwrites the shown
        // counts, so the last ones are sent again to keep the bar where it is.
        callbacks.CancelRequested = [&] { return !report(done, total, current); };
        callbacks.FitPicture = &FitPicture;
        callbacks.WriteTags = [](int fd, std::string_view name, const CopyTagRequest& request, int* error) {
            return WriteCopyTags(fd, name, request, error);
        };
        callbacks.OnProgress = [&](const RunProgress& p) {
            at = p.Flushing ? Phase::Flushing : p.Verifying ? Phase::Verifying : Phase::Copying;
            // While the medium is written or read back the bar only shows that the work goes on.
            const bool busy = p.Flushing || p.Verifying;
            // A total of 0 makes refresh show the phase text in place of counts.
            done = busy ? 0 : p.Done;
            total = busy ? 0 : p.Total;
            current = p.Current && !busy ? p.Current->Source + ConvertingText(p.Converting) : std::string();
            report(done, total, current);
            if (p.Current && options.BeforeEntry)
                options.BeforeEntry(p.Done);  // the entries before it are done
        };
        // A null update means that none was planned.
        run.Result = ExecutePlan(run.Plan, callbacks, run.Update ? &*run.Update : nullptr);
    });
    return run;
}

void RunWithProgress(QWidget* owner, const ProgressTexts& texts, int showAfterMs,
                     const std::function<void(const ProgressReport&)>& work)
{
    // Lives on this stack frame, which outlasts the worker because RunAlongsideDialog joins it
    // before returning. The lock keeps the two counts and the name from the same report together;
    // Cancel is atomic, as it is set without the lock.
    struct Shared {
        std::mutex Lock;
        std::size_t Done = 0;
        std::size_t Total = 0;
        std::string Current;
        std::atomic<bool> Cancel{false};
    } shared;

    const ProgressReport report = [&shared](std::size_t done, std::size_t total, const std::string& current) {
        std::lock_guard<std::mutex> lock(shared.Lock);
        shared.Done = done;
        shared.Total = total;
        shared.Current = current;
        return !shared.Cancel.load();
    };

    TCopyProgressDlg dialog(owner);
    dialog.setObjectName(texts.ObjectName);
    dialog.setWindowTitle(texts.Title);
    dialog.SetCancellable(texts.Cancellable);
    auto refresh = [&] {
        std::size_t done;
        std::size_t total;
        QString current;
        {
            // Held only for the copy, so the worker's next report does not wait for the widgets to
            // be updated.
            std::lock_guard<std::mutex> lock(shared.Lock);
            done = shared.Done;
            total = shared.Total;
            current = QString::fromStdString(shared.Current);
        }
        if (total == 0) {
            dialog.SetPhase(texts.Count(done, total));
            // An empty range is how QProgressBar shows work of unknown length. SetProgress puts
            // the range back to 0 to 1000 on its next call.
            dialog.ProgressBar->setRange(0, 0);
        } else {
            dialog.SetProgress(texts.Count(done, total), done, total, current);
        }
        // Picks up requests that did not come from the button, such as Escape, at the next tick.
        if (dialog.CancelRequested())
            shared.Cancel = true;
    };
    // A click reaches the worker's next report directly, without waiting for a tick.
    QObject::connect(dialog.CancelBtn, &QPushButton::clicked, &dialog, [&] { shared.Cancel = true; });

    RunAlongsideDialog(dialog, showAfterMs, refresh, [&] { work(report); });
}

}  // namespace sortena
