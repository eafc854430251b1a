#pragma once
// One input at a time: while a box or dialog of ours is up, the windows behind it take nothing,
// whatever the road. Qt blocks mouse and keys there itself; the platform layer refuses the rest
// (accessibility actions, text set from outside) with the same rule.

class QWidget;

// Marks a box or dialog of ours as up for as long as it lives, and closes any open popup as it
// comes. ShowMessageBox and RunOpenFileDialog hold one while they run, also when a test answers
// them.
class TModalScope {
public:
    TModalScope();
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;
};

// Whether input aimed at the control must be refused: a box or dialog of ours is up, or a modal
// window blocks the control's window as it blocks mouse and keys.
bool IsInputBlocked(const QWidget* control);

// Whether assistive technology may act on the control now: not while input is blocked, and never
// on a control that is not shown (a selector of the hidden panel), since what it would change is
// what the user has not seen.
bool MayActOn(const QWidget* control);
