// The naming format dialog: prefix, suffix, digit count and initial number, with a preview of the
// name the first entry of a run would get and a warning when a run of the list's length would not
// keep the names in the list's order; below them two options of the program, the counter per
// category and the playlist a run writes, the device's formats and the copies' tags. It only
// collects the values; the window stores them.
#pragma once

#include "core/CopyTags.h"
#include "core/DeviceProfile.h"
#include "core/Naming.h"

#include <QDialog>
#include <QFont>
#include "core/Settings.h"

#include <QLineEdit>
#include <QRect>
#include <QString>

#include <cstddef>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace sortena {

class Desktop;

// A line edit that limits what is typed, not what is put in: a longer text set by the program
// stays, and the user may shorten it but not lengthen it.
class TypedLimitEdit : public QLineEdit {
    Q_OBJECT
public:
    TypedLimitEdit(int typedLimit, QWidget* parent);
    void SetTextUnlimited(const QString& text);

private:
    class Limit;
    Limit* limit_;
};

class TSetFmtDlg : public QDialog {
    Q_OBJECT
public:
    TSetFmtDlg(QWidget* owner, Desktop& shell);

    // Fills the fields in the order prefix, suffix, digit count, initial number, and repaints the
    // preview with all four. A digit count the box does not offer (a list file may hold 0 to 19)
    // is shown as an item of its own, so that OK without a change keeps it.
    void Fill(const NamingFormat& format);
    // The four values as the fields hold them: texts unchanged, numbers read as atol reads them;
    // PerCategory as its box is checked.
    NamingFormat Values() const;
    // The number of entries a run would number, for the order warning, and the number of the
    // longest category's, which the warning counts with the counter per category.
    void SetEntryCount(std::size_t count, std::size_t longestCategory = 0);
    // The box that has a run write a playlist of its copies.
    void SetWritePlaylist(bool on);
    bool WritePlaylist() const;
    // The device's formats, as the settings file keeps them (ProgramOptions' Plays, ConvertTo, Fit).
    // With the device profile and the folder size; SetDevices first, for the profiles offered.
    void SetDevice(const ProgramOptions& options);
    void DeviceValues(ProgramOptions& options) const;
    // What the copies' tags get (ProgramOptions' TagTrack, TagTitle, Id3v23).
    void SetTags(const ProgramOptions& options);
    void TagValues(ProgramOptions& options) const;
    // The profiles the device box offers after "なし"; picking one puts its folder size in the field.
    void SetDevices(const std::vector<DeviceProfile>& profiles);

    // OK: closes with Accepted only when the prefix and the suffix may stand in a list file and in
    // a file name; otherwise says why and stays open.
    void accept() override;

    // Paints the preview text from the fields' current contents on image, centred, in font.
    void DrawSample(QLabel* image, const QFont& font);
    // What the preview shows and where its text cell was painted.
    QString SampleText() const { return sampleText_; }
    QRect SampleRect() const { return sampleRect_; }

    QPushButton* OK;
    QPushButton* Cancel;
    QGroupBox* GroupBox1;
    QLabel* PreLabel;
    QLabel* PstLabel;
    QLineEdit* PreEdit;
    QLineEdit* PstEdit;
    QLabel* KetaLabel;
    QComboBox* KetaCmb;
    QFrame* SamplePanel;
    QLabel* SampleImg;
    QLabel* Label1;
    TypedLimitEdit* InitNumEdit;
    QLabel* Label2;
    QLabel* OrderWarning;  // empty while the order holds
    QGroupBox* GroupBox2;  // the program's options
    QCheckBox* PerCategoryCheck;
    QCheckBox* PlaylistCheck;
    QGroupBox* GroupBox3;  // the device: the formats it plays, what the rest becomes, the pictures' size
    QLabel* PlaysLabel;
    QLineEdit* PlaysEdit;
    QLabel* ConvertLabel;
    QComboBox* ConvertCmb;
    QLabel* FitLabel;
    QLineEdit* FitEdit;
    QGroupBox* GroupBox4;  // the copies' tags
    QCheckBox* TagTrackCheck;
    QCheckBox* TagTitleCheck;
    QCheckBox* Id3v23Check;
    QLabel* DeviceLabel;
    QComboBox* DeviceCmb;      // "なし", then the profiles by name; the data is the name, empty for none
    QLabel* FolderSizeLabel;
    QSpinBox* FolderSizeEdit;  // 0: no limit

protected:
    void changeEvent(QEvent* event) override;

private:
    void PreEditChange();
    void PstEditChange();
    void KetaCmbChange();
    void InitNumEditChange();
    void Refresh();
    void ColourWarning();
    const DeviceProfile* ChosenProfile() const;
    // Shows what the chosen device adds to the user's own choices: its tags checked and greyed, the
    // formats it plays as the formats field's hint. The user's own choices are kept apart, so that
    // another device, or none, gives them back.
    void ShowDeviceChoices();

    Desktop& Shell;
    std::vector<DeviceProfile> profiles_;
    CopyTagOptions ownTags_;  // as the user checked them; the boxes may show a device's on top
    std::size_t entryCount_ = 0;
    std::size_t longestCategory_ = 0;
    QString sampleText_;
    QRect sampleRect_;
};

}  // namespace sortena
