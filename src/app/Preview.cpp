/*
 * Plans a copy run off the GUI thread and shows the result as a table, one row per list entry.
 * TPreviewDlg::Reload takes a snapshot of the owner's state, a worker thread turns it into
 * PreviewData with MakePreviewData, and Show hands that to PreviewModel, from which the view and
 * the summary line read. The model makes a row's texts from the plan and the shared list when they
 * are asked for, so both have to be replaced together. At most one planning thread works at a
 * time, and a request that arrives meanwhile is remembered and served when it ends. Runs started
 * from the buttons are followed by a new plan.
 */
#include "app/Preview.h"

#include "app/DialogPlace.h"
#include "core/DeviceAscii.h"
#include "core/PlanText.h"
#include "core/UpdateRun.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace sortena {

namespace {

// The bytes are read as UTF-8.
QString Text(const std::string& bytes) { return QString::fromStdString(bytes); }

// The status, and what the copy becomes for the device when it is converted or fitted.
std::string StatusWithDevice(const CopyPlan& plan, const PlanEntry& e)
{
    // With no device text the status stands alone, without a trailing space.
    const std::string device = DeviceText(e);
    return device.empty() ? PlanStatusText(plan, e) : PlanStatusText(plan, e) + " " + device;
}

// Wide enough for every status text beside its icon.
int StatusColumnWidth(const QFontMetrics& metrics)
{
    // Two entries numbered from 0 with four digits: the second names the first as "0000".
    const EntryList list{TData("/", "a", ""), TData("/", "b", "")};
    // The plan exists only to feed the status texts: entry 0 is there to be named by entry 1,
    // which is the one measured below.
    PlanRequest request;
    request.Format = NamingFormat{.PreStr = "", .PstStr = "_", .KetaNum = 4, .InitNum = 0};
    request.Probe = false;
    CopyPlan plan = MakeCopyPlan(list, request);
    plan.Info.Medium.Family = platform::FsFamily::ExFat;
    PlanEntry e;
    plan.Fill(1, e);
    e.Number = 100000;  // the widest order warning
    e.DuplicateOf = 0;
    e.SourceOf = 0;
    // Both overwrite settings are tried because the status text is made with the plan at hand, and
    // its wording may depend on them. A status added to PlanStatus has to be added here too, or
    // its text may not fit the column.
    int widest = 0;
    for (bool overwrite : {false, true}) {
        plan.Info.Overwrite = overwrite;
        for (PlanStatus status :
             {PlanStatus::Ready, PlanStatus::TargetExists, PlanStatus::SourceMissing, PlanStatus::NotRegular,
              PlanStatus::NameNotAllowed, PlanStatus::DuplicateTarget, PlanStatus::SourceUnreadable,
              PlanStatus::TargetIsFolder, PlanStatus::NameNotAllowedOnMedium, PlanStatus::TooLargeForMedium,
              PlanStatus::WouldDestroySource, PlanStatus::OutputNotWritable, PlanStatus::OrderWarning}) {
            e.Status = status;
            widest = std::max(widest, metrics.horizontalAdvance(Text(StatusWithDevice(plan, e))));
        }
    }
    // With a widest text of 300 pixels and a font 16 high, this gives 300 + 16 + 24 = 340.
    return widest + metrics.height() + 24;  // the icon and the cell's margins
}

}  // namespace

