#include "AccessibleSelector.h"

#include "SpokenName.h"
#include "input/InputGuard.h"

#include <QAbstractItemView>
#include <QComboBox>

TAccessibleSelector::TAccessibleSelector(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox* TAccessibleSelector::Box() const {
    return static_cast<QComboBox*>(widget());
}

QString TAccessibleSelector::Shown() const {
    return Box()->currentText();
}

void* TAccessibleSelector::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TAccessibleSelector::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name: {
        // Without a name of its own it is named by its item, as Qt names it on Linux.
        const QString name = SpokenName(widget());
        return name.isEmpty() ? Shown() : name;
    }
    case QAccessible::Value:
        return Shown();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::State TAccessibleSelector::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // Read from the list itself, the same test doAction uses to choose between opening and
    // closing, so the reported state and the next action agree.
    state.expanded = Box()->view()->isVisible();
    return state;
}

// Its one child is the list it drops down, as in Qt's own interface for a drop-down list.
QAccessibleInterface* TAccessibleSelector::child(int index) const {
    return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
}

int TAccessibleSelector::childCount() const {
    return 1;
}

int TAccessibleSelector::indexOfChild(const QAccessibleInterface* child) const {
    // Compared by the underlying object, not by interface pointer; a null child or a foreign one
    // gives -1.
    return child && child->object() == Box()->view() ? 0 : -1;
}

// Besides opening its list it takes the focus on request, as every other control does (Qt's
// own interface offers that action for any widget that takes the focus). A hidden one offers
// nothing, so that a request for the focus is answered no.
QStringList TAccessibleSelector::actionNames() const {
    if (!widget()->isVisible())
        return {};
    return QStringList{showMenuAction(), pressAction()} << QAccessibleWidget::actionNames();
}

void TAccessibleSelector::doAction(const QString& actionName) {
    if (!MayActOn(widget()))
        return;
    if (actionName == setFocusAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    if (Box()->view()->isVisible())
        Box()->hidePopup();
    else
        Box()->showPopup();
}

QStringList TAccessibleSelector::keyBindingsForAction(const QString&) const {
    return {};
}
