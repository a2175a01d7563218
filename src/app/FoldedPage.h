// The sheet of paper that the tool bar pictures and the program's own picture share.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

namespace sortena {

// A white sheet filling r, its top right corner folded down fold units and shaded grey, outlined
// with outline. Inline, so that the build's icon renderer, which compiles AppIcon.cpp alone,
// needs no other source.
inline void DrawFoldedPage(QPainter& p, const QRectF& r, qreal fold, const QPen& outline)
{
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(210, 210, 210));
    p.drawPath(corner);
}

}  // namespace sortena
