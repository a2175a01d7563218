// Answers the next modal dialog from inside the event loop that runs it. Should the answer fail the
// test, or leave its dialog open, the dialog is rejected so that the test goes on instead of hanging.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace sortena {

class ModalAnswer {
public:
    // accept: which modal widget to answer (any, when empty).
    explicit ModalAnswer(std::function<void(QWidget*)> answer, std::function<bool(QWidget*)> accept = {})
        : Answer(std::move(answer)), Accept(std::move(accept))
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || Answered || (Accept && !Accept(modal)))
                return;
            Answered = true;
            Timer.stop();
            QPointer<QWidget> guard(modal);
            Answer(modal);
            if (QTest::currentTestFailed() && guard) {
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->done(QDialog::Rejected);
            }
        });
        Timer.start(10);
        // An answer that does not close its dialog must not hang the suite. done(), not reject():
        // the progress dialog takes reject() as a request to cancel.
        Watchdog.setSingleShot(true);
        QObject::connect(&Watchdog, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                QTest::qFail("the dialog was left open", __FILE__, __LINE__);
                dialog->done(QDialog::Rejected);
            }
        });
        Watchdog.start(20000);
    }

    bool Answered = false;

private:
    std::function<void(QWidget*)> Answer;
    std::function<bool(QWidget*)> Accept;
    QTimer Timer;
    QTimer Watchdog;
};

}  // namespace sortena
