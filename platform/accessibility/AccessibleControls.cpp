#include "AccessibleControls.h"

#include "AccessibleButton.h"
#include "AccessibleFileLine.h"
#include "AccessibleSelector.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

namespace {

// Asked for each class of the object from the most derived one up; the first answer is kept for
// the object's life. The controls on a form of ours and the parts of the file-name field get
// ours; every other widget (a box's, the dialog's) keeps Qt's. The field and the form are
// known by their class names, as Qt asks by class name, so that the interfaces need nothing of
// the controls they serve.
QAccessibleInterface* AccessibleControlFor(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const bool inField =
        widget->parentWidget() && widget->parentWidget()->inherits("TFileNameEdit");
    const bool onForm = widget->window()->inherits("TForm");
    if (!inField && !onForm)
        return nullptr;
    // A screen reader announces a window by its role; Qt's plain widget would be a filler.
    if (className == u"TForm" && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    // Qt's frame reads as a window border; the form's frames only group selectors.
    if (className == u"QFrame")
        return new QAccessibleWidget(widget, QAccessible::Pane);
    if (className == u"QLineEdit" && inField)
        return new TAccessibleFileLine(static_cast<QLineEdit*>(widget));
    if (className == u"QComboBox")
        return new TAccessibleSelector(static_cast<QComboBox*>(widget));
    if (className == u"QPushButton" || className == u"QToolButton" || className == u"QRadioButton")
        return new TAccessibleButton(static_cast<QAbstractButton*>(widget));
    return nullptr;
}

} // namespace

void InstallAccessibleControls() {
    QAccessible::installFactory(&AccessibleControlFor);
}
