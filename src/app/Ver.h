// The about dialog: the program's name and version, and its terms of use (the licence, in
// Japanese and in English). It has no logic of its own.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sortena {

class TVerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVerDlg(QWidget* owner);

    // The terms shown in the memo: the Japanese text, then the English licence it renders; the
    // English face shows the licence alone.
    static QString TermsText();

    QPushButton* OK;
    QFrame* PanelInfo;
    QLabel* Label2 = nullptr;
    QLabel* IconImg;
    QLabel* CopyrightLabel;
    QPlainTextEdit* Memo1;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The title's colour, as the palette has it: a theme changed while the dialog is up repaints it.
    void ColourTitle();
};

}  // namespace sortena
