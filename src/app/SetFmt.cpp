#include "app/SetFmt.h"

#include "app/AppSetup.h"
#include "app/Desktop.h"
#include "app/DialogPlace.h"
#include "core/CRuntime.h"
#include "core/DeviceNames.h"
#include "core/DeviceRun.h"
#include "core/ListOps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace sortena {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* objectName, const QString& caption, QRect geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(objectName));
    // The Japanese faces here run wider than the ones the dialog was laid out for: a caption keeps
    // its place but gets the width it needs.
    geometry.setWidth(std::max(geometry.width(), QFontMetrics(l->font()).horizontalAdvance(caption)));
    l->setGeometry(geometry);
    return l;
}

std::int32_t ToInt32(std::int64_t v)
{
    // atol saturates at the ends of its range; so does this.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The digit counts the box offers; a list file's other count gets an item after them.
constexpr int OfferedDigits = 9;
// The room under the preview: two lines of the warning, enough for all but the longest ones.
constexpr int WarningRoom = 36;
// The options' group under the format's, and how much taller it makes the dialog.
constexpr int OptionsTop = 256;
constexpr int OptionsHeight = 70;
constexpr int OptionsRoom = OptionsHeight + 8;
// The device's group, below the options.
constexpr int DeviceTop = OptionsTop + OptionsRoom;
constexpr int DeviceHeight = 136;
constexpr int DeviceRoom = DeviceHeight + 8;
// The copies' tags, below the device.
constexpr int TagsTop = DeviceTop + DeviceRoom;
constexpr int TagsHeight = 92;
constexpr int TagsRoom = TagsHeight + 8;
// The smallest face the preview's text is shrunk to.
constexpr int MinSampleSize = 10;

}  // namespace

class TypedLimitEdit::Limit : public QValidator {
public:
    Limit(int typed, QObject* parent) : QValidator(parent), Typed(typed) {}
    State validate(QString& input, int&) const override
    {
        return input.size() <= std::max(Typed, Current) ? Acceptable : Invalid;
    }
    int Typed;
    int Current = 0;  // length of the text before the edit at hand
};

TypedLimitEdit::TypedLimitEdit(int typedLimit, QWidget* parent) : QLineEdit(parent), limit_(new Limit(typedLimit, this))
{
    setValidator(limit_);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { limit_->Current = int(t.size()); });
}

void TypedLimitEdit::SetTextUnlimited(const QString& text)
{
    limit_->Current = std::max(limit_->Current, int(text.size()));
    setText(text);
}

