#pragma once
// Work that runs on a thread of its own while the user-interface thread goes on: a folder's
// listing for the path suggestions, a read or write of a stamp that may wait on its file. No
// work waits for another: each gets a thread that is free, one kept from an earlier work or a
// new one. The thread is never joined: work that waits on a stalled file system must not hold up
// a window that closes, so whatever the work uses it owns (captured by value or shared).

#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class TBackgroundWork : public QObject {
    Q_OBJECT
public:
    // Starts the work at once. Ended is emitted on the thread that made this object, after the
    // work has returned.
    explicit TBackgroundWork(std::function<void()> work, QObject* parent = nullptr);
    // Leaves a work that has not ended to end on its own; nobody is told of its end.
    ~TBackgroundWork() override;
    TBackgroundWork(const TBackgroundWork&) = delete;
    TBackgroundWork& operator=(const TBackgroundWork&) = delete;

    bool HasEnded() const;
    // Blocks the calling thread until the work has ended or the time is up; gives whether it
    // has ended.
    bool WaitFor(std::chrono::milliseconds time) const;
    // Blocks until the work has ended.
    void Wait() const;
    // What the work threw, once it has ended; empty if it returned.
    std::exception_ptr Fault() const;

signals:
    void Ended();

private:
    struct TShared;
    void TellEnded();

    std::shared_ptr<TShared> FShared;
};
