#pragma once
// The main function of a window test program: a Qt Test object run under the real application
// object with the program's own title, so that boxes and faults take the program's own road, in
// a process set up as the program's entry sets up its own.

#include "Application.h"
#include "FileSizeSignal.h"
#include "startup/SessionBus.h"

#include <QString>
#include <QTest>

// The title the program's entry gives the application: the exception box's caption and what the
// task bar shows.
inline const QString ProgramTitle = QStringLiteral("Talmoor Version setter.");

template <class TTest> int RunWindowTest(int argc, char** argv) {
    IgnoreFileSizeSignal();
    WithoutLaunchedSessionBus();
    TApplication application(argc, argv);
    application.SetTitle(ProgramTitle);
    TTest test;
    return QTest::qExec(&test, argc, argv);
}
