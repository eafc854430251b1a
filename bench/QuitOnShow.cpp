// Preloaded with LD_PRELOAD into a Qt program: once the program's first top-level window is
// exposed, and the paint that the exposure triggers is done, the process ends at once. The time
// from start to exit is then the time until the window was shown, without the cost of shutting
// down and without any hook in the program itself.
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <unistd.h>

namespace {

class TQuitOnFirstExpose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window != nullptr && window->isTopLevel() &&
            window->isExposed()) {
            // Queued, so that it runs after the window has handled the exposure and painted.
            QMetaObject::invokeMethod(
                this, [] { ::_exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }
};

void InstallQuitOnFirstExpose() {
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new TQuitOnFirstExpose(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallQuitOnFirstExpose)