// Takes the input by value and empties its list into the result. It touches no widget, so the
// dialog can call it from its planning thread.
PreviewData MakePreviewData(PreviewInput input)
{
    PreviewData data;
    ListDocument& doc = input.Document;
    // The request is built while the document still has its list; a few lines below the list is
    // moved out.
    PlanRequest request = doc.Request(false, true);
    request.Device = input.Formats;
    request.Tags = input.Tags;
    ApplyDevice(input.Device, &AsciiName, request);
    // The list gets its final address before the plan is made from it, because the plan makes its
    // names from that very object later on.
    data.List = std::make_shared<const EntryList>(std::move(doc.DataList));
    data.Plan = MakeCopyPlan(*data.List, request);
    data.OutDirWarning = doc.OutDirRefusal();
    // Asked only when the folder itself raised no objection, so one refusal is shown and not two.
    if (input.Update && data.OutDirWarning.empty())
        data.OutDirWarning = UpdateRefusalText(request);
    // An update is planned only while there is no refusal; otherwise Update stays empty and the
    // window shows the plain copy plan, even with the box ticked. This has to come before the
    // device and space warnings are appended, since they fill the same string and would suppress
    // the update.
    if (input.Update && data.OutDirWarning.empty())
        data.Update = PlanFolderUpdate(data.Plan, false, false);
    // What the device will not see, or cannot read: shown with the folder's warnings, above the table.
    for (const std::string& warning : data.Plan.Info.DeviceWarnings)
        data.OutDirWarning += (data.OutDirWarning.empty() ? "" : "\n") + warning;
    // Each text is put on a line of its own, and the newline is left out before the first: "A" and
    // "B" become "A", newline, "B".
    if (!input.DeviceProblem.empty())
        data.OutDirWarning += (data.OutDirWarning.empty() ? "" : "\n") + input.DeviceProblem;
    // The run would not start: the preview says so with the run's own words.
    if (const std::string refusal = PlanSpaceRefusal(data.Plan.Info); !refusal.empty())
        data.OutDirWarning += (data.OutDirWarning.empty() ? "" : "\n") + refusal;
    if (const std::string warning = PlanSpaceWarning(data.Plan.Info); !warning.empty())
        data.OutDirWarning += (data.OutDirWarning.empty() ? "" : "\n") + warning;
    return data;
}

// --- the model

PreviewModel::PreviewModel(QObject* parent)
    : QAbstractTableModel(parent), warningIcon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
{
}

// Replaces plan, update and list within one model reset, so that the view never asks for a row of
// a half-changed state. The new list must be the one the new plan was made from.
void PreviewModel::SetPlan(std::shared_ptr<const EntryList> list, CopyPlan plan, std::optional<FolderUpdate> update)
{
    beginResetModel();
    plan_ = std::move(plan);
    update_ = std::move(update);
    // The old list is let go only after the old plan has been replaced, so the plan held here does
    // not outlive its list.
    list_ = std::move(list);
    // The painted entry is remembered by plan index alone. Without this, the same index in the new
    // plan would show the old plan's texts.
    entryAt_ = SIZE_MAX;
    // Needs the new plan and the new update, as both decide what counts as a problem.
    Rebuild();
    endResetModel();
}

void PreviewModel::SetProblemsOnly(bool problemsOnly)
{
    // A reset makes the view drop its selection, so it is spared when nothing changes.
    if (problemsOnly == problemsOnly_)
        return;
    beginResetModel();
    // No rebuild is needed: the problem rows are kept up to date whether or not they are shown.
    // The remembered entry stays valid too, since it goes by plan index and not by row.
    problemsOnly_ = problemsOnly;
    endResetModel();
}

// Collects the plan indices of the problem entries in rising order, so the filtered table keeps
// the plan's order. If entries 1 and 3 of five have a problem, the result is {1, 3}.
void PreviewModel::Rebuild()
{
    problemRows_.clear();
    for (std::size_t k = 0; k < plan_.Size(); ++k) {
        if (Problem(k, plan_.Item(k).Status))
            problemRows_.push_back(static_cast<std::uint32_t>(k));
    }
}

// In an update, a copy kept or renamed has its name, whatever the plan saw there.
bool PreviewModel::Problem(std::size_t k, PlanStatus status) const
{
    // Steps is read with the plan's own index, so it must hold one step for each entry in the same
    // order.
    if (update_ && update_->Plan.Steps[k].Action != core::UpdateAction::Copy)
        return false;
    return status != PlanStatus::Ready;
}

// In an update, an entry without a problem is described by its step; a problem entry, and every
// entry outside an update, by its status in the plan. The device text follows in both cases.
std::string PreviewModel::StatusText(std::size_t k, const PlanEntry& e) const
{
    if (!update_ || Problem(k, e.Status))
        return StatusWithDevice(plan_, e);
    const std::string step = UpdateStepText(update_->Plan.Steps[k], e.TargetName);
    const std::string device = DeviceText(e);
    return device.empty() ? step : step + " " + device;
}

