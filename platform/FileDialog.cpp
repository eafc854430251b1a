#include "FileDialog.h"

#include "FileNamePath.h"
#include "InputGuard.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

TFileDialogAnswerer& InstalledAnswerer() {
    static TFileDialogAnswerer answerer;
    return answerer;
}

// The request's filter that the dialog shows as selected. The dialog shows filters by their
// caption alone, and may give back either form.
QString ChosenFilter(const QFileDialog& dialog, const QStringList& filters) {
    const QString shown = dialog.selectedNameFilter();
    for (const QString& filter : filters)
        if (filter == shown || NameFilterCaption(filter) == shown)
            return filter;
    return shown;
}

void PutFileName(QFileDialog& dialog, const QString& fileName) {
    // Qt's own dialog moves to the folder of an absolute path and shows the name in it. It would
    // do so for a folder that does not exist as well and keep the name alone: such a path goes
    // into the file-name box whole, and the dialog stays where it starts.
    const QFileInfo info(fileName);
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (box && (fileName.isEmpty() || (info.isAbsolute() && !info.absoluteDir().exists())))
        box->setText(fileName);
    else
        dialog.selectFile(fileName);
}

// The program's one dialog, made at its first use and never destroyed. Qt's own dialog writes
// its folder history and view into the user's configuration when it is destroyed, and the
// program keeps no settings; so its state stays in memory, for the program's life.
QFileDialog& ProgramDialog() {
    static QFileDialog* const dialog = [] {
        auto* made = new QFileDialog;
        // Qt's own dialog everywhere: the system ones insist that the folder (Windows) or the
        // file (GTK) exists.
        made->setOption(QFileDialog::DontUseNativeDialog);
        made->setAcceptMode(QFileDialog::AcceptOpen);
        // The chosen file need not exist, nor its folder.
        made->setFileMode(QFileDialog::AnyFile);
        // The filters are offered by their names alone: "All files (*.*)" reads as it is
        // written.
        made->setOption(QFileDialog::HideNameFilterDetails);
        made->setSizeGripEnabled(false);
        return made;
    }();
    return *dialog;
}

// Shows the dialog over the window it is opened from, and leaves it to no one afterwards: a
// window that owns it would destroy it.
int RunOwnedBy(QFileDialog& dialog, QWidget* parent) {
    dialog.setParent(parent ? parent->window() : nullptr, dialog.windowFlags());
    const int result = dialog.exec();
    dialog.setParent(nullptr, dialog.windowFlags());
    return result;
}

} // namespace

TOpenFileAnswer RunOpenFileDialog(QWidget* parent, const TOpenFileRequest& request) {
    const TModalScope modal;
    if (const TFileDialogAnswerer answerer = InstalledAnswerer())
        return answerer(request);

    QFileDialog& dialog = ProgramDialog();
    dialog.setWindowTitle(request.Title);
    dialog.setNameFilters(request.Filters);
    dialog.selectNameFilter(request.SelectedFilter);
    if (!request.StartFolder.isEmpty())
        dialog.setDirectory(request.StartFolder);
    PutFileName(dialog, request.FileName);
    // The dialog keeps the size it opens with.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.setFixedSize(dialog.sizeHint());

    if (RunOwnedBy(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {true, QDir::toNativeSeparators(dialog.selectedFiles().constFirst()),
            ChosenFilter(dialog, request.Filters)};
}

void SetFileDialogAnswerer(TFileDialogAnswerer answerer) {
    InstalledAnswerer() = std::move(answerer);
}
