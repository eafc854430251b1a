#pragma once
// The window's threads, all of them: the user-interface thread, and one worker for each piece of
// work that may wait on the file system (a read or write of a stamp, FileOperation.h; a folder's
// listing for the suggestions or the file dialog, PathCompleter.h and OpenFileDialog.h; the
// dialog's start, DialogStartCheck.h).
//
// Who owns what:
// - The user-interface thread owns every widget, model and QObject, this one too, and takes the
//   test seams' settings (WindowSeams.h). Only it ever touches them.
// - A worker gets its work as a function that owns what it uses: copies of the path, the folder,
//   the lister taken from the seams, and a result slot it shares with the one waiting
//   (std::shared_ptr). It reaches nothing of the window's and no seam.
// - The result comes back by the slot: the worker fills it, then marks the work ended and posts
//   Ended to this object on the user-interface thread, which reads the slot there; or the
//   user-interface thread waits for the end (WaitFor) and reads it then.
// - At exit nothing is joined: a worker that waits on a stalled file system must not keep a
//   closed window's program alive (only a write is waited for, FileOperation.h). A worker that
//   outlives main() reaches none of the window's objects and no seam, and nothing of the core
//   that the program's end destroys.
//
// A listing or the dialog's start gets a thread started for it, ending with it. A file
// operation, which every key of the field brings, gets a kept one: a thread that has ended its
// work waits ten seconds for the next, and one that is busy or stalled is never waited for, the
// next work getting another: a thread started for every key made each key's box come markedly
// later (bench/RESULTS.md has the figures). WaitFor watches for the end a moment before it
// sleeps on it, for the same reason, and a key in the file-name field wakes a kept thread at
// once (RouseKeptThread), so that its wake overlaps the key's own work before the read.

#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

// Where a work runs: a thread started for it, or one kept from an earlier file operation.
enum TWorkerThread { wtOwn, wtKept };

class TBackgroundWork : public QObject {
    Q_OBJECT
public:
    // Starts the work at once. Ended is emitted on the thread that made this object, after the
    // work has returned.
    explicit TBackgroundWork(std::function<void()> work, QObject* parent = nullptr,
                             TWorkerThread thread = wtOwn);
    // Leaves a work that has not ended to end on its own; nobody is told of its end.
    ~TBackgroundWork() override;
    TBackgroundWork(const TBackgroundWork&) = delete;
    TBackgroundWork& operator=(const TBackgroundWork&) = delete;

    bool HasEnded() const;
    // Blocks the calling thread until the work has ended or the time is up; gives whether it
    // has ended.
    bool WaitFor(std::chrono::milliseconds time) const;
    // What the work threw, once it has ended; empty if it returned.
    std::exception_ptr Fault() const;

signals:
    void Ended();

private:
    struct TShared;
    void TellEnded();

    std::shared_ptr<TShared> FShared;
};

// A file operation is about to come: a kept thread that is idle, if there is one, is woken now
// to watch a moment for it, so that its wake is over by then. Nothing is started for it.
void RouseKeptThread();
