#include "app/ListColumn.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace sortena {

ListColumn::ListColumn(const std::vector<TData>& dataList, const std::vector<bool>& selList,
                       const int& lineHeight, Field field, QWidget* parent)
    : QWidget(parent), DataList(dataList), SelList(selList), LineHeight(lineHeight), ColumnField(field)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ListColumn::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect area = event->rect();
    // The active group throughout: the list keeps its colours when the window loses the focus.
    const QPalette& pal = palette();
    const QColor base = pal.color(QPalette::Active, QPalette::Base);
    const QColor text = pal.color(QPalette::Active, QPalette::Text);
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = pal.color(QPalette::Active, QPalette::HighlightedText);
    p.fillRect(area, base);
    if (LineHeight <= 0 || DataList.empty())
        return;
    // Only the rows that meet the exposed area: the cost does not grow with the list.
    const long long n = static_cast<long long>(DataList.size());
    const long long first = std::max<long long>(0, area.top() / LineHeight);
    const long long last = std::min<long long>(n - 1, area.bottom() / LineHeight);
    p.setFont(font());
    const int w = width();
    for (long long i = first; i <= last; ++i) {
        const int y = static_cast<int>(i * LineHeight);
        const bool s = SelList[static_cast<std::size_t>(i)];
        if (s)
            p.fillRect(QRect(0, y, w, LineHeight), highlight);
        p.setPen(s ? highlightedText : text);
        const TData& d = DataList[static_cast<std::size_t>(i)];
        const std::string& text = ColumnField == Field::Cate ? d.Cate : ColumnField == Field::Name ? d.Name : d.Path;
        p.drawText(QRect(0, y, w, LineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(text));
    }
}

void ListColumn::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->modifiers(), qRound(event->position().y()));
}

void ListColumn::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second click of a double click as a press as well; that press is the one
    // more press a double click counts as.
    event->accept();
}

void ListColumn::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(qRound(event->position().y()));
}

void ListColumn::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(event->button());
}

}  // namespace sortena
