#include "app/AppIcon.h"

#include "app/FoldedPage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace sortena {

namespace {

// The colours of the tool bar pictures: grey outlines, white paper, blue lines, the yellow folder.
const QColor Outline(70, 70, 70);
const QColor PaperLine(140, 160, 200);
const QColor FolderEdge(150, 110, 20);
const QColor FolderBack(240, 200, 80);
const QColor FolderFront(252, 224, 120);
const QColor Badge(30, 50, 110);

// A digit 1, 2 or 3 in a box of side s centred on c, drawn as strokes so no font is needed.
void DrawDigit(QPainter& p, int digit, QPointF c, qreal s)
{
    QPainterPath path;
    auto at = [&](qreal x, qreal y) { return QPointF(c.x() + x * s, c.y() + y * s); };
    auto box = [&](qreal x, qreal y, qreal r) { return QRectF(at(x - r, y - r), at(x + r, y + r)); };
    switch (digit) {
    case 1:
        path.moveTo(at(-0.14, -0.2));
        path.lineTo(at(0.04, -0.34));
        path.lineTo(at(0.04, 0.34));
        break;
    case 2:
        path.arcMoveTo(box(0, -0.14, 0.2), 160);
        path.arcTo(box(0, -0.14, 0.2), 160, -200);
        path.lineTo(at(-0.22, 0.34));
        path.lineTo(at(0.24, 0.34));
        break;
    default:
        path.arcMoveTo(box(0, -0.17, 0.17), 150);
        path.arcTo(box(0, -0.17, 0.17), 150, -240);
        path.arcTo(box(0, 0.16, 0.19), 90, -240);
        break;
    }
    QPen pen(Qt::white, s * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A sheet with a folded corner, as on the tool bar, with its number in a badge.
void DrawSheet(QPainter& p, QRectF r, int number, qreal outline, qreal line)
{
    DrawFoldedPage(p, r, r.width() * 0.26, QPen(Outline, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));

    const qreal radius = r.width() * 0.3;
    const QPointF centre(r.left() + r.width() * 0.42, r.top() + r.width() * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Badge);
    p.drawEllipse(centre, radius, radius);
    if (number > 0)
        DrawDigit(p, number, centre, radius * 1.7);

    p.setPen(QPen(PaperLine, line, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + r.width() * (1.02 + 0.2 * i);
        p.drawLine(QPointF(r.left() + r.width() * 0.14, y), QPointF(r.right() - r.width() * 0.14, y));
    }
}

// The folder's back and tab, then (after the sheets) its front flap, as in the open picture.
void DrawFolderBack(QPainter& p, qreal outline)
{
    p.setPen(QPen(FolderEdge, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(FolderBack);
    p.drawPath(ClosedPath({{14, 92}, {14, 70}, {86, 70}, {98, 84}, {214, 84}, {214, 232}, {14, 232}}));
}

void DrawFolderFront(QPainter& p, qreal outline)
{
    p.setPen(QPen(FolderEdge, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(FolderFront);
    p.drawPath(ClosedPath({{46, 138}, {246, 138}, {214, 232}, {14, 232}}));
}

// Drawn on a 256-unit square, one pixel being pixel units wide. Below 48 pixels the digits would
// blur into their badges, so the badges stay plain.
void DrawLarge(QPainter& p, int size)
{
    const qreal pixel = 256.0 / size;
    const qreal outline = std::max(2.5, pixel * (size < 48 ? 1.0 : 1.3));
    const qreal line = std::max(5.0, pixel * 1.0);
    const bool digits = size >= 48;
    DrawFolderBack(p, outline);
    DrawSheet(p, QRectF(30, 14, 86, 150), digits ? 1 : 0, outline, line);
    DrawSheet(p, QRectF(90, 30, 86, 150), digits ? 2 : 0, outline, line);
    DrawSheet(p, QRectF(150, 46, 86, 150), digits ? 3 : 0, outline, line);
    DrawFolderFront(p, outline);
}

// The 16-pixel picture, on whole pixels: the folder with three sheets and their badges as dots.
void DrawSmall(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(FolderEdge);
    p.setBrush(FolderBack);
    p.drawRect(0, 5, 14, 9);
    p.drawRect(0, 4, 5, 1);
    for (int i = 0; i < 3; ++i) {
        const QRect sheet(2 + 4 * i, 1 + i, 5, 9);
        p.setPen(Outline);
        p.setBrush(Qt::white);
        p.drawRect(sheet);
        p.fillRect(QRect(sheet.left() + 2, sheet.top() + 2, 2, 2), Badge);
    }
    p.setPen(FolderEdge);
    p.setBrush(FolderFront);
    p.drawPath(ClosedPath({{3, 8}, {15, 8}, {14, 14}, {0, 14}}));
}

}  // namespace

QImage PaintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (size < 24) {
        p.scale(size / 16.0, size / 16.0);
        DrawSmall(p);
    } else {
        p.setRenderHint(QPainter::Antialiasing, true);
        const qreal scale = size / 256.0;
        p.scale(scale, scale);
        DrawLarge(p, size);
    }
    p.end();
    return image;
}

}  // namespace sortena
