#include "AccessibleButton.h"

#include "SpokenName.h"
#include "input/InputGuard.h"

#include <QAbstractButton>
#include <QKeySequence>

TAccessibleButton::TAccessibleButton(QAbstractButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

QAbstractButton* TAccessibleButton::Button() const {
    return static_cast<QAbstractButton*>(widget());
}

QString TAccessibleButton::text(QAccessible::Text kind) const {
    if (kind != QAccessible::Name)
        return QAccessibleWidget::text(kind);
    const QString name = SpokenName(widget());
    return name.isEmpty() ? CaptionWithoutShortcutMark(Button()->text()) : name;
}

QAccessible::Role TAccessibleButton::role() const {
    if (!Button()->isCheckable())
        return QAccessible::Button;
    // The role follows behaviour and not class: a checkable button that excludes its siblings
    // reads as a radio button.
    return Button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
}

QAccessible::State TAccessibleButton::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = Button()->isCheckable();
    state.checked = Button()->isChecked();
    state.pressed = Button()->isDown();
    return state;
}

QStringList TAccessibleButton::actionNames() const {
    QStringList names;
    if (!widget()->isVisible())
        return names;
    if (widget()->isEnabled())
        names << (Button()->isCheckable() ? toggleAction() : pressAction());
    return names << QAccessibleWidget::actionNames();
}

void TAccessibleButton::doAction(const QString& actionName) {
    if (!widget()->isEnabled() || !MayActOn(widget()))
        return;
    if (actionName == pressAction())
        Button()->click();
    else if (actionName == toggleAction())
        Button()->toggle();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList TAccessibleButton::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction() && !Button()->shortcut().isEmpty())
        return {Button()->shortcut().toString(QKeySequence::NativeText)};
    return {};
}

QString CaptionWithoutShortcutMark(const QString& caption) {
    QString read;
    read.reserve(caption.size());
    for (qsizetype index = 0; index < caption.size(); ++index) {
        // Skips the mark and takes the next character as it stands: "&Save" gives "Save" and "A &&
        // B" gives "A & B". A "&" at the very end has nothing to mark and is kept.
        if (caption[index] == u'&' && index + 1 < caption.size())
            ++index;
        read += caption[index];
    }
    return read;
}
