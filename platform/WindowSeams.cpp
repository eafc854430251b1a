#include "WindowSeams.h"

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

template <class TSetting> void Store(TSetting TSeams::*setting, TSetting value) {
    const std::lock_guard lock(SeamMutex);
    Seams().*setting = std::move(value);
}

template <class TSetting> TSetting Take(TSetting TSeams::*setting) {
    const std::lock_guard lock(SeamMutex);
    return Seams().*setting;
}

} // namespace

void SetMessageBoxAnswerer(TMessageBoxAnswerer answerer) {
    Store(&TSeams::MessageBoxAnswerer, std::move(answerer));
}

TMessageBoxAnswerer InstalledMessageBoxAnswerer() {
    return Take(&TSeams::MessageBoxAnswerer);
}

void SetFileDialogAnswerer(TFileDialogAnswerer answerer) {
    Store(&TSeams::FileDialogAnswerer, std::move(answerer));
}

TFileDialogAnswerer InstalledFileDialogAnswerer() {
    return Take(&TSeams::FileDialogAnswerer);
}

void SetDialogStartAsk(TDialogStartAsk ask) {
    Store(&TSeams::DialogStartAsk, std::move(ask));
}

TDialogStartAsk InstalledDialogStartAsk() {
    return Take(&TSeams::DialogStartAsk);
}

void SetFolderLister(TFolderLister lister) {
    Store(&TSeams::FolderLister, std::move(lister));
}

TFolderLister InstalledFolderLister() {
    return Take(&TSeams::FolderLister);
}

void SetFileOperationHold(std::function<void()> hold) {
    Store(&TSeams::FileOperationHold, std::move(hold));
}

std::function<void()> InstalledFileOperationHold() {
    return Take(&TSeams::FileOperationHold);
}

void SetFileWaitHook(TFileWaitHook hook) {
    Store(&TSeams::FileWaitHook, std::move(hook));
}

TFileWaitHook InstalledFileWaitHook() {
    return Take(&TSeams::FileWaitHook);
}

void SetWriteWaitBound(std::optional<std::chrono::milliseconds> bound) {
    Store(&TSeams::WriteWaitBound, bound);
}

std::optional<std::chrono::milliseconds> InstalledWriteWaitBound() {
    return Take(&TSeams::WriteWaitBound);
}
