#include "seams/WindowSeams.h"

#include <mutex>

namespace {

// The one lock of every seam's setting (see WindowSeams.h).
std::mutex SeamMutex;

// The settings, made at first use and never destroyed, so that a seam may be set or taken at any
// time while the program runs, its end included.
struct TSeams {
    TMessageBoxAnswerer MessageBoxAnswerer;
    TFileDialogAnswerer FileDialogAnswerer;
    TDialogStartAsk DialogStartAsk;
    TFolderLister FolderLister;
    std::function<void()> FileOperationHold;
    TFileWaitHook FileWaitHook;
    std::optional<std::chrono::milliseconds> WriteWaitBound;
};

TSeams& Seams() {
    static auto* const seams = new TSeams;
    return *seams;
}

// Called by their qualified names: a plain call would also look for functions by its arguments'
// types, which wants the types the seams hand over in full, and this file knows them by name only.
namespace setting {

template <class TSetting> void Store(TSetting TSeams::*setting, TSetting value) {
    const std::lock_guard lock(SeamMutex);
    Seams().*setting = std::move(value);
}

template <class TSetting> TSetting Take(TSetting TSeams::*setting) {
    const std::lock_guard lock(SeamMutex);
    return Seams().*setting;
}

} // namespace setting

} // namespace

void SetMessageBoxAnswerer(TMessageBoxAnswerer answerer) {
    setting::Store(&TSeams::MessageBoxAnswerer, std::move(answerer));
}

TMessageBoxAnswerer InstalledMessageBoxAnswerer() {
    return setting::Take(&TSeams::MessageBoxAnswerer);
}

void SetFileDialogAnswerer(TFileDialogAnswerer answerer) {
    setting::Store(&TSeams::FileDialogAnswerer, std::move(answerer));
}

TFileDialogAnswerer InstalledFileDialogAnswerer() {
    return setting::Take(&TSeams::FileDialogAnswerer);
}

void SetDialogStartAsk(TDialogStartAsk ask) {
    setting::Store(&TSeams::DialogStartAsk, std::move(ask));
}

TDialogStartAsk InstalledDialogStartAsk() {
    return setting::Take(&TSeams::DialogStartAsk);
}

void SetFolderLister(TFolderLister lister) {
    setting::Store(&TSeams::FolderLister, std::move(lister));
}

TFolderLister InstalledFolderLister() {
    return setting::Take(&TSeams::FolderLister);
}

void SetFileOperationHold(std::function<void()> hold) {
    setting::Store(&TSeams::FileOperationHold, std::move(hold));
}

std::function<void()> InstalledFileOperationHold() {
    return setting::Take(&TSeams::FileOperationHold);
}

void SetFileWaitHook(TFileWaitHook hook) {
    setting::Store(&TSeams::FileWaitHook, std::move(hook));
}

TFileWaitHook InstalledFileWaitHook() {
    return setting::Take(&TSeams::FileWaitHook);
}

void SetWriteWaitBound(std::optional<std::chrono::milliseconds> bound) {
    setting::Store(&TSeams::WriteWaitBound, bound);
}

std::optional<std::chrono::milliseconds> InstalledWriteWaitBound() {
    return setting::Take(&TSeams::WriteWaitBound);
}
