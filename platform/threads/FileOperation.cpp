#include "FileOperation.h"

#include "BackgroundWork.h"
#include "LockWait.h"
#include "TerminationHold.h"
#include "faults/RunGuarded.h"
#include "input/InputGuard.h"
#include "seams/WindowSeams.h"

#include <QApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// A frame: an operation that ends within it is waited for without the window noticing.
constexpr auto Moment = std::chrono::milliseconds(16);

// How long a program whose window has closed waits for its write. Long enough for any write
// that is merely slow, and for another writer's lock, which the core waits for on its own;
// short enough that a user who closed the window is told why the program has not gone before
// half a minute has passed: a file system that has not stored eight bytes by then has stopped
// answering.
constexpr auto WriteWaitBound = std::chrono::seconds(30);
static_assert(WriteWaitBound > 2 * LockWaitLimit);

void TellFileWait(TFileWait wait) {
    if (const TFileWaitHook hook = InstalledFileWaitHook())
        hook(wait);
}

QString SecondsText(std::chrono::milliseconds bound) {
    const double seconds = std::chrono::duration<double>(bound).count();
    return QStringLiteral("%1 second%2").arg(seconds).arg(seconds == 1 ? "" : "s");
}

// Ends the program once a write has outlasted the bound after its window closed, with a line
// that says so and a failure status, but never between the stamp's two fields. The core writes
// them under its termination hold, and two threads' holds never overlap: the hold taken here
// waits until the write's has ended, and held until the process is gone, it keeps a write that
// has not yet begun its fields from beginning them. So the stamp is left whole, old or new.
[[noreturn]] void EndWithTheWriteUnended(std::chrono::milliseconds bound) {
    const QString line =
        QStringLiteral("%1: the window closed during a write of the stamp, and the "
                       "write had not ended %2 later; the system may still be "
                       "writing the file\n")
            .arg(QCoreApplication::applicationName(), SecondsText(bound));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    const TTerminationHold hold;
    std::_Exit(EXIT_FAILURE);
}

// A closed window's write: the program waits for it, for as long as the bound allows.
void WaitForTheWriteAfterClose(const TBackgroundWork& work) {
    const std::chrono::milliseconds bound = InstalledWriteWaitBound().value_or(WriteWaitBound);
    TellFileWait(fwWriteAfterClose);
    if (!work.WaitFor(bound))
        EndWithTheWriteUnended(bound);
}

bool IsUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// The window while an operation takes longer than a moment: the wait cursor, no input, and an
// event loop that runs until the operation ends or the window is closed.
class TWaitingWindow : public QObject {
public:
    TWaitingWindow(QWidget* window, const TBackgroundWork& work) : FWindow(window) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
        connect(&work, &TBackgroundWork::Ended, &FLoop, &QEventLoop::quit);
    }
    ~TWaitingWindow() override {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    TWaitingWindow(const TWaitingWindow&) = delete;
    TWaitingWindow& operator=(const TWaitingWindow&) = delete;

    // Gives whether the window was closed meanwhile. The loop ends when the operation does, when
    // the window is closed, or when the application quits, which counts as closing.
    bool WaitFor(const TBackgroundWork& work) {
        TellFileWait(fwWaiting);
        if (!work.HasEnded())
            FLoop.exec();
        return FClosed || !work.HasEnded();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (IsUserInput(event))
            return true;
        if (watched == FWindow && event->type() == QEvent::Close) {
            FClosed = true;
            FLoop.quit();
        }
        return false;
    }

private:
    // Refuses assistive technology's actions and text, as a box does.
    const TModalScope FModal;
    QWidget* FWindow;
    QEventLoop FLoop;
    bool FClosed = false;
};

// Wakes the thread for the file operation at each key press of the watched control.
class TOperationAtKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            RouseKeptThread();
        return false;
    }
};

} // namespace

void ExpectFileOperationAtKeys(QWidget* keys) {
    keys->installEventFilter(new TOperationAtKeys(keys));
}

void RunFileOperation(QWidget* window, TFileOperation kind, std::function<void()> operation) {
    TBackgroundWork work(
        [hold = InstalledFileOperationHold(), operation = std::move(operation)] {
            if (hold)
                hold();
            operation();
        },
        nullptr, wtKept);
    if (!work.WaitFor(Moment)) {
        TWaitingWindow waiting(window, work);
        if (waiting.WaitFor(work)) {
            if (kind == foWrite)
                WaitForTheWriteAfterClose(work);
            throw EAbort();
        }
    }
    if (const std::exception_ptr fault = work.Fault())
        std::rethrow_exception(fault);
}
