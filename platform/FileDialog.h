#pragma once
// The file-open dialog behind a seam, like the message box: the real program shows its own
// (dialogs/OpenFileDialog.h), on every system, a test installs an answerer (WindowSeams.h) that sees the
// request and chooses (or cancels) instead. Either way the dialog counts as up (input/InputGuard.h) while
// it runs.

#include <QString>
#include <QStringList>

class QWidget;

struct TOpenFileRequest {
    QString Title;          // "Browse"
    QStringList Filters;    // Qt name filters, e.g. "Vask Game Executables (*.exe)"
    QString SelectedFilter; // the filter to start with
    QString StartFolder;    // empty: the dialog's own choice
    // For the dialog's file-name box, which it empties when it is empty. A path whose folder
    // does not exist goes in whole; the dialog does not move to that folder.
    QString FileName;
};

struct TOpenFileAnswer {
    bool Accepted = false;
    QString Path;           // the chosen file, absolute
    QString SelectedFilter; // the request's filter selected when the choice was made
};

// Runs the dialog modally and gives what the user chose. The dialog opens files, but the chosen
// file need not exist, nor its folder; it cannot be resized. It is one dialog for the program's
// life, and nothing is written to the user's configuration.
TOpenFileAnswer RunOpenFileDialog(QWidget* parent, const TOpenFileRequest& request);
