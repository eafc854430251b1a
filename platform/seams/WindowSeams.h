#pragma once
// The window's seams for tests, all in one place: process-wide settings through which a test
// answers the boxes and the file dialog, asks the file system for the dialog's start or lists a
// folder its own way, holds a file operation, hears when the window starts to wait for one, and
// shortens how long the program waits for a write once its window has closed. The programs never
// set them, so each does nothing there; an empty setting gives the program's own way back.
//
// One locking rule for every seam, as for the core's (stamp/raw/TestSeams.h): its setting is
// stored and taken under the seams' one lock, as a copy, and what it hands over runs only after
// that lock is let go, so that it may replace itself, or reach a seam again, without waiting on
// itself. Taken on the user-interface thread: a worker gets its copy with its work
// (threads/BackgroundWork.h), never reaches a seam itself.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// What the seams hand over, declared where the pieces that use them are (MessageBox.h,
// FileDialog.h, controls/FileNamePath.h): the seams themselves include none of them, so that
// every folder of the window may reach them.
struct TShownBox;
struct TOpenFileRequest;
struct TOpenFileAnswer;
struct TDialogStart;

// Boxes: while an answerer is set, ShowMessageBox hands it each box and returns when it returns.
using TMessageBoxAnswerer = std::function<void(const TShownBox&)>;
void SetMessageBoxAnswerer(TMessageBoxAnswerer answerer);
TMessageBoxAnswerer InstalledMessageBoxAnswerer();

// The file dialog: while an answerer is set, RunOpenFileDialog hands it the request and gives
// back its answer.
using TFileDialogAnswerer = std::function<TOpenFileAnswer(const TOpenFileRequest&)>;
void SetFileDialogAnswerer(TFileDialogAnswerer answerer);
TFileDialogAnswerer InstalledFileDialogAnswerer();

// Where the dialog starts, asked on a worker in place of DialogStartFor.
using TDialogStartAsk = std::function<std::optional<TDialogStart>(const QString& text)>;
void SetDialogStartAsk(TDialogStartAsk ask);
TDialogStartAsk InstalledDialogStartAsk();

// How a folder is listed on a worker, for the suggestions and the dialog alike, in place of
// ListFolderEntries.
using TFolderLister = std::function<QStringList(const QString& folder)>;
void SetFolderLister(TFolderLister lister);
TFolderLister InstalledFolderLister();

// Runs on each file operation's worker before the operation, so that a test can keep it
// waiting for as long as it likes.
void SetFileOperationHold(std::function<void()> hold);
std::function<void()> InstalledFileOperationHold();

// The moments at which the window starts to wait for a file operation, told on the
// user-interface thread just before that wait begins.
enum TFileWait {
    fwWaiting,         // the operation outlasted a frame: the wait cursor is up, input refused
    fwWriteAfterClose, // the window was closed while a write waits; the program waits for it
};
using TFileWaitHook = std::function<void(TFileWait)>;
void SetFileWaitHook(TFileWaitHook hook);
TFileWaitHook InstalledFileWaitHook();

// How long the program waits for a write once its window has closed; none: its own bound.
void SetWriteWaitBound(std::optional<std::chrono::milliseconds> bound);
std::optional<std::chrono::milliseconds> InstalledWriteWaitBound();
