/*
 * Resolves a control's name afresh on each call; an unset property reads as empty.
 */
#include "SpokenName.h"

#include <QVariant>
#include <QWidget>

QString SpokenName(const QWidget* control) {
    const QString name = control->accessibleName();
    return name.isEmpty() ? control->property(SpokenNameProperty).toString() : name;
}
