#pragma once
// The entries a suggestion list offers, in its order, as it shows them.

#include <QAbstractItemView>
#include <QStringList>

inline QStringList Offered(const QAbstractItemView* list) {
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names << list->model()->index(row, 0).data().toString();
    return names;
}
