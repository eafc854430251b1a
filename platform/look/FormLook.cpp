#include "FormLook.h"

#include "FormFaces.h"
#include "RenderingsIcon.h"

#include <QLabel>
#include <QRadioButton>

void GiveControlFace(QWidget* form) {
    form->setFont(ControlFace());
}

void GiveFormLook(QWidget* form, std::initializer_list<QRadioButton*> radioButtons,
                  QLabel* versionLabel) {
    FitRadioCaptions(form, radioButtons);
    versionLabel->setFont(VersionLabelFace());
    // Qt's indicator and gap are wider than Windows' 13 and 4 pixels: with its own gap "Release"
    // would be cut short in the 57 pixels it is given.
    NarrowRadioCaptionGap(radioButtons);
}

QIcon WindowIcon() {
    return IconFromRenderings(QStringLiteral(":/icons"));
}
