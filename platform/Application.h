#pragma once
// The application object: a QApplication whose event delivery catches any exception a handler
// lets escape and shows it in the standard exception box, so that the program goes on. It also
// sets up what every window of the program relies on: the program's own accessible interfaces
// and Enter on a focused button.

#include "faults/RunGuarded.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // What the task bar shows for the program's windows (TForm), and the exception box's
    // caption.
    void SetTitle(const QString& title);
    QString Title() const;

    // Runs the program: start builds and shows its first window, then the message loop runs
    // until the last window closes. A fault while the window is built or first shown, thrown
    // by start or by an event handler meanwhile, is shown in the exception box and ends the
    // program without the loop. Gives the program's exit status, which is 0 either way.
    int Run(const std::function<void()>& start);

    // Delivers the event; a fault that escapes the receiver is shown by ShowException, the event
    // counts as not handled, and the program goes on (while Run starts the program, the fault
    // ends the start instead).
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the standard exception box for a fault: its message through ExceptionText, the title
    // as caption, a stop icon and one OK button. A silent abort (EAbort) shows nothing. Any other
    // fault derived from std::exception (EPlatformError, and what the standard library and Qt
    // throw) is shown with its what(); a fault of any other type (a thrown int, a foreign type),
    // and an empty exception_ptr, are shown with an empty message.
    void ShowException(std::exception_ptr fault);

    // The message with a full stop added when its last character sorts after "."; an empty
    // message stays empty.
    static QString ExceptionText(const QString& message);

private:
    QString FTitle;
    bool FStarting = false;
    std::exception_ptr FStartFault;
};
