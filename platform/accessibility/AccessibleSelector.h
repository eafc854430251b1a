#pragma once
// A drop-down list (a version selector) as assistive technology sees it: named by its spoken
// name ("Beta major"), not by the item it shows as Qt does on Linux, with that item as its value
// and as its text, and its list opened on request unless a box of ours is up.
// Qt gap (6.4): Qt's combo box is named by its item on Linux, has no text, opens under a modal box.

#include "AccessibleText.h"

#include <QAccessibleWidget>

class QComboBox;

class TAccessibleSelector : public QAccessibleWidget, public TAccessibleText {
public:
    explicit TAccessibleSelector(QComboBox* box);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    using TAccessibleText::text;

protected:
    // The item shown, as read-only text: the road by which AT-SPI hands a value that is no
    // number to a screen reader.
    QString ShownText() const override { return Shown(); }

private:
    QComboBox* Box() const;
    QString Shown() const;
};
