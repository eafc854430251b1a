#include "DialogStartCheck.h"

#include "seams/WindowSeams.h"
#include "threads/BackgroundWork.h"

#include <chrono>
#include <memory>

namespace {

// Long enough for any file system that answers at all, short enough to stay below a stall the
// user sees.
constexpr std::chrono::milliseconds AnswerWait{80};

// How the check asks the file system: DialogStartFor unless a test holds or replaces it.
TDialogStartAsk Ask() {
    if (TDialogStartAsk installed = InstalledDialogStartAsk())
        return installed;
    return [](const QString& text) { return DialogStartFor(text); };
}

} // namespace

std::optional<TDialogStart> TDialogStartCheck::StartFor(const QString& text) {
    if (FPending)
        return DialogStartFor(text, TPathKnowledge::pkTextAlone);
    auto answer = std::make_shared<std::optional<TDialogStart>>();
    auto* work = new TBackgroundWork([answer, text, ask = Ask()] { *answer = ask(text); }, this);
    if (!work->WaitFor(AnswerWait)) {
        FPending = work;
        connect(work, &TBackgroundWork::Ended, work, &QObject::deleteLater);
        return DialogStartFor(text, TPathKnowledge::pkTextAlone);
    }
    delete work;
    return *answer;
}
