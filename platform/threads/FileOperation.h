#pragma once
// A read or a write of a file, run so that it cannot freeze the window: on a thread of its own,
// while the user-interface thread waits for it. The handler that runs it goes on only once it
// has ended, so the order of what a handler does stays as it is written; only the operation
// itself leaves the user-interface thread.
// An operation that ends within a moment is simply waited for. While one takes longer (a
// stalled network share, another writer's lock), the window keeps painting, shows the wait
// cursor, takes no input (keys and the mouse go nowhere; assistive technology is refused as
// while a box is up, InputGuard.h) and can be closed. Closing it while a read waits ends the
// program at once, the read left to end unheard; closing it while a write waits ends the
// program once the write has ended, whole or not at all as the core writes. Either way the
// handler stops there, by a silent abort (EAbort).

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

enum TFileOperation { foRead, foWrite };

// Runs operation as described above and gives what it returned; a fault it throws is thrown
// on here. Whatever it uses it must own (capture by value): a read may outlive the handler.
void RunFileOperation(QWidget* window, TFileOperation kind, std::function<void()> operation);

template <class TResult>
TResult RunFileOperation(QWidget* window, TFileOperation kind, std::function<TResult()> operation) {
    auto result = std::make_shared<std::optional<TResult>>();
    RunFileOperation(window, kind,
                     [result, operation = std::move(operation)] { *result = operation(); });
    return std::move(**result);
}
