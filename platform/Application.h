#pragma once
// The application object: a QApplication whose event delivery catches any exception a handler
// lets escape and shows it in the standard exception box, so that the program goes on.

#include <QApplication>

#include <exception>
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
    QString Title() const;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the standard exception box for what was thrown; an EAbort shows nothing. Any other
    // kind of fault than a platform one is shown as a platform fault with an empty message.
    void ShowException(std::exception_ptr fault);

    // The message with a full stop added when its last character sorts after ".".
    static QString ExceptionText(const QString& message);
};
