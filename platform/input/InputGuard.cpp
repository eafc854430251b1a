#include "InputGuard.h"

#include <QApplication>
#include <QWidget>

namespace {

int OpenModals = 0;

// A modal window blocks every window but itself and the ones it owns.
bool IsBlockedByModalWindow(const QWidget* control) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QWidget* window = control->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window == modal)
            return false;
    return true;
}

} // namespace

// An open popup (the path suggestions, a selector's list) holds the keyboard and keeps a box
// that comes up from being activated, so the box sets it aside.
TModalScope::TModalScope() {
    ++OpenModals;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (popup == QApplication::activePopupWidget())
            break;
    }
}

TModalScope::~TModalScope() {
    --OpenModals;
}

bool IsInputBlocked(const QWidget* control) {
    return OpenModals > 0 || (control && IsBlockedByModalWindow(control));
}

bool MayActOn(const QWidget* control) {
    return control->isVisible() && !IsInputBlocked(control);
}
