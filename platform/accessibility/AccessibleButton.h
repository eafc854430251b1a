#pragma once
// A push, tool or radio button as assistive technology sees it: named by its caption (or its
// spoken name), checked or not, and pressed or toggled on request unless a box of ours is up.
// Qt gap (6.4): Qt's button interface presses 100 ms late (animateClick), even under a modal box.

#include <QAccessibleWidget>

class QAbstractButton;

class TAccessibleButton : public QAccessibleWidget {
public:
    explicit TAccessibleButton(QAbstractButton* button);

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    // "Press" clicks the button there and then, rather than after Qt's 100 ms of a button shown
    // down: a click that waited could land while a box brought up meanwhile is open.
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QAbstractButton* Button() const;
};

// The caption as read aloud: a single "&" marks the shortcut and is dropped, "&&" reads as "&".
QString CaptionWithoutShortcutMark(const QString& caption);
