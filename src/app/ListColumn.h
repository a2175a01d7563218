// One column of the list view: paints the rows of the list that are visible, and hands mouse
// presses, moves and releases to the window with Y measured from the top of row 0.
#pragma once

#include "core/TData.h"

#include <QWidget>

#include <vector>

namespace sortena {

class ListColumn : public QWidget {
    Q_OBJECT
public:
    enum class Field { Cate, Name, Path };

    ListColumn(const std::vector<TData>& dataList, const std::vector<bool>& selList, const int& lineHeight,
               Field field, QWidget* parent);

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
    const std::vector<TData>& DataList;
    const std::vector<bool>& SelList;
    const int& LineHeight;
    Field ColumnField;
};

}  // namespace sortena
