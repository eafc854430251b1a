/*
 * An event filter that clicks a focused, enabled button on Enter, leaving checkable buttons and
 * those Qt presses itself to their usual handling.
 */
#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool IsEnter(const QKeyEvent& key) {
    // Enter on the number pad carries KeypadModifier, so that one is masked out; Ctrl+Enter and
    // the like do not count.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A push button that Qt already presses with Enter: the default ones of a dialog.
bool TakesEnterItself(const QAbstractButton& button) {
    const auto* push = qobject_cast<const QPushButton*>(&button);
    return push && (push->autoDefault() || push->isDefault());
}

} // namespace

bool TEnterPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!button || !IsEnter(*key) || button->isCheckable() || !button->hasFocus() ||
        !button->isEnabled() || TakesEnterItself(*button))
        return false;
    // A held key clicks once; its repeats are still consumed.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