// Maps a table row to its plan index. With problem rows {1, 3}, row 1 is entry 3 while the filter
// is on and entry 1 while it is off. The row must be below rowCount(), as it is not checked here.
std::size_t PreviewModel::PlanIndex(int row) const
{
    const auto r = static_cast<std::size_t>(row);
    return problemsOnly_ ? problemRows_[r] : r;
}

// Fills an entry of its own instead of handing out the remembered one, so the caller's copy does
// not change when the table paints another row.
PlanEntry PreviewModel::EntryAt(int row) const
{
    PlanEntry e;
    plan_.Fill(PlanIndex(row), e);
    return e;
}

// A valid parent is a cell, and cells of a table have no children, hence 0.
int PreviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(problemsOnly_ ? problemRows_.size() : plan_.Size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Answers the view for one cell and one role. An invalid index, a row past the end or a role not
// handled gives an empty value, which leaves the view to its defaults.
QVariant PreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The view asks for several roles in each of the four columns, so the entry is filled once and
    // reused until another plan index is asked for.
    if (const std::size_t k = PlanIndex(index.row()); k != entryAt_) {
        plan_.Fill(k, entry_);
        entryAt_ = k;
    }
    const PlanEntry& e = entry_;
    const bool problem = Problem(entryAt_, e.Status);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NumberColumn: return Text(e.NumberText);
        case SourceColumn: return Text(e.Source);
        // Folder "A" and name "01_b" show as "A/01_b"; with no folder the name stands without a
        // slash.
        case TargetColumn: return Text(e.Folder.empty() ? e.TargetName : e.Folder + "/" + e.TargetName);
        case StatusColumn: return Text(StatusText(entryAt_, e));
        }
        break;
    // Cells are elided in the middle, so the tip gives the source and the status in full. For the
    // target it gives Target, not the folder and name shown in the cell.
    case Qt::ToolTipRole:
        switch (index.column()) {
        case SourceColumn: return Text(e.Source);
        case TargetColumn: return Text(e.Target);
        case StatusColumn: return Text(StatusText(entryAt_, e));
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == StatusColumn && problem)
            return warningIcon_;
        break;
    case Qt::ForegroundRole:
        // Dark orange marks a problem entry that will be copied all the same, red one that will
        // not.
        if (index.column() == StatusColumn && problem)
            return QBrush(WillBeCopied(plan_.Info, e) ? QColor(0xa0, 0x50, 0x00) : QColor(0xc0, 0x00, 0x00));
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == NumberColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

// Only the horizontal captions are made here; other roles and the row headers go to the base
// class.
QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn: return tr("番号");
    case SourceColumn: return tr("コピー元");
    case TargetColumn: return tr("コピー先のファイル名");
    case StatusColumn: return tr("状態");
    }
    return {};
}

// --- the window

