#pragma once
// Answers the next real modal window of a kind from inside its own event loop, as a user would.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Looks every 10 ms for a visible modal window of that class (and, if given, one that wanted
// accepts) and hands it to answer, which must close it. Gives up after five seconds, so a window
// that never comes leaves nothing behind.
template <class TWindow>
void AnswerNextModal(std::function<void(TWindow*)> answer,
                     std::function<bool(TWindow*)> wanted = {}) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, wanted, ticks = 0]() mutable {
        auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget());
        const bool found = window && window->isVisible() && (!wanted || wanted(window));
        if (!found && ++ticks < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (found)
            answer(window);
    });
    timer->start();
}
