// The list's scroll box, which holds the three painted columns, and what a screen reader is told of
// it: one table of the list's rows, each row's category, name and folder as its cells, with the
// selection and the keyboard's current row. The columns themselves are no part of that tree.
#pragma once

#include "app/ListColumn.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>

namespace sortena {

class ListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    ListBox(const ListView& view, QWidget* parent);

    const ListView& View() const { return view_; }
    // The three columns in their order (category, name, folder) and their headers' captions.
    void SetColumns(const std::array<ListColumn*, 3>& columns, const QStringList& headers);
    ListColumn* Column(int column) const { return columns_[static_cast<std::size_t>(column)]; }
    QString Header(int column) const { return headers_.value(column); }

    // Tells a screen reader, when one listens, what changed since the last call: the rows (their
    // number, order or texts: the list's revision changed), the selection, the current row.
    void Changed(std::uint64_t revision);
    // Something asked for the table: from now on its changes are told.
    void NoteTableAsked() { tableAsked_ = true; }

private:
    bool tableAsked_ = false;
    std::uint64_t toldRevision_ = 0;
    ListView view_;
    std::array<ListColumn*, 3> columns_{};
    QStringList headers_;
    std::int32_t toldCurrent_ = -1;
};

}  // namespace sortena
