#pragma once
// The start of the application object, where Qt reaches the window system. Where it cannot (no
// display is set, or the one named does not exist) Qt would end the program by an abort, with a
// hint to reinstall it that does not help; instead the program ends with one line that names
// what could not be opened,
//     talmoor-version-config: cannot open display ":7"
// and exit status 1, whatever the window system's own library printed before it failed. Qt's own
// messages and the standard error meanwhile are held and, once the start has worked, handed on
// as they came.

// Holds Qt's messages and the standard error from here on; called just before the application
// object is made, with the arguments it is given (the failure's line names the display they
// name). argv must outlive the start.
void HoldWindowSystemStart(int argc, char** argv);
// The start has worked: the held messages go on to where they would have gone.
void WindowSystemStarted();
