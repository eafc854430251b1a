#pragma once
// The text part of the file-name field as assistive technology sees it: an editable text named
// and described by the field it belongs to. Its text is read and edited as Qt's own line edit
// interface does; edits are refused while a box or dialog of ours is up.
// Qt gap (6.4): Qt's line edit interface takes edits under a modal box, and lacks the field's name.

#include "AccessibleText.h"

#include <QAccessibleWidget>

class QLineEdit;

class TAccessibleFileLine : public QAccessibleWidget,
                            public TAccessibleText,
                            public QAccessibleEditableTextInterface {
public:
    explicit TAccessibleFileLine(QLineEdit* edit);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::State state() const override;

    using TAccessibleText::text;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

protected:
    QString ShownText() const override;
    QLineEdit* EditedLine() const override { return Edit(); }

private:
    QLineEdit* Edit() const;
    QWidget* Field() const;
    // Puts the edited text in, unless input is refused now.
    void PutText(const QString& text);
};
