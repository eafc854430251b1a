#pragma once
// The name assistive technology reads for a control that shows none of its own: the controls
// set it, and each of our accessible interfaces reads it.

#include <QString>

class QWidget;

// The dynamic property that holds the name read for a control, where neither its caption nor
// an accessible name set on it gives one: "Beta major" for a selector (which Qt on Linux would
// otherwise name by the item it shows), "Browse" for the field's button.
inline constexpr char SpokenNameProperty[] = "spokenName";

// The control's accessible name where one is set, else its spoken name; empty for neither.
QString SpokenName(const QWidget* control);
