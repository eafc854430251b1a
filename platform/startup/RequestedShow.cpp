/*
 * Turns the show command in the process's startup information into one of three window states; any
 * command not listed counts as normal.
 */
#include "RequestedShow.h"

#ifdef _WIN32
#include <windows.h>
#endif

TStartupShow RequestedStartupShow() {
#ifdef _WIN32
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    // Without this flag wShowWindow carries no request and must not be read.
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW))
        return ssNormal;
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return ssMaximized;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        return ssMinimizedNoActivate;
    default:
        return ssNormal;
    }
#else
    return ssNormal;
#endif
}
