#include "Form.h"

#include <QApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

namespace {

// One name for every window of the program, as the task bar of the described platform shows
// the application's title whichever window is up.
QString& TaskBarName() {
    static QString name;
    return name;
}

} // namespace

TForm::TForm(QWidget* owner) : QWidget(owner) {
    setWindowIconText(TaskBarName());
}

void TForm::SetTaskBarName(const QString& name) {
    TaskBarName() = name;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TForm*>(window))
            form->setWindowIconText(name);
}

void TForm::SetIconOnceShown(const QIcon& icon) {
    FIconOnceShown = icon;
}

void TForm::GiveIcon() {
    if (!FIconOnceShown)
        return;
    setWindowIcon(*FIconOnceShown);
    FIconOnceShown.reset();
}

void TForm::ShowAtStartup(TStartupShow mode) {
    if (mode == ssMinimizedNoActivate)
        GiveIcon();
    switch (mode) {
    case ssMaximized:
        showMaximized();
        return;
    case ssMinimizedNoActivate:
#ifndef Q_OS_WIN
        // Qt for Windows shows a first window minimized without activating it on its own
        // (SW_SHOWMINNOACTIVE); this attribute would make that a normal show there.
        setAttribute(Qt::WA_ShowWithoutActivating);
#endif
        showMinimized();
        return;
    case ssNormal:
        show();
        return;
    }
}

void TForm::KeepOnScreen() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect frame = frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = this->screen();
    const QPoint place = PlaceWithin(frame, screen->availableGeometry());
    if (place != frame.topLeft())
        move(pos() + (place - frame.topLeft()));
}

// The window is placed before it shows, and once more when it is first exposed: the window
// manager has framed it by then, and only then is the frame's size known. The icon follows the
// paint that the exposure brings.
void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FPlaced || event->spontaneous())
        return;
    FPlaced = true;
    KeepOnScreen();
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    QWindow* window = windowHandle();
    if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        KeepOnScreen();
        QMetaObject::invokeMethod(this, &TForm::GiveIcon, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

QPoint PlaceWithin(const QRect& window, const QRect& area) {
    const auto along = [](int start, int length, int areaStart, int areaLength) {
        if (length >= areaLength)
            return areaStart;
        return std::clamp(start, areaStart, areaStart + areaLength - length);
    };
    return {along(window.x(), window.width(), area.x(), area.width()),
            along(window.y(), window.height(), area.y(), area.height())};
}
