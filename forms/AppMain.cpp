// The program entry: the application object, its title, the one window and the message loop.

#include "Application.h"
#include "Main.h"
#include "SafeDllSearch.h"

#include <exception>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Windows hands a program the way its starter asked the first window to be shown; on other
// systems there is no such request and the window shows normally (Qt's own -qwindowgeometry
// still places it).
TStartupShow RequestedStartupShow() {
#ifdef _WIN32
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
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

} // namespace

int main(int argc, char** argv) {
    RestrictDllSearchToSystem32();
    TApplication application(argc, argv);
    try {
        application.SetTitle(QStringLiteral("Talmoor Version setter."));
        // The application owns the window and destroys it before it goes itself.
        const auto form = std::make_unique<TFrmMain>();
        FrmMain = form.get();
        form->ShowAtStartup(RequestedStartupShow());
        application.exec();
        FrmMain = nullptr;
    } catch (...) {
        FrmMain = nullptr;
        application.ShowException(std::current_exception());
    }
    return 0;
}
