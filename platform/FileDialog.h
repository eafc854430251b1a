#pragma once
// The file-open dialog behind a seam, like the message box: the real program shows QFileDialog,
// a test installs an answerer that sees the request and chooses (or cancels) instead.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TOpenFileRequest {
    QString Title;          // "Browse"
    QStringList Filters;    // Qt name filters, e.g. "Vask Game Executables (*.exe)"
    QString SelectedFilter; // the filter to start with
    QString StartFolder;    // empty: the dialog's own choice
    QString FileName;       // put into the dialog's file-name box; may be empty
};

struct TOpenFileAnswer {
    bool Accepted = false;
    QString Path;           // the chosen file, absolute
    QString SelectedFilter; // the filter selected when the choice was made
};

// Runs the dialog modally and gives what the user chose.
TOpenFileAnswer RunOpenFileDialog(QWidget* parent, const TOpenFileRequest& request);

using TFileDialogAnswerer = std::function<TOpenFileAnswer(const TOpenFileRequest&)>;
void SetFileDialogAnswerer(TFileDialogAnswerer answerer);
