#include "FileNameEdit.h"

#include "FileDialog.h"
#include "FileNamePath.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int ButtonWidth = 21;

// Offers the paths that begin with what has been typed. The file-system model knows only
// absolute paths, so a relative beginning is looked up in the current folder and a picked
// path is given back relative again.
class TPathCompleter : public QCompleter {
public:
    explicit TPathCompleter(QObject* parent) : QCompleter(parent) {
        auto* model = new QFileSystemModel(this);
        model->setRootPath(QString());
        setModel(model);
        setCompletionMode(QCompleter::PopupCompletion);
#ifdef Q_OS_WIN
        setCaseSensitivity(Qt::CaseInsensitive);
#endif
    }

    // Offers the paths that begin with text. The model reads a folder only when asked for it,
    // so the folder the text points into is asked for first.
    void Suggest(const QString& text) {
        auto* files = static_cast<QFileSystemModel*>(model());
        const QModelIndex folder = files->index(FolderOf(text));
        if (files->canFetchMore(folder))
            files->fetchMore(folder);
        setCompletionPrefix(text);
        complete();
    }

    QStringList splitPath(const QString& path) const override {
        return QCompleter::splitPath(QDir::isRelativePath(path) ? Absolute(path) : path);
    }

    QString pathFromIndex(const QModelIndex& index) const override {
        const QString path = QCompleter::pathFromIndex(index);
        if (!QDir::isRelativePath(completionPrefix()))
            return path;
        return QDir::toNativeSeparators(QDir::current().relativeFilePath(path));
    }

private:
    static QString Absolute(const QString& path) {
        // Keeps a trailing separator, which asks for the folder's contents.
        return QDir::currentPath() + u'/' + path;
    }

    static QString FolderOf(const QString& text) {
        const QString path =
            QDir::fromNativeSeparators(QDir::isRelativePath(text) ? Absolute(text) : text);
        return path.left(path.lastIndexOf(u'/') + 1);
    }
};

qsizetype IndexOfLineBreak(const QString& text) {
    for (qsizetype index = 0; index < text.size(); ++index)
        if (text[index] == u'\n' || text[index] == u'\r')
            return index;
    return -1;
}

// The first local file among the dropped URLs, with native separators; empty if there is none.
QString FirstDroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return QDir::toNativeSeparators(url.toLocalFile());
    return QString();
}

QString NativeFolderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

} // namespace

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this)),
      FCompleter(new TPathCompleter(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit);
    layout->addWidget(FButton);

    FButton->setText(QStringLiteral("..."));
    FButton->setAccessibleName(QStringLiteral("Browse"));
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setFixedWidth(ButtonWidth);
    FButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    setFocusPolicy(FEdit->focusPolicy());
    setFocusProxy(FEdit);
    setAcceptDrops(true);
    FEdit->installEventFilter(this);
    // The completer is not the line edit's own: a line edit writes every suggestion passed over
    // in the list into its text, and each would count as a change.
    FCompleter->setWidget(FEdit);
    // The suggestion list takes the keys while it shows; this filter, installed after the
    // completer's own, sees them first, so that Alt+Down still opens the dialog.
    FCompleter->popup()->installEventFilter(this);

    connect(FEdit, &QLineEdit::textChanged, this, &TFileNameEdit::TextChanged);
    connect(FEdit, &QLineEdit::textEdited, this, &TFileNameEdit::SuggestPaths);
    connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &TFileNameEdit::PathPicked);
    connect(static_cast<QFileSystemModel*>(FCompleter->model()), &QFileSystemModel::directoryLoaded,
            this, &TFileNameEdit::FolderLoaded);
    connect(FButton, &QToolButton::clicked, this, &TFileNameEdit::Browse);
    SetFilter(QStringLiteral("All files (*.*)|*.*"));
}

QString TFileNameEdit::Text() const {
    return FEdit->text();
}

void TFileNameEdit::SetText(const QString& text) {
    FEdit->setText(text);
}

void TFileNameEdit::SetInitialText(const QString& text) {
    const QScopedValueRollback silent(FSilent, true);
    FEdit->setText(text);
}

