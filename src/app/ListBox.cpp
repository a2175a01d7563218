/*
 * Presents the list to screen readers as a table, through Qt's accessibility interfaces. When Qt
 * is first asked about a list, the installed factory makes a ListTable, which creates a ListCell
 * for a row and column on demand and remembers its id. Neither keeps a copy of the rows: both read
 * the box's ListView at the time of the call. Changed is the way back: a new revision number drops
 * the remembered cells, then selection and focus events go out. Cells must not outlive the rows
 * they were made for, so that drop comes before the events.
 */
#include "app/ListBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace sortena {

namespace {

constexpr int Columns = 3;

// The row must be within DataList, as nothing is checked here; ListCell::text tests isValid first.
// Any column other than 0 or 1 gives the path.
QString CellText(const ListView& view, int row, int column)
{
    const EntryView d = view.DataList[static_cast<std::size_t>(row)];
    const std::string_view text = column == 0 ? d.Cate : column == 1 ? d.Name : d.Path;
    // A string_view need not end in a zero byte, so the length goes along with the pointer.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool RowSelected(const ListView& view, int row)
{
    // A negative row turns into a huge unsigned number and fails the bounds test, so it counts as
    // not selected, as does a row that SelList does not reach.
    const auto r = static_cast<std::size_t>(row);
    return r < view.SelList.size() && view.SelList[r];
}

// One cell: it reads the list as it stands whenever it is asked, so a cell stays true to its
// place while the rows move; the table drops its cells when the rows change.
class ListCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ListCell(ListBox* box, int row, int column) : box_(box), row_(row), column_(column) {}

    bool isValid() const override
    {
        // A client may still hold a cell after the box is destroyed, when the QPointer reads null,
        // or after the list has become shorter. The methods that read the row test this first.
        return box_ && row_ >= 0 && static_cast<std::size_t>(row_) < box_->View().DataList.size();
    }
    // No QObject stands behind a cell, so Qt can find it only by the id it is registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return box_ ? box_->window()->windowHandle() : nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the cell interface is the second base class, at another address than
        // the object's start, and a void pointer would lose that difference.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(box_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value: return CellText(box_->View(), row_, column_);
        case QAccessible::Description: return box_->Header(column_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const ListView& view = box_->View();
        ListColumn* column = box_->Column(column_);
        // Rows are placed relative to the first one shown: with TopRow 10 and LineHeight 18, row
        // 12 starts 36 pixels down its column. A row scrolled off above gets a negative offset.
        const QPoint top = column->mapToGlobal(QPoint(0, (row_ - view.TopRow) * view.LineHeight));
        return QRect(top, QSize(column->width(), view.LineHeight));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const ListView& view = box_->View();
        s.selectable = true;
        s.focusable = true;
        s.selected = RowSelected(view, row_);
        s.focused = view.FocusShown && view.CurrentRow == row_;
        // The division counts whole rows: a viewport 100 high with lines of 18 shows 5, so with
        // TopRow 10 the rows 10 to 14 are on screen and a partly visible row 15 is reported as
        // offscreen.
        const int rowsShown = view.LineHeight > 0 ? box_->viewport()->height() / view.LineHeight : 0;
        s.offscreen = row_ < view.TopRow || row_ >= view.TopRow + rowsShown;
        s.invisible = s.offscreen;
        return s;
    }

    bool isSelected() const override { return isValid() && RowSelected(box_->View(), row_); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<ListBox> box_;
    int row_;
    int column_;
};

// Qt owns the cells once they are registered; the table keeps their ids and has them deleted when
// the rows change or the table itself goes.
class ListTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListTable(ListBox* box) : QAccessibleWidget(box, QAccessible::Table) {}
    ~ListTable() override { DropCells(); }

    // The constructor accepts nothing but a ListBox, which makes the static cast valid.
    ListBox* Box() const { return static_cast<ListBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The cells are the table's children, row by row; the painted columns are not.
    int childCount() const override { return rowCount() * Columns; }
    QAccessibleInterface* child(int index) const override
    {
        // Index 7 is row 2, column 1. An index past the end is refused by cellAt.
        return index < 0 ? nullptr : cellAt(index / Columns, index % Columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || child->role() != QAccessible::Cell)
            return -1;
        // The const_cast is needed because tableCellInterface() is not const; the cell is only
        // read. The result reverses child(): row 2, column 1 gives 7, and a cell of another table
        // gives -1.
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return cell && cell->table() == this ? cell->rowIndex() * Columns + cell->columnIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const ListView& view = Box()->View();
        for (int c = 0; c < Columns; ++c) {
            ListColumn* column = Box()->Column(c);
            const QPoint local = column->mapFromGlobal(QPoint(x, y));
            // A point below the last row yields a row number past the end, for which cellAt
            // returns null.
            if (column->rect().contains(local) && view.LineHeight > 0)
                return cellAt(view.TopRow + local.y() / view.LineHeight, c);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const ListView& view = Box()->View();
        // Focus belongs to a row, but a cell has to carry it: column 1, the name, here and in
        // Changed alike.
        return view.FocusShown && view.CurrentRow >= 0 ? cellAt(view.CurrentRow, 1) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !Box()->accessibleName().isEmpty())
            return Box()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    // --- the table
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= Columns)
            return nullptr;
        // The same numbering as child(), widened to 64 bits before multiplying so that it cannot
        // overflow.
        const qint64 key = qint64(row) * Columns + column;
        if (const auto found = cells_.constFind(key); found != cells_.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* cell = new ListCell(Box(), row, column);
        // Registering hands the cell to Qt, so it must be released by its id and not with delete.
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // Selection goes by whole rows, so 2 selected rows make 6 selected cells.
    int selectedCellCount() const override { return selectedRowCount() * Columns; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows()) {
            for (int c = 0; c < Columns; ++c)
                cells.append(cellAt(row, c));
        }
        return cells;
    }
    QString columnDescription(int column) const override { return Box()->Header(column); }
    int columnCount() const override { return Columns; }
    QString rowDescription(int) const override { return {}; }
    int rowCount() const override { return static_cast<int>(Box()->View().DataList.size()); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override
    {
        const std::vector<bool>& sel = Box()->View().SelList;
        return static_cast<int>(std::count(sel.begin(), sel.end(), true));
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const std::vector<bool>& sel = Box()->View().SelList;
        for (std::size_t i = 0; i < sel.size(); ++i) {
            if (sel[i])
                rows.append(static_cast<int>(i));
        }
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return RowSelected(Box()->View(), row); }
    // The selection follows the mouse and the keys only: it goes through the list's own rules.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { DropCells(); }

private:
    void DropCells()
    {
        // Deletes the cell objects themselves, so pointers to them handed out earlier are dead
        // afterwards. The ids are cleared too, or cellAt would look up cells that are gone.
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    mutable QHash<qint64, QAccessible::Id> cells_;
};

QAccessibleInterface* ListBoxAccessible(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<ListBox*>(object)) {
        box->NoteTableAsked();
        return new ListTable(box);
    }
    // Null lets Qt go on to other factories for objects that are not a ListBox.
    return nullptr;
}

}  // namespace

ListBox::ListBox(const ListView& view, QWidget* parent) : QAbstractScrollArea(parent), view_(view)
{
    // A function-local static is initialised once, so the first list made installs the factory for
    // the whole process.
    static const bool installed = [] {
        QAccessible::installFactory(&ListBoxAccessible);
        return true;
    }();
    (void)installed;
}

void ListBox::SetColumns(const std::array<ListColumn*, 3>& columns, const QStringList& headers)
{
    columns_ = columns;
    headers_ = headers;
}

void ListBox::Changed(std::uint64_t revision)
{
    // Nothing to tell until something has asked for the table: most runs have no screen reader.
    if (!tableAsked_)
        return;
    // The same revision as last time means the rows stand as told, and the cells are kept;
    // selection and focus are still looked at below.
    if (revision != toldRevision_) {
        toldRevision_ = revision;
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        // Called directly because updateAccessibility does nothing while accessibility is
        // inactive, and the old cells must go even then.
        if (QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this); table && table->tableInterface())
            table->tableInterface()->modelChange(&reset);  // the cells of the rows as they were go
        QAccessible::updateAccessibility(&reset);
    }
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent selection(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&selection);
    // Focus is announced when the current row differs from the last one told, so repeated calls on
    // row 4 speak once.
    if (view_.FocusShown && view_.CurrentRow >= 0 && view_.CurrentRow != toldCurrent_) {
        toldCurrent_ = view_.CurrentRow;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
        if (QAccessibleInterface* cell = table ? table->tableInterface()->cellAt(view_.CurrentRow, 1) : nullptr) {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    } else if (!view_.FocusShown) {
        // Forgets the row told, so that focus coming back to the same row is announced again.
        toldCurrent_ = -1;
    }
}

}  // namespace sortena
