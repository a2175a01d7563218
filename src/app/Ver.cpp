#include "app/Ver.h"

#include "app/AppIcon.h"
#include "app/AppSetup.h"
#include "app/DialogPlace.h"
#include "core/Translate.h"
#include "core/Version.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace sortena {

namespace {

QString ReadResource(const QString& name)
{
    QFile file(name);
    // A resource that can't be opened yields an empty string, so the terms box lacks that text and
    // no error is raised.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The designed sizes fit the Windows faces; the Japanese faces here run wider and taller, so a
// caption that would be cut gets the room it needs from its designed top-left corner.
void PlaceCaption(QWidget* w, QRect design)
{
    const QSize hint = w->sizeHint();
    // The larger of design and hint wins in each direction: a caption designed 267 wide with a
    // hint of 300 gets 300, while a hint of 200 leaves it at 267.
    w->setGeometry(design.left(), design.top(), std::max(design.width(), hint.width()),
                   std::max(design.height(), hint.height()));
}

}  // namespace

QString TVerDlg::TermsText()
{
    // The licence itself is English; the Japanese face puts its Japanese rendering first.
    if (CurrentLanguage() == Language::English)
        return ReadResource(QStringLiteral(":/sortena/LICENSE"));
    return ReadResource(QStringLiteral(":/sortena/LICENSE.ja.txt")) + QStringLiteral("\n") +
           ReadResource(QStringLiteral(":/sortena/LICENSE"));
}

void TVerDlg::ColourTitle()
{
    // Navy on a light window; on a dark one a light blue, which reads there as navy does on white.
    QPalette titlePalette = Label2->palette();
    // Lightness runs from 0 to 255, so 128 splits it in half. The dialog's own palette is judged,
    // not the label's, whose text colour is changed here.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    titlePalette.setColor(QPalette::WindowText, dark ? QColor(150, 170, 255) : QColor(0, 0, 128));
    Label2->setPalette(titlePalette);
}

void TVerDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event can come before the title label exists, hence the null test. Recolouring sets only
    // the label's palette, so it does not bring the dialog back here.
    if (event->type() == QEvent::PaletteChange && Label2)
        ColourTitle();
}

TVerDlg::TVerDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("VerDlg"));
    setWindowTitle(tr("バージョン情報"));
    setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    // The fixed positions below rely on this size: the panel fills the width down to 193, the
    // terms run from 201 to 344 and the button from 352 to 377.
    setFixedSize(392, 396);
    PlaceOverOwner(this);

    PanelInfo = new QFrame(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelInfo->setLineWidth(1);
    PanelInfo->setGeometry(0, 0, 392, 193);

    Label2 = new QLabel(tr("ソルテナ version. %1 ").arg(QStringLiteral(SORTENA_VERSION)), PanelInfo);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont titleFont = WindowsFont(QStringLiteral("MS UI Gothic"), 24);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    Label2->setFont(titleFont);
    ColourTitle();
    // Placed after the font is set, since the size hint is measured with it.
    PlaceCaption(Label2, QRect(40, 32, 267, 24));

    IconImg = new QLabel(PanelInfo);
    IconImg->setObjectName(QStringLiteral("IconImg"));
    IconImg->setPixmap(QPixmap::fromImage(PaintAppIcon(48)));
    IconImg->setGeometry(40, 96, 48, 48);

    CopyrightLabel = new QLabel(tr("並べた順に連番を付けてコピーするツール\n"
                                    "Copyright (c) 2026 the sortena developers\n"
                                    "MIT ライセンス（下の利用条件をご覧下さい）"),
                                PanelInfo);
    CopyrightLabel->setObjectName(QStringLiteral("CopyrightLabel"));
    PlaceCaption(CopyrightLabel, QRect(100, 96, 260, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(TermsText());
    Memo1->setGeometry(12, 201, 368, 143);

    OK = new QPushButton(tr("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(152, 352, 75, 25);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    OK->setFocus();
}

}  // namespace sortena
