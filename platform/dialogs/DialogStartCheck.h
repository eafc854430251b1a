#pragma once
// Where the file-open dialog starts, asked of the file system off the user-interface thread: a
// folder whose file system hangs must not keep the window from painting. An answer that has not
// come within a moment leaves the start to the text alone (controls/FileNamePath.h); while that
// check still hangs no other is started, so that a hung folder holds one thread however often the
// dialog is opened.

#include "controls/FileNamePath.h"

#include <QObject>
#include <QPointer>

#include <optional>

class TBackgroundWork;

class TDialogStartCheck : public QObject {
public:
    using QObject::QObject;
    std::optional<TDialogStart> StartFor(const QString& text);

private:
    QPointer<TBackgroundWork> FPending;
};
