#pragma once
// The faults a handler may throw, and the guard a handler connected to a widget's signal runs
// under. Nothing here knows the application object, so that any control can use it; the
// application object (Application.cpp) is what shows the faults.

#include <exception>
#include <functional>
#include <stdexcept>

// A silent abort: dropped without a box.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A fault of the platform itself, shown with its message.
class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a handler and shows what it throws in the exception box there and then, as event delivery
// would. Event delivery (TApplication::notify) catches faults too, but a fault that unwinds
// through Qt's own widget code leaves that code's temporaries and guards behind (Qt's widget
// library is built without exception cleanups), so a handler connected to a widget's signal is
// best run through this:
//     connect(button, &QPushButton::clicked, this, [this] { RunGuarded([this] { Click(); }); });
// Without a TApplication there is no box to show, and the fault is thrown on to the caller.
void RunGuarded(const std::function<void()>& handler);