TSetFmtDlg::TSetFmtDlg(QWidget* owner, Desktop& shell)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      Shell(shell)
{
    setObjectName(QStringLiteral("SetFmtDlg"));
    setWindowTitle(tr("書式設定ダイアログ"));
    setFont(WindowsFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setFixedSize(370, 300 + OptionsRoom + DeviceRoom + TagsRoom);
    PlaceOverOwner(this);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(160, 264 + OptionsRoom + DeviceRoom + TagsRoom, 75, 25);
    // In the language of the other dialogs (Qt's own say キャンセル in the Japanese face).
    Cancel = new QPushButton(tr("キャンセル"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(256, 264 + OptionsRoom + DeviceRoom + TagsRoom, 75, 25);
    // Enter is OK, which still checks the texts; Esc cancels (QDialog).
    OK->setDefault(true);

    GroupBox1 = new QGroupBox(tr("書式情報"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(24, 24, 321, 225);
    PreLabel = MakeLabel(GroupBox1, "PreLabel", tr("接頭語"), QRect(24, 24, 36, 12));
    PstLabel = MakeLabel(GroupBox1, "PstLabel", tr("接尾語"), QRect(168, 24, 36, 12));
    PreEdit = new QLineEdit(GroupBox1);
    PreEdit->setObjectName(QStringLiteral("PreEdit"));
    PreEdit->setGeometry(64, 24, 73, 20);
    PstEdit = new QLineEdit(GroupBox1);
    PstEdit->setObjectName(QStringLiteral("PstEdit"));
    PstEdit->setGeometry(208, 24, 73, 20);
    KetaLabel = MakeLabel(GroupBox1, "KetaLabel", tr("連番桁数"), QRect(24, 64, 48, 12));
    KetaCmb = new QComboBox(GroupBox1);
    KetaCmb->setObjectName(QStringLiteral("KetaCmb"));
    KetaCmb->setGeometry(80, 64, 57, 20);
    KetaCmb->setEditable(false);
    for (int i = 1; i <= OfferedDigits; ++i)
        KetaCmb->addItem(QString::number(i));
    KetaCmb->setMaxVisibleItems(OfferedDigits);
    KetaCmb->setCurrentIndex(-1);

    SamplePanel = new QFrame(GroupBox1);
    SamplePanel->setObjectName(QStringLiteral("SamplePanel"));
    SamplePanel->setGeometry(8, 128, 305, 49);
    SamplePanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    SamplePanel->setLineWidth(1);
    SamplePanel->setContentsMargins(2, 2, 2, 2);
    SamplePanel->setFont(WindowsFont(QStringLiteral("MS UI Gothic"), 21));
    // The ring between the frame and the image in the image's colour, light or dark theme alike.
    SamplePanel->setBackgroundRole(QPalette::Base);
    SamplePanel->setAutoFillBackground(true);
    SampleImg = new QLabel(SamplePanel);
    SampleImg->setObjectName(QStringLiteral("SampleImg"));
    SampleImg->setGeometry(3, 3, 299, 43);

    Label1 = MakeLabel(GroupBox1, "Label1", tr("連番初期値"), QRect(152, 64, 60, 12));
    InitNumEdit = new TypedLimitEdit(9, GroupBox1);
    InitNumEdit->setObjectName(QStringLiteral("InitNumEdit"));
    InitNumEdit->setGeometry(224, 64, 57, 20);
    Label2 = MakeLabel(GroupBox1, "Label2", tr("プレビュー"), QRect(8, 112, 53, 12));
    OrderWarning = new QLabel(GroupBox1);
    OrderWarning->setObjectName(QStringLiteral("OrderWarning"));
    OrderWarning->setGeometry(8, 182, 305, WarningRoom);
    OrderWarning->setWordWrap(true);
    OrderWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each field is named by its label for a screen reader, not by the group around them.
    PreLabel->setBuddy(PreEdit);
    PstLabel->setBuddy(PstEdit);
    KetaLabel->setBuddy(KetaCmb);
    Label1->setBuddy(InitNumEdit);
    Label2->setBuddy(SampleImg);
    SampleImg->setAccessibleName(tr("プレビュー"));
    ColourWarning();

    // Options of the program, not of the list: the settings file keeps them, not the list file.
    GroupBox2 = new QGroupBox(tr("オプション"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(24, OptionsTop, 321, OptionsHeight);
    PerCategoryCheck = new QCheckBox(tr("連番をカテゴリごとに振り直す"), GroupBox2);
    PerCategoryCheck->setObjectName(QStringLiteral("PerCategoryCheck"));
    PerCategoryCheck->setGeometry(16, 24, 297, 18);
    PlaylistCheck = new QCheckBox(tr("プレイリストも作る"), GroupBox2);
    PlaylistCheck->setObjectName(QStringLiteral("PlaylistCheck"));
    PlaylistCheck->setGeometry(16, 46, 297, 18);

    // For a device that plays only some formats, and for a photo frame; the settings file keeps them.
    GroupBox3 = new QGroupBox(tr("機器"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(24, DeviceTop, 321, DeviceHeight);
    PlaysLabel = MakeLabel(GroupBox3, "PlaysLabel", tr("機器で再生できる形式"), QRect(16, 22, 150, 14));
    PlaysEdit = new QLineEdit(GroupBox3);
    PlaysEdit->setObjectName(QStringLiteral("PlaysEdit"));
    PlaysEdit->setGeometry(176, 20, 129, 20);
    PlaysEdit->setPlaceholderText(tr("すべて"));
    PlaysEdit->setToolTip(tr("拡張子をコンマで区切って (mp3,m4a,wma)。ほかの形式の曲は変換します (ffmpeg)"));
    ConvertLabel = MakeLabel(GroupBox3, "ConvertLabel", tr("変換先"), QRect(16, 44, 150, 14));
    ConvertCmb = new QComboBox(GroupBox3);
    ConvertCmb->setObjectName(QStringLiteral("ConvertCmb"));
    ConvertCmb->setGeometry(176, 42, 129, 20);
    for (const char* format : {"mp3", "m4a", "ogg", "opus"})
        ConvertCmb->addItem(QString::fromLatin1(format));
    FitLabel = MakeLabel(GroupBox3, "FitLabel", tr("画像を合わせる大きさ"), QRect(16, 66, 150, 14));
    FitEdit = new QLineEdit(GroupBox3);
    FitEdit->setObjectName(QStringLiteral("FitEdit"));
    FitEdit->setGeometry(176, 64, 129, 20);
    FitEdit->setPlaceholderText(tr("そのまま"));
    FitEdit->setToolTip(tr("幅x高さ (1920x1080): 写真を向きを正して縮小し、JPEG にします"));
    DeviceLabel = MakeLabel(GroupBox3, "DeviceLabel", tr("機器"), QRect(16, 88, 150, 14));
    DeviceCmb = new QComboBox(GroupBox3);
    DeviceCmb->setObjectName(QStringLiteral("DeviceCmb"));
    DeviceCmb->setGeometry(176, 86, 129, 20);
    DeviceCmb->addItem(tr("なし"), QString());
    DeviceCmb->setToolTip(tr("機器の設定 (フォルダの大きさ、名前、読める形式) をコピーに使います"));
    FolderSizeLabel = MakeLabel(GroupBox3, "FolderSizeLabel", tr("1フォルダの最大ファイル数"), QRect(16, 110, 150, 14));
    FolderSizeEdit = new QSpinBox(GroupBox3);
    FolderSizeEdit->setObjectName(QStringLiteral("FolderSizeEdit"));
    FolderSizeEdit->setGeometry(176, 108, 129, 20);
    FolderSizeEdit->setRange(0, static_cast<int>(MaxFolderSize));
    FolderSizeEdit->setSpecialValueText(tr("制限なし"));
    FolderSizeEdit->setToolTip(tr("コピーを 01、02 … のフォルダにこの数ずつ分けます。0 は制限なし"));
    DeviceLabel->setBuddy(DeviceCmb);
    FolderSizeLabel->setBuddy(FolderSizeEdit);
    // A device picked brings its folder size, which the field then holds and may change.
    connect(DeviceCmb, &QComboBox::activated, this, [this] {
        if (const DeviceProfile* profile = ChosenProfile(); profile && profile->Options.FolderSize)
            FolderSizeEdit->setValue(static_cast<int>(*profile->Options.FolderSize));
        ShowDeviceChoices();
    });

    // For a device that orders by the tags, or reads only older ones; the sources keep theirs.
    GroupBox4 = new QGroupBox(tr("コピーのタグ"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setGeometry(24, TagsTop, 321, TagsHeight);
    TagTrackCheck = new QCheckBox(tr("トラック番号をリストの順に"), GroupBox4);
    TagTrackCheck->setObjectName(QStringLiteral("TagTrackCheck"));
    TagTrackCheck->setGeometry(16, 24, 297, 18);
    TagTitleCheck = new QCheckBox(tr("タイトルの前に番号"), GroupBox4);
    TagTitleCheck->setObjectName(QStringLiteral("TagTitleCheck"));
    TagTitleCheck->setGeometry(16, 46, 297, 18);
    Id3v23Check = new QCheckBox(tr("ID3v2.3 で書く"), GroupBox4);
    Id3v23Check->setObjectName(QStringLiteral("Id3v23Check"));
    Id3v23Check->setGeometry(16, 68, 297, 18);
    Id3v23Check->setToolTip(tr("MP3 のタグを ID3v2.3 で書き、ID3v1.1 も添えます (古い機器向け)"));
    for (auto [box, own] : {std::pair{TagTrackCheck, &CopyTagOptions::Track}, std::pair{TagTitleCheck, &CopyTagOptions::Title},
                            std::pair{Id3v23Check, &CopyTagOptions::Id3v23}}) {
        connect(box, &QCheckBox::clicked, this, [this, own](bool on) {
            ownTags_.*own = on;
            ShowDeviceChoices();
        });
    }

    setTabOrder(OK, Cancel);
    setTabOrder(Cancel, PreEdit);
    setTabOrder(PreEdit, PstEdit);
    setTabOrder(PstEdit, KetaCmb);
    setTabOrder(KetaCmb, InitNumEdit);
    setTabOrder(InitNumEdit, PerCategoryCheck);
    setTabOrder(PerCategoryCheck, PlaylistCheck);
    setTabOrder(PlaylistCheck, PlaysEdit);
    setTabOrder(PlaysEdit, ConvertCmb);
    setTabOrder(ConvertCmb, FitEdit);
    setTabOrder(FitEdit, TagTrackCheck);
    setTabOrder(TagTrackCheck, TagTitleCheck);
    setTabOrder(TagTitleCheck, Id3v23Check);
    setTabOrder(Id3v23Check, DeviceCmb);
    setTabOrder(DeviceCmb, FolderSizeEdit);
    PreEdit->setFocus();

    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PreEdit, &QLineEdit::textChanged, this, [this] { PreEditChange(); });
    connect(PstEdit, &QLineEdit::textChanged, this, [this] { PstEditChange(); });
    connect(KetaCmb, &QComboBox::currentIndexChanged, this, [this] { KetaCmbChange(); });
    connect(InitNumEdit, &QLineEdit::textChanged, this, [this] { InitNumEditChange(); });
    connect(PerCategoryCheck, &QCheckBox::toggled, this, [this] { Refresh(); });
}

void TSetFmtDlg::PreEditChange() { Refresh(); }
void TSetFmtDlg::PstEditChange() { Refresh(); }
void TSetFmtDlg::KetaCmbChange() { Refresh(); }
void TSetFmtDlg::InitNumEditChange() { Refresh(); }

void TSetFmtDlg::Refresh()
{
    DrawSample(SampleImg, SamplePanel->font());
    const NamingFormat format = Values();
    QString warning =
        QString::fromStdString(OrderWarningText(format, format.PerCategory ? longestCategory_ : entryCount_, OfferedDigits));
    // A character no file name may hold is told as it is typed, not first at OK.
    for (QLineEdit* field : {PstEdit, PreEdit}) {
        if (IsValidCategory(field->text().toStdString()))
            continue;
        const QString line = field == PreEdit ? tr("接頭語に使えない文字があります (,  \\  /  :  *  ?  \"  <  >  |  と制御文字)。")
                                              : tr("接尾語に使えない文字があります (,  \\  /  :  *  ?  \"  <  >  |  と制御文字)。");
        warning = warning.isEmpty() ? line : line + QLatin1Char('\n') + warning;
    }
    OrderWarning->setText(warning);

    // A warning longer than the room (a wide digit count from a list file, a large font) makes the
    // dialog taller, and the dialog goes back to its size when the warning is short again.
    const int grow = std::max(WarningRoom, OrderWarning->heightForWidth(OrderWarning->width())) -
                     OrderWarning->height();
    if (grow != 0) {
        OrderWarning->resize(OrderWarning->width(), OrderWarning->height() + grow);
        GroupBox1->resize(GroupBox1->width(), GroupBox1->height() + grow);
        for (QWidget* w : {static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox3), static_cast<QWidget*>(GroupBox4), static_cast<QWidget*>(OK),
                           static_cast<QWidget*>(Cancel)})
            w->move(w->x(), w->y() + grow);
        setFixedSize(width(), height() + grow);
    }
}

void TSetFmtDlg::ColourWarning()
{
    // Red that reads on the window's colour: a darker one on a light theme, a lighter one on a dark.
    QPalette p = OrderWarning->palette();
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    p.setColor(QPalette::WindowText, dark ? QColor(255, 110, 110) : QColor(192, 0, 0));
    OrderWarning->setPalette(p);
}

void TSetFmtDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The preview is a picture painted in the palette's colours: a new theme paints it anew.
    if (event->type() == QEvent::PaletteChange) {
        ColourWarning();
        DrawSample(SampleImg, SamplePanel->font());
    }
}

void TSetFmtDlg::Fill(const NamingFormat& format)
{
    PreEdit->setText(QString::fromStdString(format.PreStr));
    PstEdit->setText(QString::fromStdString(format.PstStr));
    if (format.KetaNum >= 1 && format.KetaNum <= OfferedDigits) {
        KetaCmb->setCurrentIndex(format.KetaNum - 1);
        while (KetaCmb->count() > OfferedDigits)
            KetaCmb->removeItem(OfferedDigits);
    } else {
        const QString digits = QString::number(format.KetaNum);
        if (KetaCmb->count() > OfferedDigits)
            KetaCmb->setItemText(OfferedDigits, digits);
        else
            KetaCmb->addItem(digits);
        KetaCmb->setCurrentIndex(OfferedDigits);
    }
    InitNumEdit->SetTextUnlimited(QString::number(format.InitNum));
    PerCategoryCheck->setChecked(format.PerCategory);
    Refresh();  // a field that kept its value has not repainted
}

void TSetFmtDlg::SetEntryCount(std::size_t count, std::size_t longestCategory)
{
    entryCount_ = count;
    longestCategory_ = longestCategory;
    Refresh();
}

void TSetFmtDlg::SetWritePlaylist(bool on)
{
    PlaylistCheck->setChecked(on);
}

bool TSetFmtDlg::WritePlaylist() const
{
    return PlaylistCheck->isChecked();
}

void TSetFmtDlg::SetDevice(const ProgramOptions& options)
{
    PlaysEdit->setText(QString::fromStdString(options.Plays));
    const int at = ConvertCmb->findText(QString::fromStdString(options.ConvertTo).toLower());
    ConvertCmb->setCurrentIndex(at >= 0 ? at : 0);
    FitEdit->setText(QString::fromStdString(options.Fit));
    const QString device = QString::fromStdString(options.Device);
    int item = DeviceCmb->findData(device);
    // A profile the settings name that is not there now stays chosen, so that OK keeps it.
    if (item < 0 && !device.isEmpty()) {
        DeviceCmb->addItem(device, device);
        item = DeviceCmb->count() - 1;
    }
    DeviceCmb->setCurrentIndex(std::max(item, 0));
    FolderSizeEdit->setValue(static_cast<int>(std::min(options.FolderSize, MaxFolderSize)));
    ShowDeviceChoices();
}

void TSetFmtDlg::SetDevices(const std::vector<DeviceProfile>& profiles)
{
    profiles_ = profiles;
    while (DeviceCmb->count() > 1)
        DeviceCmb->removeItem(1);
    for (const DeviceProfile& profile : profiles_) {
        const QString name = QString::fromStdString(profile.Name);
        DeviceCmb->addItem(name, name);
        DeviceCmb->setItemData(DeviceCmb->count() - 1, QString::fromStdString(profile.Description), Qt::ToolTipRole);
    }
}

void TSetFmtDlg::DeviceValues(ProgramOptions& options) const
{
    options.Plays = PlaysEdit->text().trimmed().toStdString();
    options.ConvertTo = ConvertCmb->currentText().toStdString();
    options.Fit = FitEdit->text().trimmed().toStdString();
    options.Device = DeviceCmb->currentData().toString().toStdString();
    options.FolderSize = static_cast<std::size_t>(FolderSizeEdit->value());
}

void TSetFmtDlg::SetTags(const ProgramOptions& options)
{
    ownTags_ = CopyTagOptions{options.TagTrack, options.TagTitle, options.Id3v23};
    ShowDeviceChoices();
}

void TSetFmtDlg::TagValues(ProgramOptions& options) const
{
    options.TagTrack = ownTags_.Track;
    options.TagTitle = ownTags_.Title;
    options.Id3v23 = ownTags_.Id3v23;
}

const DeviceProfile* TSetFmtDlg::ChosenProfile() const
{
    const std::string name = DeviceCmb->currentData().toString().toStdString();
    for (const DeviceProfile& profile : profiles_) {
        if (!name.empty() && profile.Name == name)
            return &profile;
    }
    return nullptr;
}

void TSetFmtDlg::ShowDeviceChoices()
{
    // What a run would take, by the run's own rule for a profile over the user's choices.
    DeviceChoice choice;
    const DeviceProfile* profile = ChosenProfile();
    if (profile)
        choice.Profile = *profile;
    PlanRequest request;
    request.Tags = ownTags_;
    ApplyDevice(choice, nullptr, request);
    const QString byDevice = profile ? tr("機器 (%1) の設定です").arg(QString::fromStdString(profile->Name)) : QString();
    for (auto [box, own] : {std::pair{TagTrackCheck, &CopyTagOptions::Track}, std::pair{TagTitleCheck, &CopyTagOptions::Title},
                            std::pair{Id3v23Check, &CopyTagOptions::Id3v23}}) {
        const bool forced = request.Tags.*own && !(ownTags_.*own);
        box->setChecked(request.Tags.*own);
        box->setEnabled(!forced);
        if (box != Id3v23Check)
            box->setToolTip(forced ? byDevice : QString());
    }
    Id3v23Check->setToolTip(Id3v23Check->isEnabled() ? tr("MP3 のタグを ID3v2.3 で書き、ID3v1.1 も添えます (古い機器向け)")
                                                     : byDevice);
    QString formats;
    if (profile) {
        for (const std::string& format : profile->Formats)
            formats += (formats.isEmpty() ? QString() : QStringLiteral(",")) + QString::fromStdString(format);
    }
    PlaysEdit->setPlaceholderText(formats.isEmpty() ? tr("すべて") : formats);
}

void TSetFmtDlg::accept()
{
    // The device's fields must say something the run can do.
    if (!ParsePlayedFormats(PlaysEdit->text().toStdString())) {
        Shell.MessageBox(this, tr("機器で再生できる形式は、拡張子をコンマで区切って入力して下さい (mp3,m4a,wma)。"),
                         tr("書式設定"), MB_OK | MB_ICONWARNING);
        PlaysEdit->setFocus();
        PlaysEdit->selectAll();
        return;
    }
    if (!FitEdit->text().trimmed().isEmpty() && !ParsePictureBox(FitEdit->text().toStdString())) {
        Shell.MessageBox(this, tr("画像を合わせる大きさは、幅x高さで入力して下さい (1920x1080)。空にすると画像はそのままです。"),
                         tr("書式設定"), MB_OK | MB_ICONWARNING);
        FitEdit->setFocus();
        FitEdit->selectAll();
        return;
    }
    // The prefix and the suffix go into the list file and into every copy's name, as a category
    // does: what a category may not hold, they may not either.
    for (QLineEdit* field : {PreEdit, PstEdit}) {
        if (IsValidCategory(field->text().toStdString()))
            continue;
        // Whole sentences, one for each field, so that a translation need not join them.
        const QString text = field == PreEdit ? tr("接頭語に次の文字は使えません。\n"
                                                   ",   \\   /   :   *   ?   \"   <   >   |   と制御文字\n"
                                                   "別の文字を入力して下さい。")
                                              : tr("接尾語に次の文字は使えません。\n"
                                                   ",   \\   /   :   *   ?   \"   <   >   |   と制御文字\n"
                                                   "別の文字を入力して下さい。");
        Shell.MessageBox(this, text, tr("書式設定"), MB_OK | MB_ICONWARNING);
        field->setFocus();
        field->selectAll();
        return;
    }
    QDialog::accept();
}

NamingFormat TSetFmtDlg::Values() const
{
    NamingFormat f;
    f.PreStr = PreEdit->text().toStdString();
    f.PstStr = PstEdit->text().toStdString();
    f.KetaNum = ToInt32(Atol(KetaCmb->currentText().toStdString()));
    f.InitNum = ToInt32(Atol(InitNumEdit->text().toStdString()));
    f.PerCategory = PerCategoryCheck->isChecked();
    return f;
}

void TSetFmtDlg::DrawSample(QLabel* image, const QFont& font)
{
    const std::int32_t digits = ToInt32(Atol(KetaCmb->currentText().toStdString()));
    const std::int64_t number = Atol(InitNumEdit->text().toStdString());
    auto name = [&](const char* cate, std::int64_t n) {
        return PreEdit->text() + QLatin1String(cate) + QString::fromStdString(NumberText(n, digits)) + PstEdit->text();
    };
    // With the counter per category, three entries show how the numbers go: the second category
    // starts again.
    const bool three = PerCategoryCheck->isChecked();
    const QStringList names{name("AA", number) + QStringLiteral("…"), name("AA", number + 1) + QStringLiteral("…"),
                            name("BA", number) + QStringLiteral("…")};
    const QString text = three ? names.join(QStringLiteral("  ")) : name("AA", number) + QStringLiteral("fname.ext");

    QPixmap canvas(image->size());
    canvas.fill(palette().color(QPalette::Base));
    QPainter p(&canvas);
    // The three names are there to be read whole: a smaller face where they would be cut.
    QFont face = font;
    while (three && face.pixelSize() > MinSampleSize &&
           QFontMetrics(face).horizontalAdvance(text) > canvas.width() - 4)
        face.setPixelSize(face.pixelSize() - 1);
    p.setFont(face);
    if (three && QFontMetrics(face).horizontalAdvance(text) > canvas.width() - 4) {
        // Long names do not fit side by side even small: one under the other, each cut at its
        // start if it must be, so that the numbers, which the sample is there to show, stay.
        QFont stacked = font;
        stacked.setPixelSize(std::max(MinSampleSize, (canvas.height() - 2) / 3 * 4 / 5));
        p.setFont(stacked);
        const QFontMetrics sm(stacked);
        const int line = std::min(sm.height(), canvas.height() / 3);
        const int top = (canvas.height() - 3 * line) / 2;
        QRect all;
        for (int k = 0; k < 3; ++k) {
            const QString shown = sm.elidedText(names[k], Qt::ElideLeft, canvas.width() - 4);
            const int lw = sm.horizontalAdvance(shown);
            const QRect cell((canvas.width() - lw) / 2, top + k * line, lw, line);
            p.fillRect(cell, palette().color(QPalette::Base));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            all = all.united(cell);
        }
        p.end();
        image->setPixmap(canvas);
        image->setAccessibleDescription(text);
        sampleText_ = text;
        sampleRect_ = all;
        return;
    }
    const QFontMetrics fm(face);
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    const int x = (canvas.width() - w) / 2;  // truncates toward zero: a wide text is cut on both sides
    const int y = (canvas.height() - h) / 2;
    const QRect cell(x, y, w, h);
    p.fillRect(cell, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    p.end();
    image->setPixmap(canvas);
    image->setAccessibleDescription(text);  // what the picture shows, for a screen reader

    sampleText_ = text;
    sampleRect_ = cell;
}

}  // namespace sortena
