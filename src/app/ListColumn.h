// One column of the list view: paints the rows in view, from the first one the scroll bar names,
// and hands mouse presses, moves and releases to the window with Y measured from the top of the
// view. The column is never taller than the view, so a list of any length fits in a widget.
#pragma once

#include "core/EntryList.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace sortena {

// What the columns show, all of it held by the window; they read it on every paint.
struct ListView {
    const EntryList& DataList;
    const std::vector<bool>& SelList;
    const int& LineHeight;
    const std::int32_t& TopRow;      // the first row in view, at Y 0
    const std::int32_t& CurrentRow;  // the keyboard's row; -1 for none
    const bool& FocusShown;          // the list has the focus: the current row is framed
};

class ListColumn : public QWidget {
    Q_OBJECT
public:
    enum class Field { Cate, Name, Path };

    ListColumn(const ListView& view, Field field, QWidget* parent);

    // The width the user sees: the scroll box hides the right end of the last column under its
    // scroll bar.
    int ShownWidth() const;
    // True when the row's text in this column is wider than the column shows.
    bool Cuts(std::size_t row) const;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int y);
    void MouseMove(int y);
    void MouseUp(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString Text(std::size_t row) const;

    ListView View;
    Field ColumnField;
};

}  // namespace sortena
