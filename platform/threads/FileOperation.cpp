#include "FileOperation.h"

#include "BackgroundWork.h"
#include "RunGuarded.h"
#include "input/InputGuard.h"
#include "WindowSeams.h"

#include <QApplication>
#include <QEventLoop>

#include <chrono>

namespace {

// A frame: an operation that ends within it is waited for without the window noticing.
constexpr auto Moment = std::chrono::milliseconds(16);

void TellFileWait(TFileWait wait) {
    if (const TFileWaitHook hook = InstalledFileWaitHook())
        hook(wait);
}

// A closed window's write: the program waits for it to end.
void WaitForTheWriteAfterClose(const TBackgroundWork& work) {
    TellFileWait(fwWriteAfterClose);
    work.Wait();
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

} // namespace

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
