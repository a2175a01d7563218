// The sheet of paper that the tool bar pictures and the program's own picture share.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <initializer_list>

namespace sortena {

// The closed outline through the points, in their order.
inline QPainterPath ClosedPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    path.closeSubpath();
    return path;
}

// A white sheet filling r, its top right corner folded down fold units and shaded grey, outlined
// with outline. Inline, so that the build's icon renderer, which compiles AppIcon.cpp alone,
// needs no other source.
inline void DrawFoldedPage(QPainter& p, const QRectF& r, qreal fold, const QPen& outline)
{
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawPath(ClosedPath({r.topLeft(), {r.right() - fold, r.top()}, {r.right(), r.top() + fold}, r.bottomRight(),
                        r.bottomLeft()}));
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(210, 210, 210));
    p.drawPath(corner);
}

}  // namespace sortena