void TFileNameEdit::SetFilter(const QString& filter) {
    FFilter = filter;
    FNameFilters = QtNameFilters(filter);
}

QString TFileNameEdit::Filter() const {
    return FFilter;
}

QString TFileNameEdit::InitialDir() const {
    return FInitialDir;
}

QString TFileNameEdit::SelectedFilter() const {
    if (FNameFilters.contains(FSelectedFilter))
        return FSelectedFilter;
    return FNameFilters.value(0);
}

QLineEdit* TFileNameEdit::LineEdit() const {
    return FEdit;
}

QToolButton* TFileNameEdit::Button() const {
    return FButton;
}

QCompleter* TFileNameEdit::Completer() const {
    return FCompleter;
}

void TFileNameEdit::Browse() {
    if (const std::optional<TDialogStart> start = DialogStartFor(Text())) {
        if (!start->Folder.isEmpty())
            FInitialDir = start->Folder;
        FDialogFileName = start->FileName;
    }
    const TOpenFileRequest request{QStringLiteral("Browse"), FNameFilters, SelectedFilter(),
                                   FInitialDir, FDialogFileName};
    const TOpenFileAnswer answer = RunOpenFileDialog(this, request);
    FEdit->setFocus(Qt::OtherFocusReason);
    if (!answer.Accepted)
        return;
    FInitialDir = NativeFolderOf(answer.Path);
    FSelectedFilter = answer.SelectedFilter;
    FDialogFileName = answer.Path;
    SetText(answer.Path);
}

void TFileNameEdit::setAccessibleName(const QString& name) {
    QWidget::setAccessibleName(name);
    FEdit->setAccessibleName(name);
}

void TFileNameEdit::setAccessibleDescription(const QString& description) {
    QWidget::setAccessibleDescription(description);
    FEdit->setAccessibleDescription(description);
}

bool TFileNameEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && HandleDropEvent(event))
        return true;
    if ((watched == FEdit || watched == FCompleter->popup()) && IsBrowseKey(event)) {
        if (event->type() == QEvent::KeyPress) {
            FCompleter->popup()->hide();
            Browse();
        } else {
            event->accept();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFileNameEdit::dragEnterEvent(QDragEnterEvent* event) {
    HandleDropEvent(event);
}

void TFileNameEdit::dragMoveEvent(QDragMoveEvent* event) {
    HandleDropEvent(event);
}

void TFileNameEdit::dropEvent(QDropEvent* event) {
    HandleDropEvent(event);
}

void TFileNameEdit::TextChanged(const QString& text) {
    const qsizetype lineBreak = IndexOfLineBreak(text);
    if (lineBreak >= 0) {
        // Comes back here with the cut text, which is what gets reported.
        FEdit->setText(text.left(lineBreak));
        return;
    }
    if (text == FReportedText)
        return;
    FReportedText = text;
    if (!FSilent)
        emit Change();
}

void TFileNameEdit::SuggestPaths(const QString& text) {
    FSuggestedFor = text;
    if (text.isEmpty() || IndexOfLineBreak(text) >= 0) {
        FCompleter->popup()->hide();
        return;
    }
    static_cast<TPathCompleter*>(FCompleter)->Suggest(text);
}

// The file-system model reads folders in the background: what was typed before a folder had
// been read found nothing, so it is looked up again while the user is still at that text.
void TFileNameEdit::FolderLoaded() {
    if (FEdit->hasFocus() && !FSuggestedFor.isEmpty() && Text() == FSuggestedFor &&
        !FCompleter->popup()->isVisible())
        SuggestPaths(FSuggestedFor);
}

void TFileNameEdit::PathPicked(const QString& path) {
    FSuggestedFor.clear();
    SetText(path);
}

// Files dropped from the shell: the first one is taken, its whole path. Drops without a file
// are left to the line edit, which takes dropped text as typed text.
bool TFileNameEdit::HandleDropEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = FirstDroppedFile(drop->mimeData());
    if (path.isEmpty())
        return false;
    // A copy, never a move: the shell must not take the file away from where it was.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        SetText(path);
    return true;
}

bool TFileNameEdit::IsBrowseKey(QEvent* event) const {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_Down &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}
