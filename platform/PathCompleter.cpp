#include "PathCompleter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>

namespace {

// Keeps a trailing separator, which asks for a folder's contents.
QString Absolute(const QString& path) {
    return QDir::isRelativePath(path) ? QDir::currentPath() + u'/' + path : path;
}

// The folder a text points into, with "/" separators and a trailing one.
QString FolderOf(const QString& text) {
    const QString path = QDir::fromNativeSeparators(Absolute(text));
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace

TPathCompleter::TPathCompleter(QLineEdit* edit) : QCompleter(edit), FEdit(edit) {
    auto* files = new QFileSystemModel(this);
    files->setRootPath(QString());
    setModel(files);
    setCompletionMode(QCompleter::PopupCompletion);
#ifdef Q_OS_WIN
    setCaseSensitivity(Qt::CaseInsensitive);
#endif
    setWidget(edit);
    connect(files, &QFileSystemModel::directoryLoaded, this, &TPathCompleter::FolderLoaded);
}

void TPathCompleter::Suggest(const QString& text) {
    FSuggestedFor = text;
    if (text.isEmpty()) {
        popup()->hide();
        return;
    }
    // The model reads a folder only when asked for it.
    auto* files = static_cast<QFileSystemModel*>(model());
    const QModelIndex folder = files->index(FolderOf(text));
    if (files->canFetchMore(folder))
        files->fetchMore(folder);
    setCompletionPrefix(text);
    complete();
}

QStringList TPathCompleter::splitPath(const QString& path) const {
    return QCompleter::splitPath(Absolute(path));
}

QString TPathCompleter::pathFromIndex(const QModelIndex& index) const {
    const QString path = QCompleter::pathFromIndex(index);
    if (!QDir::isRelativePath(completionPrefix()))
        return path;
    return QDir::toNativeSeparators(QDir::current().relativeFilePath(path));
}

// While a box is open over the field's window, the list would take the keys meant for the box
// (its Return would pick a path). The list comes up from Suggest, and also from QCompleter itself
// when a folder it found empty has been read, so it is kept down where it shows.
bool TPathCompleter::eventFilter(QObject* watched, QEvent* event) {
    // The type is asked first: popup() makes the list on first use, which comes back here.
    if (event->type() == QEvent::Show && watched == popup() && BehindModalWindow())
        QMetaObject::invokeMethod(popup(), &QWidget::hide, Qt::QueuedConnection);
    return QCompleter::eventFilter(watched, event);
}

bool TPathCompleter::BehindModalWindow() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != FEdit->window();
}

// A folder is read in the background: what was typed before it had been read found nothing,
// so it is looked up again while the user is still at that text.
void TPathCompleter::FolderLoaded() {
    if (FEdit->hasFocus() && !FSuggestedFor.isEmpty() && FEdit->text() == FSuggestedFor &&
        !popup()->isVisible())
        Suggest(FSuggestedFor);
}
