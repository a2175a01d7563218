/*
 * Plays the user's part in window tests: a question is recorded first, then answered from the
 * front of its queue, and that answer is used up. When the queue is empty the test is marked as
 * failed and the question counts as cancelled. qFail does not leave the function, so a value must
 * still be returned after it.
 */
#include "ScriptedDesktop.h"

#include <QFileInfo>
#include <QTest>

namespace sortena {

int ScriptedDesktop::MessageBox(QWidget*, const QString& text, const QString& caption, unsigned flags)
{
    Message m{text, caption, flags};
    Messages.append(m);
    // Runs before the queue is looked at, so the hook may still add the answer to this very
    // message.
    if (OnMessage)
        OnMessage(m);
    if (MessageAnswers.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + text), __FILE__, __LINE__);
        return IDCANCEL;
    }
    int answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    return answer;
}

bool ScriptedDesktop::Execute(QWidget*, FileDialog& dialog)
{
    Dialogs.append(dialog);
    if (FileAnswers.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected file dialog: ") + dialog.Title), __FILE__, __LINE__);
        return false;
    }
    std::optional<QStringList> answer = FileAnswers.front();
    FileAnswers.pop_front();
    // A cancelled dialog is left unchanged and uses up no filter answer.
    if (!answer || answer->isEmpty())
        return false;
    dialog.Files = *answer;
    dialog.FileName = answer->first();
    // As the real dialog: it leaves the filter and the folder of the choice behind.
    dialog.Directory = QFileInfo(dialog.FileName).absolutePath();
    if (!FilterAnswers.empty()) {
        dialog.FilterIndex = FilterAnswers.front();
        FilterAnswers.pop_front();
    }
    return true;
}

std::optional<QString> ScriptedDesktop::BrowseForFolder(QWidget*, const QString& title, const QString& start)
{
    FolderTitles.append(title);
    FolderStarts.append(start);
    if (FolderAnswers.empty()) {
        QTest::qFail("unexpected folder browser", __FILE__, __LINE__);
        return std::nullopt;
    }
    // The answer is copied out first, as pop_front destroys the element.
    const bool chosen = FolderAnswers.front().has_value();
    const QString folder = chosen ? *FolderAnswers.front() : QString();
    FolderAnswers.pop_front();
    if (!chosen)
        return std::nullopt;
    return folder;
}

bool ScriptedDesktop::OpenUrl(const QUrl& url)
{
    OpenedUrls.append(url);
    return !OpenFails;
}

QString ScriptedDesktop::ExeName() const
{
    return Exe;
}

}  // namespace sortena
