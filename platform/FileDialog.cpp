#include "FileDialog.h"

#include "FileNamePath.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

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
    // Qt's own dialog moves to the folder of an absolute path; where that folder does not exist
    // the dialog stays where it starts and shows the name alone.
    const QFileInfo info(fileName);
    if (info.isAbsolute() && !info.absoluteDir().exists())
        dialog.selectFile(info.fileName());
    else
        dialog.selectFile(fileName);
}

} // namespace

TOpenFileAnswer RunOpenFileDialog(QWidget* parent, const TOpenFileRequest& request) {
    if (const TFileDialogAnswerer answerer = InstalledAnswerer())
        return answerer(request);

    QFileDialog dialog(parent, request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist, nor its folder.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The filters are offered by their names alone: "All files (*.*)" reads as it is written.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(request.Filters);
    dialog.selectNameFilter(request.SelectedFilter);
    if (!request.StartFolder.isEmpty())
        dialog.setDirectory(request.StartFolder);
    if (!request.FileName.isEmpty())
        PutFileName(dialog, request.FileName);
    // Qt's own dialog keeps the size it opens with; a system dialog (Windows, a desktop portal)
    // sizes itself, and Qt has no say in that.
    dialog.setSizeGripEnabled(false);
    dialog.setFixedSize(dialog.sizeHint());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {true, QDir::toNativeSeparators(dialog.selectedFiles().constFirst()),
            ChosenFilter(dialog, request.Filters)};
}

void SetFileDialogAnswerer(TFileDialogAnswerer answerer) {
    InstalledAnswerer() = std::move(answerer);
}
