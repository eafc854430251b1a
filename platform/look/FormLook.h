#pragma once
// The window's look, as it has on Windows: the faces it was laid out for, the radio buttons'
// narrow caption gap, the version label's face of fixed pitch and the icon. The form calls these
// three and nothing else of this folder; the rest of the folder is their working.

#include <QIcon>

#include <initializer_list>

class QLabel;
class QRadioButton;
class QWidget;

// Before the form's controls are made, so that none of them is first laid out in another face.
void GiveControlFace(QWidget* form);

// Once the controls are made: the radio buttons' gap and captions and the version label's face.
void GiveFormLook(QWidget* form, std::initializer_list<QRadioButton*> radioButtons,
                  QLabel* versionLabel);

// The window's icon, from its renderings of every size.
QIcon WindowIcon();
