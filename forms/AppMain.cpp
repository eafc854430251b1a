// The program entry: every step of the start, in the order in which each must come.

#include "Application.h"
#include "FileSizeSignal.h"
#include "Main.h"
#include "SafeDllSearch.h"
#include "startup/RequestedShow.h"
#include "startup/SessionBus.h"
#include "startup/WindowSystemStart.h"

#include <memory>

int main(int argc, char** argv) {
    // First of all, before anything can load a DLL by name (Qt and the system load some on
    // demand): Windows would look beside the program before System32, and game folders hold
    // DLLs named like system ones.
    RestrictDllSearchToSystem32();
    // Before any file is touched: a file size limit's signal would end the program in the
    // middle of a stamp, where ignored it leaves a failed write to report.
    IgnoreFileSizeSignal();
    // Before the application object, so before the first widget: the first one wakes Qt's
    // accessibility layer, which would have a session bus launched where the desktop has none.
    WithoutLaunchedSessionBus();
    // Just before the application object, whose constructor reaches the window system: where
    // that fails, Qt would abort and Xlib's own lines would be left on the standard error, so
    // both are held until the start has worked and the program ends with one line otherwise.
    HoldWindowSystemStart(argc, argv);
    TApplication application(argc, argv);
    WindowSystemStarted();
    // Before the form: the exception box of a fault while it is built already needs its
    // caption, and the task bar shows the title from the first show on.
    application.SetTitle(QStringLiteral("Talmoor Version setter."));
    // The window lives until the program ends, and goes before the application object.
    std::unique_ptr<TFrmMain> form;
    // The form is built and first shown, as its starter asked, inside Run: a fault meanwhile is
    // shown in the exception box and ends the program; otherwise the message loop runs until
    // the window closes.
    return application.Run([&form] {
        form = std::make_unique<TFrmMain>();
        form->ShowAtStartup(RequestedStartupShow());
    });
}