TPreviewDlg::TPreviewDlg(QWidget* owner, PreviewActions actions)
    : QDialog(owner), actions_(std::move(actions)), model_(new PreviewModel(this))
{
    setObjectName(QStringLiteral("PreviewDlg"));
    setWindowTitle(tr("実行結果のプレビュー"));
    setSizeGripEnabled(true);
    resize(980, 540);
    PlaceOverOwner(this);

    OutDirLabel = new QLabel(this);
    OutDirLabel->setObjectName(QStringLiteral("OutDirLabel"));
    OutDirLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WarningLabel = new QLabel(this);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    WarningLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    // The warning can hold several texts joined by newlines, and long ones have to wrap rather
    // than widen the window.
    WarningLabel->setWordWrap(true);
    WarningLabel->hide();
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    ProblemsOnlyCheck = new QCheckBox(tr("問題のある行だけ表示(&F)"), this);
    ProblemsOnlyCheck->setObjectName(QStringLiteral("ProblemsOnlyCheck"));
    UpdateCheck = new QCheckBox(tr("出力先の更新として表示(&U)"), this);
    UpdateCheck->setObjectName(QStringLiteral("UpdateCheck"));

    PreviewTable = new QTableView(this);
    PreviewTable->setObjectName(QStringLiteral("PreviewTable"));
    PreviewTable->setModel(model_);
    PreviewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    PreviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewTable->setWordWrap(false);
    PreviewTable->setAlternatingRowColors(true);
    // A long path keeps its start and its file name, a long status its start and its verdict.
    PreviewTable->setTextElideMode(Qt::ElideMiddle);
    // Every row as high as the font: the view then never measures rows, whatever their number.
    QHeaderView* rows = PreviewTable->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A font 16 pixels high gives rows of 22.
    rows->setDefaultSectionSize(PreviewTable->fontMetrics().height() + 6);
    // The source takes the room that is left; the status column fits the longest status text,
    // measured once from the texts themselves rather than from the rows.
    QHeaderView* columns = PreviewTable->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionResizeMode(PreviewModel::SourceColumn, QHeaderView::Stretch);
    columns->setStretchLastSection(false);
    PreviewTable->setColumnWidth(PreviewModel::NumberColumn, 70);
    PreviewTable->setColumnWidth(PreviewModel::TargetColumn, 220);
    PreviewTable->setColumnWidth(PreviewModel::StatusColumn, StatusColumnWidth(PreviewTable->fontMetrics()));

    RunNumberBtn = new QPushButton(tr("連番を付加してコピーを実行(&R)"), this);
    RunNumberBtn->setObjectName(QStringLiteral("RunNumberBtn"));
    RunNumSelectBtn = new QPushButton(tr("ソルテナ（選択範囲のみ出力） (&S)"), this);
    RunNumSelectBtn->setObjectName(QStringLiteral("RunNumSelectBtn"));
    RunUpdateBtn = new QPushButton(tr("出力先を更新(&D)"), this);
    RunUpdateBtn->setObjectName(QStringLiteral("RunUpdateBtn"));
    CloseBtn = new QPushButton(tr("閉じる"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then start
    // a copy run.
    for (QPushButton* b : {RunNumberBtn, RunNumSelectBtn, RunUpdateBtn, CloseBtn})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RunNumberBtn);
    buttons->addWidget(RunNumSelectBtn);
    buttons->addWidget(RunUpdateBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto* top = new QHBoxLayout;
    top->addWidget(SummaryLabel, 1);
    top->addWidget(UpdateCheck);
    top->addWidget(ProblemsOnlyCheck);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OutDirLabel);
    layout->addWidget(WarningLabel);
    layout->addLayout(top);
    layout->addWidget(PreviewTable, 1);
    layout->addLayout(buttons);

    // Filtering works on the plan already there, whereas the update box below needs a new plan.
    connect(ProblemsOnlyCheck, &QCheckBox::toggled, this, [this](bool on) {
        model_->SetProblemsOnly(on);
        UpdateSummary();
    });
    connect(UpdateCheck, &QCheckBox::toggled, this, [this] { Reload(); });
    connect(RunNumberBtn, &QPushButton::clicked, this, [this] { StartRun(actions_.RunAll); });
    connect(RunUpdateBtn, &QPushButton::clicked, this, [this] { StartRun(actions_.RunUpdate); });
    connect(RunNumSelectBtn, &QPushButton::clicked, this, [this] { StartRun(actions_.RunSelected); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    PreviewTable->setFocus();
    // Comes last because it reads UpdateCheck and writes to SummaryLabel, which must exist by
    // then.
    Reload();
}

TPreviewDlg::~TPreviewDlg()
{
    // The planning thread works on its own copy of the state; it only has to be let finish.
    if (loading_) {
        // A QThread must not be destroyed while it runs, so closing waits for the plan. The thread
        // is deleted here because the finished handler, which would otherwise do it, goes with the
        // dialog.
        loading_->wait();
        delete loading_;
    }
}

void TPreviewDlg::Reload()
{
    // Any number of calls during one planning lead to a single further one: three changes
    // meanwhile still give one new plan, made from the state as it is then.
    if (loading_) {
        reloadAgain_ = true;
        return;
    }
    reloadAgain_ = false;
    // The snapshot is taken here, on the GUI thread, before the worker starts. Without a Snapshot
    // action an empty input is planned.
    auto input = std::make_shared<PreviewInput>(actions_.Snapshot ? actions_.Snapshot() : PreviewInput{});
    // The box in this window decides, whatever the snapshot says.
    input->Update = UpdateCheck->isChecked();
    pending_ = std::make_shared<PreviewData>();
    std::shared_ptr<PreviewData> out = pending_;
    // The worker holds its own references to input and result. The dialog reads the result only
    // after the thread has finished, so no lock is needed.
    loading_ = QThread::create([input, out] { *out = MakePreviewData(std::move(*input)); });
    // With the dialog as context the handler runs on the GUI thread, where it may touch the model
    // and the labels.
    connect(loading_, &QThread::finished, this, [this] {
        loading_->deleteLater();
        // Cleared before anything else is called: Reload would turn back at its first check, and
        // UpdateSummary would go on showing the busy text.
        loading_ = nullptr;
        // The state has changed since the snapshot, so this result is dropped without being shown.
        if (reloadAgain_) {
            Reload();
            return;
        }
        Show(std::move(*pending_));
        pending_.reset();
    });
    // Called after loading_ is set, so the summary shows the busy text while the table keeps its
    // old rows.
    UpdateSummary();
    loading_->start();
}

void TPreviewDlg::StartRun(const std::function<void()>& run)
{
    // An action the owner did not supply does nothing and causes no new plan.
    if (!run)
        return;
    run();
    // The run changed what is in the output folder (or the user changed nothing and declined):
    // either way the statuses are looked up again.
    Reload();
}

void TPreviewDlg::Show(PreviewData data)
{
    // A reference into data, so it must not be used after the plan is moved into the model below.
    const PlanInfo& info = data.Plan.Info;
    QString outDir = tr("出力先: %1").arg(Text(info.OutputDir));
    if (const std::string medium = platform::DisplayName(info.Medium); !medium.empty())
        outDir += tr("　(%1)").arg(Text(medium));
    OutDirLabel->setText(outDir);
    QString warning = Text(data.OutDirWarning);
    if (info.Overwrite) {
        if (!warning.isEmpty())
            warning += QLatin1Char('\n');
        warning += tr("上書きの禁止が解除されています。出力先ディレクトリにある同じ名前のファイルは上書きされます。");
    }
    WarningLabel->setText(warning);
    WarningLabel->setVisible(!warning.isEmpty());
    model_->SetPlan(std::move(data.List), std::move(data.Plan), std::move(data.Update));
    // Reads the counts back from the model, so it has to follow SetPlan.
    UpdateSummary();
    emit Loaded();
}

void TPreviewDlg::UpdateSummary()
{
    const CopyPlan& plan = model_->Plan();
    const std::size_t copied = CountToBeCopied(plan);
    // Every status but Ready counts: 10 entries with 7 ready make 3 problems. Entries with a
    // problem may still be copied, so copied and problems need not add up to the total.
    const std::size_t problems = plan.Size() - plan.Count(PlanStatus::Ready);
    // Each count in a text of its own, so that each can take its plural.
    QString text = tr("%1　%2　%3", "the preview's counts: all, to be copied, with problems")
                       .arg(tr("全 %n 件", nullptr, static_cast<int>(plan.Size())),
                            tr("コピーされる %n 件", nullptr, static_cast<int>(copied)),
                            tr("問題のある %n 件", nullptr, static_cast<int>(problems)));
    // An update says what it does to each, and which copies it removes.
    if (const std::optional<FolderUpdate>& update = model_->Update()) {
        text = tr("%1　%2", "the preview's counts of an update: all, what it does")
                   .arg(tr("全 %n 件", nullptr, static_cast<int>(plan.Size())), Text(UpdateCountsText(update->Plan)));
        // The first few by name, all of them in the tool tip.
        const std::vector<std::string>& gone = update->Plan.Removed;
        QStringList removed;
        for (const std::string& name : gone)
            removed << Text(name);
        if (!gone.empty()) {
            // Five removed copies show as three names and a count of two more.
            constexpr qsizetype Shown = 3;
            QString names = QStringList(removed.mid(0, Shown)).join(tr("、"));
            if (removed.size() > Shown)
                names += tr(" ほか %n 件", nullptr, static_cast<int>(removed.size() - Shown));
            text += tr("　削除するコピー: %1").arg(names);
        }
        SummaryLabel->setToolTip(removed.join(QLatin1Char('\n')));
    } else {
        // Clears the names an earlier update may have left in the tool tip.
        SummaryLabel->setToolTip(QString());
    }
    // Comes last so that the busy text replaces counts that belong to the previous plan.
    if (loading_)
        text = tr("ファイルを調べています…");
    SummaryLabel->setText(text);
}

}  // namespace sortena
