// The category dialog: the user picks one of the codes "AA" to "FF" or types any other text. It only
// collects the text; the window applies it. A text that a list file or a copy's name cannot hold is
// refused with a message, and the dialog stays open.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace sortena {

class Desktop;

class TSetCateDlg : public QDialog {
    Q_OBJECT
public:
    TSetCateDlg(QWidget* owner, Desktop& shell);

    void SetCategory(const QString& text);
    // The text of the edit field as the user left it.
    QString Category() const;

    // OK: closes with Accepted only when the text may be used as a category.
    void accept() override;

    QLabel* Label1;
    QComboBox* CateSelect;
    QPushButton* OK;
    QPushButton* Cancel;

private:
    Desktop& Shell;
};

}  // namespace sortena
