// The preview of a copy run: for every entry of the list its number, source, target name and what
// the run will do with it, planned by the same code the run uses. The table is a model over the
// plan, which holds no names: a row's are made from the list when it is painted, so a list
// of any length costs little more than its statuses. The look at the disk (does the
// source exist, is the target taken) runs off the GUI thread; the window stays responsive while it
// does. The preview knows nothing of the main window: it is handed a way to read the window's state
// and the two runs to start.
#pragma once

#include "core/CopyPlan.h"
#include "core/DeviceRun.h"
#include "core/ListDocument.h"
#include "core/TData.h"
#include "core/UpdateRun.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QThread;

namespace sortena {

// The plan, the list it makes its names from, and what is wrong with the output directory, if
// anything. The list is shared so that it stays where the plan points, wherever the data moves.
struct PreviewData {
    std::shared_ptr<const EntryList> List;
    CopyPlan Plan;
    std::string OutDirWarning;  // the run's refusal text; empty when the folder is fine
    std::optional<FolderUpdate> Update;  // shown as an update of the output folder
};

// The document a plan is made from, copied so that it can be planned on another thread. The
// preview shows every entry, selected or not.
struct PreviewInput {
    ListDocument Document;
    DeviceFormats Formats;  // what the run converts, as the settings have it
    CopyTagOptions Tags;    // what the run writes into the copies' tags
    // The device the run is for, as the window's settings choose it.
    DeviceChoice Device;
    std::string DeviceProblem;  // why the profile chosen is not used; empty when it is, or none is chosen
    bool Update = false;  // plan an update of the output folder too (it changes nothing)
};

// Plans the input, looking at the disk; the data keeps the input's list.
PreviewData MakePreviewData(PreviewInput input);

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, SourceColumn, TargetColumn, StatusColumn, ColumnCount };

    explicit PreviewModel(QObject* parent = nullptr);

    // The plan to show, and the list it was made from.
    void SetPlan(std::shared_ptr<const EntryList> list, CopyPlan plan, std::optional<FolderUpdate> update = {});
    const CopyPlan& Plan() const { return plan_; }
    const std::optional<FolderUpdate>& Update() const { return update_; }
    // Shows only the entries whose status is not ready.
    void SetProblemsOnly(bool problemsOnly);
    bool ProblemsOnly() const { return problemsOnly_; }
    // The plan entry shown in this row, its names made from the list.
    PlanEntry EntryAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void Rebuild();
    std::size_t PlanIndex(int row) const;
    bool Problem(std::size_t k, PlanStatus status) const;
    std::string StatusText(std::size_t k, const PlanEntry& e) const;

    std::shared_ptr<const EntryList> list_;
    CopyPlan plan_;
    std::optional<FolderUpdate> update_;
    // The plan entry painted last: a row's cells ask for it one after another.
    mutable PlanEntry entry_;
    mutable std::size_t entryAt_ = SIZE_MAX;
    bool problemsOnly_ = false;
    std::vector<std::uint32_t> problemRows_;  // plan indices of the entries that are not ready
    QIcon warningIcon_;
};

// What the preview can ask of its owner.
struct PreviewActions {
    std::function<PreviewInput()> Snapshot;  // the state to plan, as it stands now
    std::function<void()> RunAll;            // the run for all entries, with its confirmation
    std::function<void()> RunSelected;       // the run for the selected entries only
    std::function<void()> RunUpdate;         // the update of the output folder, with its question
};

class TPreviewDlg : public QDialog {
    Q_OBJECT
public:
    TPreviewDlg(QWidget* owner, PreviewActions actions);
    ~TPreviewDlg() override;

    // Plans the owner's state afresh; the table keeps its rows until the new plan is there.
    void Reload();
    bool IsLoading() const { return loading_ != nullptr; }
    PreviewModel* Model() const { return model_; }

signals:
    // A plan has been put into the table.
    void Loaded();

private:
    void StartRun(const std::function<void()>& run);
    void Show(PreviewData data);
    void UpdateSummary();

    PreviewActions actions_;
    PreviewModel* model_;
    QLabel* OutDirLabel;
    QLabel* WarningLabel;
    QLabel* SummaryLabel;
    QCheckBox* ProblemsOnlyCheck;
    QCheckBox* UpdateCheck;
    QTableView* PreviewTable;
    QPushButton* RunNumberBtn;
    QPushButton* RunNumSelectBtn;
    QPushButton* RunUpdateBtn;
    QPushButton* CloseBtn;

    QThread* loading_ = nullptr;   // the planning thread at work, if any
    bool reloadAgain_ = false;     // the state changed while a plan was being made
    std::shared_ptr<PreviewData> pending_;
};

}  // namespace sortena
