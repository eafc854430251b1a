#include "Application.h"

#include "Form.h"
#include "MessageBox.h"
#include "accessibility/AccessibleControls.h"
#include "input/ButtonKeys.h"

#include <optional>
#include <utility>

namespace {

// The message to show for a fault, or none for a silent abort.
std::optional<QString> MessageOf(const std::exception_ptr& fault) {
    if (!fault)
        return QString();
    try {
        std::rethrow_exception(fault);
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    InstallAccessibleControls();
    installEventFilter(new TEnterPressesButtons(this));
}

void TApplication::SetTitle(const QString& title) {
    FTitle = title;
    TForm::SetTaskBarName(title);
}

QString TApplication::Title() const {
    return FTitle;
}

int TApplication::Run(const std::function<void()>& start) {
    std::exception_ptr fault;
    FStarting = true;
    try {
        start();
    } catch (...) {
        fault = std::current_exception();
    }
    FStarting = false;
    if (!fault)
        fault = std::exchange(FStartFault, nullptr);
    if (fault) {
        ShowException(fault);
        return 0;
    }
    exec();
    return 0;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    std::exception_ptr fault;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        fault = std::current_exception();
    }
    if (FStarting) {
        // Shown by Run once the start has ended; the first fault is the one to show.
        if (!FStartFault)
            FStartFault = fault;
        return false;
    }
    // The box runs its own event loop, so it is shown after the handler has been left.
    ShowException(fault);
    return false;
}

void TApplication::ShowException(std::exception_ptr fault) {
    const std::optional<QString> message = MessageOf(fault);
    if (!message)
        return;
    ShowMessageBox(activeWindow(), ExceptionText(*message), FTitle, bxStop);
}

QString TApplication::ExceptionText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void RunGuarded(const std::function<void()>& handler) {
    std::exception_ptr fault;
    try {
        handler();
    } catch (...) {
        fault = std::current_exception();
    }
    if (!fault)
        return;
    auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
    if (!application)
        std::rethrow_exception(fault);
    application->ShowException(fault);
}
