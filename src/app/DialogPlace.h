// Where a dialog opens: centred over the window it belongs to, and whole on that window's screen.
#pragma once

class QWidget;

namespace sortena {

// Every time the dialog is shown from now on, it is centred over its owner's window (over the
// screen when it has none) and then moved as little as needed to lie within the available area of
// that window's screen. The dialog's size is left alone.
void PlaceOverOwner(QWidget* dialog);

}  // namespace sortena
