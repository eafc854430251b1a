#include "WindowSystemStart.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Xlib writes the server's refusal ("Authorization required, but no authorization protocol
// specified") straight to the standard error before Qt gives up; so the standard error goes to a
// file of its own while the window system starts, and on to where it went once the start has
// worked.
class TStandardErrorHold {
public:
    void Begin() {
#ifdef Q_OS_UNIX
        std::fflush(stderr);
        FHeld = std::tmpfile();
        if (!FHeld)
            return;
        FSaved = dup(STDERR_FILENO);
        if (FSaved < 0 || dup2(fileno(FHeld), STDERR_FILENO) < 0)
            End(false);
#endif
    }

    // Puts the standard error back; with pass, what was written meanwhile goes on to it.
    void End(bool pass) {
#ifdef Q_OS_UNIX
        if (!FHeld)
            return;
        std::fflush(stderr);
        if (FSaved >= 0) {
            dup2(FSaved, STDERR_FILENO);
            close(FSaved);
        }
        FSaved = -1;
        if (pass) {
            std::rewind(FHeld);
            char buffer[4096];
            for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, FHeld)) > 0;)
                std::fwrite(buffer, 1, read, stderr);
            std::fflush(stderr);
        }
        std::fclose(FHeld);
        FHeld = nullptr;
#else
        (void)pass;
#endif
    }

private:
    std::FILE* FHeld = nullptr;
    int FSaved = -1;
};

TStandardErrorHold StandardErrorHold;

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
    if (type == QtFatalMsg) {
        StandardErrorHold.End(false);
        const QByteArray line = WindowSystemFailure(WatchedArgc, WatchedArgv);
        std::fputs(line.constData(), stderr);
        std::fputc('\n', stderr);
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
        if (argument == option && index + 1 < argc)
            return argv[index + 1];
        if (argument.startsWith(option + '='))
            return argument.mid(option.size() + 1);
    }
    return {};
}

QByteArray ProgramName(const char* path) {
    QByteArray name(path ? path : "");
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

void HoldWindowSystemStart(int argc, char** argv) {
    WatchedArgc = argc;
    WatchedArgv = argv;
    Previous = qInstallMessageHandler(&HoldMessage);
    StandardErrorHold.Begin();
}

void WindowSystemStarted() {
    StandardErrorHold.End(true);
    qInstallMessageHandler(Previous);
    QList<THeldMessage> held;
    {
        const std::lock_guard lock(HeldMutex);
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
