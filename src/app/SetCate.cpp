#include "app/SetCate.h"

#include "app/AppSetup.h"
#include "app/Desktop.h"
#include "app/DialogPlace.h"
#include "core/ListOps.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace sortena {

TSetCateDlg::TSetCateDlg(QWidget* owner, Desktop& shell)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      Shell(shell)
{
    setObjectName(QStringLiteral("SetCateDlg"));
    setWindowTitle(tr("カテゴリ設定ダイアログ"));
    setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setFixedSize(231, 99);
    PlaceOverOwner(this);

    Label1 = new QLabel(tr("カテゴリ"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The designed 41 x 12 was measured for the Windows face; the Japanese faces here need more.
    const QSize hint = Label1->sizeHint();
    Label1->setGeometry(24, 24, std::max(41, hint.width()), std::max(12, hint.height()));

    CateSelect = new QComboBox(this);
    CateSelect->setObjectName(QStringLiteral("CateSelect"));
    CateSelect->setGeometry(88, 24, 89, 20);
    CateSelect->setEditable(true);
    // What the user types is the category as typed: no completion, no new items from Enter.
    CateSelect->setCompleter(nullptr);
    CateSelect->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& code : CategoryCodes())
        CateSelect->addItem(QString::fromStdString(code));
    CateSelect->setCurrentIndex(0);
    CateSelect->setEditText(QString::fromLatin1(DefaultCategory));

    OK = new QPushButton(tr("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(96, 64, 57, 25);
    // In the language of the other dialogs (Qt's own say キャンセル in the Japanese face).
    Cancel = new QPushButton(tr("キャンセル"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(160, 64, 59, 25);
    // Enter is OK, which still checks the text; Esc cancels (QDialog).
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &TSetCateDlg::accept);
    connect(Cancel, &QPushButton::clicked, this, &TSetCateDlg::reject);

    Label1->setBuddy(CateSelect);  // names the box for a screen reader
    CateSelect->setFocus();
}

// Takes the text unchecked; an invalid one is caught when the user presses OK.
void TSetCateDlg::SetCategory(const QString& text)
{
    CateSelect->setEditText(text);
}

QString TSetCateDlg::Category() const
{
    return CateSelect->currentText();
}

// Overrides QDialog::accept, so Enter and a click on OK both pass the check. On a refusal the base
// class is not called and the dialog stays open, with the text selected so that typing replaces
// it.
void TSetCateDlg::accept()
{
    if (!IsValidCategory(Category().toStdString())) {
        Shell.MessageBox(this,
                         tr("カテゴリに次の文字は使えません。\n"
                            ",   \\   /   :   *   ?   \"   <   >   |   と制御文字\n"
                            "別のカテゴリを入力して下さい。"),
                         tr("カテゴリ設定"), MB_OK | MB_ICONWARNING);
        CateSelect->setFocus();
        CateSelect->lineEdit()->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace sortena
