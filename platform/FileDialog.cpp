#include "FileDialog.h"

#include "dialogs/OpenFileDialog.h"
#include "input/InputGuard.h"
#include "seams/WindowSeams.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The program's one dialog, made at its first use and never destroyed: a listing that hangs
// stays its one listing under way, however often the dialog is opened again.
TOpenFileDialog& ProgramDialog() {
    static TOpenFileDialog* const dialog = new TOpenFileDialog;
    return *dialog;
}

// The name alone when the path lies in the folder the dialog shows, otherwise the whole path:
// one into a folder that does not exist goes in as it is, and the dialog stays where it starts.
QString NameBoxText(const QString& fileName, const QString& folder) {
    const QFileInfo info(QDir::fromNativeSeparators(fileName));
    if (info.isAbsolute() &&
        QDir::cleanPath(info.path()) == QDir::cleanPath(QDir::fromNativeSeparators(folder)))
        return info.fileName();
    return fileName;
}

// Shows the dialog over the window it is opened from, and leaves it to no one afterwards: a
// window that owns it would destroy it.
int RunOwnedBy(QDialog& dialog, QWidget* parent) {
    dialog.setParent(parent ? parent->window() : nullptr, dialog.windowFlags());
    const int result = dialog.exec();
    dialog.setParent(nullptr, dialog.windowFlags());
    return result;
}

} // namespace

TOpenFileAnswer RunOpenFileDialog(QWidget* parent, const TOpenFileRequest& request) {
    const TModalScope modal;
    if (const TFileDialogAnswerer answerer = InstalledFileDialogAnswerer())
        return answerer(request);

    TOpenFileDialog& dialog = ProgramDialog();
    dialog.setWindowTitle(request.Title);
    dialog.SetNameFilters(request.Filters, request.SelectedFilter);
    if (!request.StartFolder.isEmpty())
        dialog.SetFolder(request.StartFolder);
    else if (dialog.Folder().isEmpty())
        dialog.SetFolder(QDir::currentPath());
    else
        dialog.SetFolder(dialog.Folder());
    dialog.SetFileName(NameBoxText(request.FileName, dialog.Folder()));

    if (RunOwnedBy(dialog, parent) != QDialog::Accepted || dialog.ChosenPath().isEmpty())
        return {};
    return {true, dialog.ChosenPath(), dialog.SelectedNameFilter()};
}
