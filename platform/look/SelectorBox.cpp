/*
 * Puts a fixed-height row delegate on the combo box in the first showPopup, before the base class
 * opens the list, and keeps it for later openings.
 */
#include "SelectorBox.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace {

class TFixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width still follows the item's own content.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TSelectorBox::ItemHeight};
    }
};

} // namespace

TSelectorBox::TSelectorBox(QWidget* parent) : QComboBox(parent) {}

void TSelectorBox::showPopup() {
    if (!FRowsSized) {
        setItemDelegate(new TFixedRowDelegate(this));
        FRowsSized = true;
    }
    QComboBox::showPopup();
}
