/*
 * Changes the process's own environment, which child processes inherit, unless a bus address is
 * set or the user's bus socket exists.
 */
#include "SessionBus.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

void WithoutLaunchedSessionBus() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString userBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    // With XDG_RUNTIME_DIR unset the path would be just "/bus", so the variable is checked too.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") &&
        !(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && QFileInfo::exists(userBus)))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
}
