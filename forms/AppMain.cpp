// The program entry: the application object, its title, the one window and the message loop.

#include "Application.h"
#include "FileSizeSignal.h"
#include "Main.h"
#include "SafeDllSearch.h"

#include <memory>

int main(int argc, char** argv) {
    RestrictDllSearchToSystem32();
    IgnoreFileSizeSignal();
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Talmoor Version setter."));
    // The window lives until the program ends, and goes before the application object.
    std::unique_ptr<TFrmMain> form;
    return application.Run([&form] {
        form = std::make_unique<TFrmMain>();
        form->ShowAtStartup(RequestedStartupShow());
    });
}
