#pragma once
// A read or a write of a file, run so that it cannot freeze the window: on a worker
// (BackgroundWork.h, which says which thread owns what) while the user-interface thread waits.
//
// The handler waits rather than going on because the form's handlers are written step after
// step (read, box, controls), as the described program's are; a box is modal and runs an event
// loop of its own, so a handler that waits in one for its file is no new kind of thing. An
// operation that ends within a frame is simply waited for, as if it had run on this thread. One
// that takes longer (a stalled network share, another writer's lock) gets what a modal box gets,
// with no box shown: an event loop of its own, in which the window keeps painting, shows the
// wait cursor and can be closed; a filter on the application that drops keys, the mouse and
// drops (Qt blocks those itself only for a modal window that is shown); and a modal scope
// (InputGuard.h) that refuses assistive technology's actions, which reach controls past every
// event filter.
//
// Closing the window ends the handler by a silent abort (EAbort): its remaining steps are
// skipped as if it had returned, and event delivery drops the abort without a box. A read's is
// at once, the read left to end unheard; a write's once the write has ended, whole or not at all
// as the core writes. The window is hidden meanwhile; a write that has not ended half a minute
// after the close ends the program with a line on standard error and a failure status, never
// between the stamp's two fields.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

enum TFileOperation { foRead, foWrite };

// Every key pressed in `keys` brings a file operation, as a key in the file-name field brings a
// read of the file it names: the thread for it is woken at the key, so that its wake overlaps
// the control's own work on the key.
void ExpectFileOperationAtKeys(QWidget* keys);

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
