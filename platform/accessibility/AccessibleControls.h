#pragma once
// What assistive technology reads and does with the program's controls: accessible interfaces of
// our own for the push buttons, radio buttons and selectors of a TForm and for the parts of the
// file-name field, and the roles of the form itself (a window, named by its caption) and of its
// panels. Each control refuses its actions while a box or dialog of ours is up
// (input/InputGuard.h), as Qt refuses mouse and keys, and offers none while it is hidden. Names and
// hints are answered when assistive technology asks: setting them on the widgets at start would
// bring Qt's accessibility layer up for nothing. Qt gap (6.4): Qt's own interfaces act under a
// modal box and on hidden controls, and read a plain top-level widget as a filler and a frame as a
// window; the factory goes with the last of ours.

// Makes Qt ask for our interfaces first. TApplication does it once, before any window exists.
void InstallAccessibleControls();
