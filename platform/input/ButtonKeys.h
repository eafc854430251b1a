#pragma once
// Enter and Return press the push or tool button that has the focus, as Space does, as on
// Windows and in every desktop toolkit; Qt's own push buttons take Enter only in a dialog.

#include <QObject>

class TEnterPressesButtons : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
