#include "AccessibleFileLine.h"

#include "AccessibleControls.h"
#include "InputGuard.h"

#include <QFontMetrics>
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
    if (MayActOn(widget()) && !Edit()->isReadOnly())
        Edit()->setText(text);
}

void* TAccessibleFileLine::interface_cast(QAccessible::InterfaceType type) {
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

QString TAccessibleFileLine::text(int startOffset, int endOffset) const {
    return TextSpan(Edit()->text(), startOffset, endOffset);
}

int TAccessibleFileLine::characterCount() const {
    return static_cast<int>(Edit()->text().size());
}

int TAccessibleFileLine::cursorPosition() const {
    return Edit()->cursorPosition();
}

void TAccessibleFileLine::setCursorPosition(int position) {
    Edit()->setCursorPosition(position);
}

void TAccessibleFileLine::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Edit()->hasSelectedText())
        return;
    *startOffset = Edit()->selectionStart();
    *endOffset = Edit()->selectionEnd();
}

int TAccessibleFileLine::selectionCount() const {
    return Edit()->hasSelectedText() ? 1 : 0;
}

void TAccessibleFileLine::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TAccessibleFileLine::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        Edit()->deselect();
}

void TAccessibleFileLine::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        Edit()->setSelection(startOffset, endOffset - startOffset);
}

// Measured from the cursor's own place, the one place the line edit tells, so that a scrolled
// text still gives the right rectangle.
QRect TAccessibleFileLine::characterRect(int offset) const {
    const QString text = Edit()->text();
    if (offset < 0 || offset >= text.size())
        return QRect();
    const QFontMetrics metrics(Edit()->font());
    const QRect cursor = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorAt = Edit()->cursorPosition();
    const int x = cursor.x() + metrics.horizontalAdvance(text.left(offset)) -
                  metrics.horizontalAdvance(text.left(cursorAt));
    const QRect rect(x, cursor.y(), metrics.horizontalAdvance(text.mid(offset, 1)),
                     metrics.height());
    return rect.translated(Edit()->mapToGlobal(QPoint(0, 0)));
}

int TAccessibleFileLine::offsetAtPoint(const QPoint& point) const {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
}

void TAccessibleFileLine::scrollToSubstring(int startIndex, int endIndex) {
    Edit()->setCursorPosition(endIndex);
    Edit()->setCursorPosition(startIndex);
}

QString TAccessibleFileLine::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return QString();
}

void TAccessibleFileLine::deleteText(int startOffset, int endOffset) {
    PutText(Edit()->text().remove(startOffset, endOffset - startOffset));
}

void TAccessibleFileLine::insertText(int offset, const QString& text) {
    PutText(Edit()->text().insert(offset, text));
}

void TAccessibleFileLine::replaceText(int startOffset, int endOffset, const QString& text) {
    PutText(Edit()->text().replace(startOffset, endOffset - startOffset, text));
}
