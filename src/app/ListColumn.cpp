#include "app/ListColumn.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace sortena {

ListColumn::ListColumn(const ListView& view, Field field, QWidget* parent)
    : QWidget(parent), View(view), ColumnField(field)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString ListColumn::Text(std::size_t row) const
{
    const EntryView d = View.DataList[row];
    const std::string_view text = ColumnField == Field::Cate ? d.Cate : ColumnField == Field::Name ? d.Name : d.Path;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ListColumn::ShownWidth() const
{
    const QRect shown = visibleRegion().boundingRect();
    return shown.isEmpty() ? width() : std::min(width(), shown.right() + 1);
}

bool ListColumn::Cuts(std::size_t row) const
{
    if (row >= View.DataList.size())
        return false;
    return fontMetrics().horizontalAdvance(Text(row)) > ShownWidth();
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
    const int lineHeight = View.LineHeight;
    if (lineHeight <= 0 || View.DataList.empty())
        return;
    // Only the rows that meet the exposed area: the cost does not grow with the list.
    const long long n = static_cast<long long>(View.DataList.size());
    const long long top = std::max<std::int32_t>(0, View.TopRow);
    const long long first = top + std::max(0, area.top()) / lineHeight;
    const long long last = std::min<long long>(n - 1, top + std::max(0, area.bottom()) / lineHeight);
    p.setFont(font());
    const int w = width();
    for (long long i = first; i <= last; ++i) {
        const int y = static_cast<int>((i - top) * lineHeight);
        const bool s = View.SelList[static_cast<std::size_t>(i)];
        if (s)
            p.fillRect(QRect(0, y, w, lineHeight), highlight);
        p.setPen(s ? highlightedText : text);
        p.drawText(QRect(0, y, w, lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   Text(static_cast<std::size_t>(i)));
    }

    // The focus frame is one rectangle across the three columns: each draws its top and bottom
    // edges, the first column the left edge and the last the right one, where the user sees it.
    const long long current = View.CurrentRow;
    if (!View.FocusShown || current < first || current > last)
        return;
    QPen pen(View.SelList[static_cast<std::size_t>(current)] ? highlightedText : text, 0);
    pen.setDashPattern({1.0, 1.0});
    p.setPen(pen);
    const int upper = static_cast<int>((current - top) * lineHeight);
    const int lower = upper + lineHeight - 1;
    const int right = (ColumnField == Field::Path ? ShownWidth() : w) - 1;
    p.drawLine(0, upper, right, upper);
    p.drawLine(0, lower, right, lower);
    if (ColumnField == Field::Cate)
        p.drawLine(0, upper, 0, lower);
    if (ColumnField == Field::Path)
        p.drawLine(right, upper, right, lower);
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
