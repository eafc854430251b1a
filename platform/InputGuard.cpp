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

TModalScope::TModalScope() {
    ++OpenModals;
}

TModalScope::~TModalScope() {
    --OpenModals;
}

bool IsInputBlocked(const QWidget* control) {
    return OpenModals > 0 || (control && IsBlockedByModalWindow(control));
}
