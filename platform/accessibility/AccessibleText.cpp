/*
 * Answers text queries for a control from two hooks its class supplies: ShownText for the
 * characters, EditedLine for the cursor, selection and geometry. No text is stored here, so each
 * call sees the control as it is at that moment. Where EditedLine gives null, cursor and selection
 * requests change nothing and report none, while the text can still be read.
 */
#include "AccessibleText.h"

#include <QFontMetrics>
#include <QLineEdit>

// The part of the text from startOffset up to endOffset; empty for a range that is not one.
QString TAccessibleText::text(int startOffset, int endOffset) const {
    if (startOffset < 0 || endOffset < startOffset)
        return QString();
    // mid stops at the end of the text: 2 to 10 of "abcd" gives "cd".
    return ShownText().mid(startOffset, endOffset - startOffset);
}

int TAccessibleText::characterCount() const {
    return static_cast<int>(ShownText().size());
}

int TAccessibleText::cursorPosition() const {
    const QLineEdit* edit = EditedLine();
    return edit ? edit->cursorPosition() : 0;
}

void TAccessibleText::setCursorPosition(int position) {
    if (QLineEdit* edit = EditedLine())
        edit->setCursorPosition(position);
}

void TAccessibleText::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const QLineEdit* edit = EditedLine();
    // A line edit has at most one selection, index 0; for another index both offsets stay 0.
    if (!edit || selectionIndex != 0 || !edit->hasSelectedText())
        return;
    *startOffset = edit->selectionStart();
    *endOffset = edit->selectionEnd();
}

int TAccessibleText::selectionCount() const {
    const QLineEdit* edit = EditedLine();
    return edit && edit->hasSelectedText() ? 1 : 0;
}

void TAccessibleText::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TAccessibleText::removeSelection(int selectionIndex) {
    QLineEdit* edit = EditedLine();
    if (edit && selectionIndex == 0)
        edit->deselect();
}

void TAccessibleText::setSelection(int selectionIndex, int startOffset, int endOffset) {
    QLineEdit* edit = EditedLine();
    // The line edit wants a length, not an end: 3 to 7 becomes start 3, length 4.
    if (edit && selectionIndex == 0)
        edit->setSelection(startOffset, endOffset - startOffset);
}

// Measured from the cursor's own place, the one place the line edit tells, so that a scrolled
// text still gives the right rectangle.
QRect TAccessibleText::characterRect(int offset) const {
    const QLineEdit* edit = EditedLine();
    if (!edit)
        return QRect();
    const QString text = edit->text();
    if (offset < 0 || offset >= text.size())
        return QRect();
    const QFontMetrics metrics(edit->font());
    const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorAt = edit->cursorPosition();
    // With the cursor at x 50, 40 pixels of text before it and 16 before offset, the character
    // starts at 50 + 16 - 40 = 26.
    const int x = cursor.x() + metrics.horizontalAdvance(text.left(offset)) -
                  metrics.horizontalAdvance(text.left(cursorAt));
    const QRect rect(x, cursor.y(), metrics.horizontalAdvance(text.mid(offset, 1)),
                     metrics.height());
    return rect.translated(edit->mapToGlobal(QPoint(0, 0)));
}

int TAccessibleText::offsetAtPoint(const QPoint& point) const {
    QLineEdit* edit = EditedLine();
    return edit ? edit->cursorPositionAt(edit->mapFromGlobal(point)) : -1;
}

void TAccessibleText::scrollToSubstring(int startIndex, int endIndex) {
    if (QLineEdit* edit = EditedLine()) {
        // The start comes last, so that it is the end left in view where both do not fit; the
        // cursor stays there.
        edit->setCursorPosition(endIndex);
        edit->setCursorPosition(startIndex);
    }
}

QString TAccessibleText::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return QString();
}
