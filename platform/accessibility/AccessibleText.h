#pragma once
// The text interface of a control's shown text, written once for every control that offers
// one: read and edited as Qt's own line edit interface does where a line edit holds the text,
// read-only and without a cursor or selection otherwise.

#include <QAccessibleInterface>

class QLineEdit;

class TAccessibleText : public QAccessibleTextInterface {
public:
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

protected:
    // The text the control shows.
    virtual QString ShownText() const = 0;
    // The line edit that holds that text, with its cursor and selection; none for a text that is
    // only read.
    virtual QLineEdit* EditedLine() const { return nullptr; }
};
