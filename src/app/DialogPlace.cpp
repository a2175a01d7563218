#include "app/DialogPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace sortena {

namespace {

// The top-left corner of a frame of this size centred on centre and then moved into area; a frame
// wider or taller than the area starts at the area's left or top edge, so its title bar shows.
QPoint CentredWithin(QSize frame, QPoint centre, const QRect& area)
{
    // QRect::center() rounds down; so does this, and the two agree for a frame of the same size.
    int x = centre.x() - (frame.width() - 1) / 2;
    int y = centre.y() - (frame.height() - 1) / 2;
    x = std::max(std::min(x, area.right() + 1 - frame.width()), area.left());
    y = std::max(std::min(y, area.bottom() + 1 - frame.height()), area.top());
    return QPoint(x, y);
}

// The window manager's frame around a top-level widget; zero while it is not known.
QMargins FrameMargins(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

void Place(QWidget* dialog)
{
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : dialog->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();

    // A dialog not shown before has no frame yet; the window manager will most likely give it the
    // owner's, and a guess that is a few pixels off is better than centring the client area alone.
    QMargins frame = FrameMargins(dialog);
    if (frame.isNull() && owner)
        frame = FrameMargins(owner);
    const QPoint centre = owner ? owner->frameGeometry().center() : area.center();
    const QSize outer = dialog->size().grownBy(frame);

    // Without this a window first made on another screen could be scaled by that screen's factor.
    if (QWindow* window = dialog->windowHandle())
        window->setScreen(screen);
    // setGeometry places the client area, whatever the window system knows of the frame by now
    // (move() would take the point for the frame's corner only before the window is made).
    const QPoint corner = CentredWithin(outer, centre, area);
    dialog->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), dialog->size()));
}

// Places its dialog as the dialog is about to appear: the owner may have moved since the dialog was
// made, or since it was last shown.
class ShowPlacer : public QObject {
public:
    explicit ShowPlacer(QWidget* dialog) : QObject(dialog), Dialog(dialog) { dialog->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous show events come from the window system restoring the window: the user's
        // place for it stays.
        if (watched == Dialog && event->type() == QEvent::Show && !event->spontaneous())
            Place(Dialog);
        return false;
    }

private:
    QWidget* Dialog;
};

}  // namespace

void PlaceOverOwner(QWidget* dialog)
{
    new ShowPlacer(dialog);
}

}  // namespace sortena
