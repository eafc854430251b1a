#pragma once
// The window's look, as it has on Windows: the faces it was laid out for, the radio buttons'
// narrow caption gap, the version label's face of fixed pitch and the icon. The form calls these
// two and nothing else of this folder; the rest of the folder is their working.

#include <initializer_list>

class QLabel;
class QRadioButton;
class QWidget;
class TForm;

// Before the form's controls are made, so that none of them is first laid out in another face.
void GiveControlFace(QWidget* form);

// Once the controls are made: the radio buttons' gap and captions, the version label's face and
// the window's icon.
void GiveFormLook(TForm* form, std::initializer_list<QRadioButton*> radioButtons,
                  QLabel* versionLabel);
