/*
 * Paints the five tool bar pictures in code, each on its own transparent 16 by 16 pixmap. Paint
 * sets up the painter and hands it to one drawing function, which works in whole-pixel coordinates
 * and lays later shapes over earlier ones. Three of the pictures start from the same folded sheet
 * and ruled lines.
 */
#include "app/Icons.h"

#include "app/FoldedPage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sortena {

namespace {

// The sheet that is the base of three of the pictures.
void DrawPage(QPainter& p, QRectF r)
{
    DrawFoldedPage(p, r, 4, QPen(QColor(70, 70, 70), 1));
}

// Lines lie 2 units apart: top 6 with count 4 gives 6, 8, 10 and 12.
void DrawLines(QPainter& p, qreal left, qreal right, qreal top, int count)
{
    p.setPen(QPen(QColor(140, 160, 200), 1));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * 2), QPointF(right, top + i * 2));
}

QIcon Paint(void (*draw)(QPainter&))
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Moves whole coordinates to pixel centres, so that a line one unit wide fills exactly one row
    // or column.
    p.translate(0.5, 0.5);
    draw(p);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pm);
}

void DrawNew(QPainter& p)
{
    DrawPage(p, QRectF(2, 1, 11, 13));
    DrawLines(p, 4, 10, 6, 4);
    // A small spark: a new, empty list.
    p.setPen(QPen(QColor(230, 170, 0), 1));
    p.drawLine(QPointF(12, 0), QPointF(12, 4));
    p.drawLine(QPointF(10, 2), QPointF(14, 2));
}

void DrawOpen(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(1, 4, 12, 9));
    p.drawRect(QRectF(1, 3, 5, 1));
    p.setBrush(QColor(252, 224, 120));
    p.drawPath(ClosedPath({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
}

void DrawSave(QPainter& p)
{
    p.setPen(QPen(QColor(30, 50, 110), 1));
    p.setBrush(QColor(60, 100, 190));
    p.drawRect(QRectF(1, 1, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 1, 9, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 9, 7, 5));
    p.setPen(QPen(QColor(30, 50, 110), 1));
    p.drawLine(QPointF(9, 10), QPointF(9, 12));
}

void DrawAdd(QPainter& p)
{
    DrawPage(p, QRectF(1, 1, 10, 13));
    DrawLines(p, 3, 8, 5, 3);
    // Without this the pen left by DrawLines would outline the bars. Both bars are centred on (11,
    // 10.5), which makes an even plus.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 150, 50));
    p.drawRect(QRectF(10, 7, 2, 7));
    p.drawRect(QRectF(7.5, 9.5, 7, 2));
}

void DrawDelete(QPainter& p)
{
    DrawPage(p, QRectF(1, 1, 10, 13));
    DrawLines(p, 3, 8, 5, 3);
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawLine(QPointF(8, 8), QPointF(14, 14));
    p.drawLine(QPointF(14, 8), QPointF(8, 14));
}

}  // namespace

// The pictures are told apart only by their position in the list, so the order matters. QPixmap
// needs the application object to exist before this is called.
QList<QIcon> MakeImageList()
{
    return {Paint(DrawNew), Paint(DrawOpen), Paint(DrawSave), Paint(DrawAdd), Paint(DrawDelete)};
}

}  // namespace sortena
