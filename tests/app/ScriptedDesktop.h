// A Desktop for window tests: answers come from queues the test fills, and every question asked
// and every page opened is recorded. An unexpected question fails the test.
#pragma once

#include "app/Desktop.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

namespace sortena {

class ScriptedDesktop : public Desktop {
public:
    struct Message {
        QString Text;
        QString Caption;
        unsigned Flags;
    };

    // Answers for the next questions, used in order.
    std::deque<int> MessageAnswers;
    // For each file dialog: the files chosen, or nullopt for Cancel.
    std::deque<std::optional<QStringList>> FileAnswers;
    // The filter picked in each file dialog answered with files; when none is left, the one offered.
    std::deque<int> FilterAnswers;
    std::deque<std::optional<QString>> FolderAnswers;
    // Called with each message box as it is shown, before it is answered; may be empty.
    std::function<void(const Message&)> OnMessage;

    QList<Message> Messages;
    QList<FileDialog> Dialogs;  // each file dialog as it was when shown
    QStringList FolderTitles;
    QStringList FolderStarts;  // where each folder browser opened
    QList<QUrl> OpenedUrls;
    bool OpenFails = false;  // as a desktop with no program for the page or folder
    QString Exe;

    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override;
    bool Execute(QWidget* owner, FileDialog& dialog) override;
    std::optional<QString> BrowseForFolder(QWidget* owner, const QString& title, const QString& start) override;
    bool OpenUrl(const QUrl& url) override;
    QString ExeName() const override;
};

}  // namespace sortena
