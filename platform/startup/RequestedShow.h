#pragma once
// How the program's first window is to be shown, as the process that started it asked.

enum TStartupShow { ssNormal, ssMaximized, ssMinimizedNoActivate };

// Windows hands a program the way its starter asked the first window to be shown (a shortcut's
// "Run" setting); other systems make no such request, and the window shows normally.
TStartupShow RequestedStartupShow();
