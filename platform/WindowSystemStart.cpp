/*
 * Puts a message handler in place that queues Qt's messages while the application object is built,
 * then restores the former handler and replays the queue in order. A fatal message in between ends
 * the process with one line on stderr, worked out from the command line and the environment.
 * WatchingWindowSystemStart has to come first, as it saves the arguments and the handler that the
 * other steps rely on.
 */
#include "WindowSystemStart.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Holds copies of the context's strings, as its pointers need not stay valid once the handler has
// returned.
struct THeldMessage {
    QtMsgType Type;
    QByteArray File;
    int Line;
    QByteArray Function;
    QByteArray Category;
    QString Text;
};

std::mutex HeldMutex;
QList<THeldMessage> Held;
QtMessageHandler Previous = nullptr;
int WatchedArgc = 0;
char** WatchedArgv = nullptr;

QByteArray WindowSystemFailure(int argc, char** argv);

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Qt aborts when a handler returns from a fatal message, so the process has to end in here.
    if (type == QtFatalMsg) {
        const QByteArray line = WindowSystemFailure(WatchedArgc, WatchedArgv);
        std::fputs(line.constData(), stderr);
        std::fputc('\n', stderr);
        // _Exit runs no destructors or exit handlers and may leave buffered output unwritten,
        // hence the flush before it.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    const std::lock_guard lock(HeldMutex);
    Held.append({type, context.file, context.line, context.function, context.category, text});
}

// The value given to a Qt option on the command line ("-display :7" or "-display=:7").
QByteArray OptionValue(int argc, char** argv, const QByteArray& option) {
    for (int index = 1; index < argc; ++index) {
        const QByteArray argument(argv[index]);
        // An option that comes last has no value after it and counts as not given.
        if (argument == option && index + 1 < argc)
            return argv[index + 1];
        if (argument.startsWith(option + '='))
            return argument.mid(option.size() + 1);
    }
    return {};
}

QByteArray ProgramName(const char* path) {
    QByteArray name(path ? path : "");
    // Without a separator both searches give -1, and the + 1 then keeps the whole name;
    // "/usr/bin/tool" gives "tool".
    name = name.mid(qMax(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    if (name.endsWith(".exe"))
        name.chop(4);
    return name.isEmpty() ? QByteArray("talmoor-version-config") : name;
}

// The line that tells why the window system could not be reached: the display that the X11
// platform tried, or the platform that could not start.
QByteArray WindowSystemFailure(int argc, char** argv) {
    const QByteArray program = ProgramName(argc > 0 ? argv[0] : nullptr);
    QByteArray platform = OptionValue(argc, argv, "-platform");
    if (platform.isEmpty())
        platform = qgetenv("QT_QPA_PLATFORM");
    // Only the start is compared, since a platform may carry parameters after its name. With no
    // platform named, the X11 display is reported.
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return program + ": cannot start the window system \"" + platform + '"';
    QByteArray display = OptionValue(argc, argv, "-display");
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return program + ": cannot open display: DISPLAY is not set";
    return program + ": cannot open display \"" + display + '"';
}

} // namespace

// Gives back the caller's own argc and not a copy, because QApplication keeps a reference to it.
int& WatchingWindowSystemStart(int& argc, char** argv) {
    WatchedArgc = argc;
    WatchedArgv = argv;
    Previous = qInstallMessageHandler(&HoldMessage);
    return argc;
}

void WindowSystemStarted() {
    // Restored before the replay, so that messages logged from here on are not queued behind it.
    qInstallMessageHandler(Previous);
    QList<THeldMessage> held;
    {
        const std::lock_guard lock(HeldMutex);
        // Emptied under the lock, as another thread may still be in HoldMessage; the replay then
        // calls the handler with the lock released.
        held.swap(Held);
    }
    for (const THeldMessage& message : held) {
        const QMessageLogContext context(message.File.constData(), message.Line,
                                         message.Function.constData(),
                                         message.Category.constData());
        if (Previous)
            Previous(message.Type, context, message.Text);
        else
            qt_message_output(message.Type, context, message.Text);
    }
}
