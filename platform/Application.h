#pragma once
// The application object: a QApplication whose event delivery catches any exception a handler
// lets escape and shows it in the standard exception box, so that the program goes on.

#include <QApplication>
#include <QString>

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

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // What the task bar shows for the program, and the exception box's caption.
    void SetTitle(const QString& title);

    // Delivers the event; a fault that escapes the receiver is shown by ShowException, the event
    // counts as not handled, and the program goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the standard exception box for a fault: its message through ExceptionText, the title
    // as caption, a stop icon and one OK button. A platform fault is anything derived from
    // std::exception (EPlatformError, and what the standard library and Qt throw); it is shown
    // with its what(). Any other kind of fault (a thrown int, a foreign type) has no message and
    // is shown as a platform fault with an empty message. An EAbort shows nothing.
    // The same call serves event delivery and the program entry:
    //     catch (...) { application.ShowException(std::current_exception()); }
    // An empty exception_ptr is shown like a fault without a message.
    void ShowException(std::exception_ptr fault);

    // The message with a full stop added when its last character sorts after "."; an empty
    // message stays empty.
    static QString ExceptionText(const QString& message);

private:
    QString FTitle;
};

// Runs a handler and shows what it throws in the exception box there and then, as event delivery
// would, and returns normally. Event delivery (notify) catches faults too, but a fault that
// unwinds through Qt's own widget code leaves that code's temporaries and guards behind (Qt's
// widget library is built without exception cleanups). So a handler connected to a widget's
// signal is best run through this:
//     connect(button, &QPushButton::clicked, this, [this] { RunGuarded([this] { Click(); }); });
// Without a TApplication there is no box, and the fault is thrown on.
void RunGuarded(const std::function<void()>& handler);
