#pragma once
// Qt's accessibility layer asks for the desktop's session bus at the first change of any widget.
// Where there is none (a bare X server, as under xvfb-run), D-Bus would launch a bus of its own
// for the display, which outlives the program. A screen reader always comes with a session bus,
// so without one there is nobody to reach.

// Where the desktop has no session bus, sets its address to one that launches nothing. Called
// before the application object exists, so before the first widget; elsewhere than on a
// freedesktop system it does nothing.
void WithoutLaunchedSessionBus();
