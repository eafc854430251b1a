#include "FileNameEdit.h"

#include "FileDialog.h"
#include "accessibility/SpokenName.h"
#include "controls/FileNamePath.h"
#include "controls/PathCompleter.h"
#include "dialogs/DialogStartCheck.h"
#include "faults/RunGuarded.h"
#include "input/InputGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int ButtonWidth = 21;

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
      FStartCheck(new TDialogStartCheck(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit);
    layout->addWidget(FButton);

    FButton->setText(QStringLiteral("..."));
    FButton->setProperty(SpokenNameProperty, QStringLiteral("Browse"));
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setFixedWidth(ButtonWidth);
    FButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    setFocusPolicy(FEdit->focusPolicy());
    setFocusProxy(FEdit);
    setAcceptDrops(true);
    FEdit->installEventFilter(this);

    connect(FEdit, &QLineEdit::textChanged, this, &TFileNameEdit::TextChanged);
    connect(FEdit, &QLineEdit::textEdited, this, &TFileNameEdit::SuggestPaths);
    // The dialog runs from inside Qt's widget code; a fault on the way is shown before it would
    // unwind through that code.
    connect(FButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { Browse(); }); });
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

QCompleter* TFileNameEdit::Completer() {
    return PathCompleter();
}

// Made at the first key or when the list is asked for, never at start: the start pays nothing
// for a completer, its list view and its entries in a window where no one types.
TPathCompleter* TFileNameEdit::PathCompleter() {
    if (FCompleter != nullptr)
        return FCompleter;
    FCompleter = new TPathCompleter(FEdit);
    // The suggestion list takes the keys while it shows; this filter, installed after the
    // completer's own, sees them first, so that Alt+Down still opens the dialog.
    FCompleter->popup()->installEventFilter(this);
    connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &TFileNameEdit::SetText);
    return FCompleter;
}

// The suggestion list, once the completer has been made; none before.
QAbstractItemView* TFileNameEdit::SuggestionList() const {
    return FCompleter != nullptr ? FCompleter->popup() : nullptr;
}

void TFileNameEdit::HideSuggestions() {
    if (QAbstractItemView* list = SuggestionList())
        list->hide();
}

void TFileNameEdit::CloseSuggestionsUntilTyped() {
    if (FCompleter != nullptr)
        FCompleter->Withdraw();
}

void TFileNameEdit::Browse() {
    if (const std::optional<TDialogStart> start = FStartCheck->StartFor(Text())) {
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

bool TFileNameEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && HandleDropEvent(event))
        return true;
    if (watched == FEdit && IsSuggestionKey(event)) {
        // The keys reach the field, not the list; the list is the one to act on them.
        QApplication::sendEvent(SuggestionList(), event);
        return true;
    }
    if ((watched == FEdit || watched == SuggestionList()) && IsBrowseKey(event)) {
        if (event->type() == QEvent::KeyPress) {
            HideSuggestions();
            RunGuarded([this] { Browse(); });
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
    if (!FSilent && IsInputBlocked(this)) {
        // A box or dialog of ours is up: the text stays as it was, as it does for keys there.
        FEdit->setText(FReportedText);
        return;
    }
    FReportedText = text;
    if (FSilent)
        return;
    // A handler may show a modal box; an open suggestion list would keep the keyboard from it,
    // and the Return meant for the box's OK would pick a suggestion and start a second read.
    HideSuggestions();
    // A fault in a handler is shown here, before it can unwind through the line edit's code.
    RunGuarded([this] { emit Change(); });
}

void TFileNameEdit::SuggestPaths(const QString& text) {
    // A text typed while a box is up is about to be put back; it gets no suggestions.
    if (IsInputBlocked(this))
        return;
    // A pasted line break is about to be cut away; the cut text is what gets suggestions.
    const qsizetype lineBreak = IndexOfLineBreak(text);
    PathCompleter()->Suggest(lineBreak < 0 ? text : text.left(lineBreak));
}

// Files dropped from the shell: the first one is taken, its whole path. A drop without a local
// file is refused: the text changes by typing, pasting, the dialog, a dropped file or a picked
// suggestion, never by dropped text. The drop is answered at once and its path put in after it,
// as a paste would be: the program it came from waits for the answer, and would wait through the
// read and its box.
bool TFileNameEdit::HandleDropEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = FirstDroppedFile(drop->mimeData());
    if (path.isEmpty()) {
        drop->ignore();
        return true;
    }
    // A copy, never a move: the shell must not take the file away from where it was.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, path] { SetText(path); }, Qt::QueuedConnection);
    return true;
}

// The keys that move through the suggestion list, pick from it or close it, while it shows.
bool TFileNameEdit::IsSuggestionKey(QEvent* event) const {
    const QAbstractItemView* list = SuggestionList();
    if (event->type() != QEvent::KeyPress || list == nullptr || !list->isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool TFileNameEdit::IsBrowseKey(QEvent* event) const {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_Down &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}
