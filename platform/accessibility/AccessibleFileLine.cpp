/*
 * Lets assistive technology read and edit the line edit inside the file-name field. Reads of the
 * text, cursor and selection go through TAccessibleText, which reaches the line edit by ShownText
 * and EditedLine. Each edit works out the whole new text from a copy of the present one and ends
 * in PutText, the one place that decides whether it may go in.
 */
#include "AccessibleFileLine.h"

#include "SpokenName.h"
#include "input/InputGuard.h"

#include <QLineEdit>

TAccessibleFileLine::TAccessibleFileLine(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

QLineEdit* TAccessibleFileLine::Edit() const {
    return static_cast<QLineEdit*>(widget());
}

QWidget* TAccessibleFileLine::Field() const {
    return widget()->parentWidget();
}

void TAccessibleFileLine::PutText(const QString& text) {
    // A refused edit is dropped silently, and the line edit keeps its text.
    if (MayActOn(widget()) && !Edit()->isReadOnly())
        Edit()->setText(text);
}

void* TAccessibleFileLine::interface_cast(QAccessible::InterfaceType type) {
    // The caller gets a void pointer, so each cast must first pick the matching base: with several
    // bases their addresses differ.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The text part takes the focus, so it carries the field's name and hint where it has none of
// its own.
QString TAccessibleFileLine::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name: {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? SpokenName(Field()) : name;
    }
    case QAccessible::Description: {
        // The first text that is not empty wins: the line edit's own, then the field's
        // description, then the field's tool tip.
        const QString own = QAccessibleWidget::text(kind);
        if (!own.isEmpty())
            return own;
        const QString described = Field()->accessibleDescription();
        return described.isEmpty() ? Field()->toolTip() : described;
    }
    case QAccessible::Value:
        return Edit()->text();
    default:
        return QAccessibleWidget::text(kind);
    }
}

void TAccessibleFileLine::setText(QAccessible::Text kind, const QString& text) {
    if (kind == QAccessible::Value)
        PutText(text);
    else
        QAccessibleWidget::setText(kind, text);
}

QAccessible::State TAccessibleFileLine::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = Edit()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString TAccessibleFileLine::ShownText() const {
    return Edit()->text();
}

void TAccessibleFileLine::deleteText(int startOffset, int endOffset) {
    // endOffset is exclusive: deleting 2 to 5 takes out three characters, so "abcdef" becomes
    // "abf".
    PutText(Edit()->text().remove(startOffset, endOffset - startOffset));
}

void TAccessibleFileLine::insertText(int offset, const QString& text) {
    PutText(Edit()->text().insert(offset, text));
}

void TAccessibleFileLine::replaceText(int startOffset, int endOffset, const QString& text) {
    PutText(Edit()->text().replace(startOffset, endOffset - startOffset, text));
}
