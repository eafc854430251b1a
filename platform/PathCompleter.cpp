#include "PathCompleter.h"

#include "BackgroundWork.h"
#include "FolderEntries.h"
#include "InputGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QWindow>

#include <memory>

namespace {

bool IsSeparator(QChar character) {
#ifdef Q_OS_WIN
    return character == u'/' || character == u'\\';
#else
    return character == u'/';
#endif
}

// The text up to and with its last separator, as typed; empty for a name in the current folder.
QString TypedFolderOf(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && !IsSeparator(text[end - 1]))
        --end;
    return text.left(end);
}

// The folder that a typed folder names; a relative one lies in the current folder.
QString FolderNamedBy(const QString& typedFolder) {
    if (typedFolder.isEmpty())
        return QDir::currentPath();
    const QString path = QDir::fromNativeSeparators(typedFolder);
    return QDir::isRelativePath(path) ? QDir::currentPath() + u'/' + path : path;
}

bool IsKeyEvent(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

} // namespace

TPathCompleter::TPathCompleter(QLineEdit* edit)
    : QCompleter(edit), FEdit(edit), FEntries(new TFolderEntries(this)) {
    setModel(FEntries);
    // The names come sorted, so a text is looked up by halving rather than row by row.
    setModelSorting(FileNameCase() == Qt::CaseSensitive ? QCompleter::CaseSensitivelySortedModel
                                                        : QCompleter::CaseInsensitivelySortedModel);
    setCaseSensitivity(FileNameCase());
    setCompletionMode(QCompleter::PopupCompletion);
    setWidget(edit);
    edit->installEventFilter(this);
    // Rows of one height are laid out without measuring each, and a hundred at a time between
    // turns of the event loop, whatever their number.
    if (auto* list = qobject_cast<QListView*>(popup())) {
        list->setUniformItemSizes(true);
        list->setLayoutMode(QListView::Batched);
    }
}

void TPathCompleter::Suggest(const QString& text) {
    FSuggestedFor = text;
    FHeldBack = false;
    FWithdrawn = false;
    if (text.isEmpty()) {
        popup()->hide();
        return;
    }
    const QString typedFolder = TypedFolderOf(text);
    if (typedFolder != FEntries->TypedFolder()) {
        // The last folder's names would complete to the wrong folder.
        FEntries->SetEntries(typedFolder, {});
        ListFolder(typedFolder);
    }
    setCompletionPrefix(text);
    // An entry made since the folder was listed shows once it is listed again.
    if (completionCount() == 0)
        ListFolder(typedFolder);
    ShowMatchesSoon();
}

void TPathCompleter::Withdraw() {
    FWithdrawn = true;
    FHeldBack = false;
    popup()->hide();
}

// Once the key has been handled: a box that the key's change brings up comes first, and the
// list, held back by it, after it.
void TPathCompleter::ShowMatchesSoon() {
    if (FShowPending)
        return;
    FShowPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FShowPending = false;
            ShowMatches();
        },
        Qt::QueuedConnection);
}

void TPathCompleter::ListFolder(const QString& typedFolder) {
    if (FListing && FListingFolder == typedFolder)
        return;
    // A listing of another folder still under way is left to end unheard.
    delete FListing;
    auto names = std::make_shared<QStringList>();
    FListing = new TBackgroundWork([names, folder = FolderNamedBy(typedFolder),
                                    list = FolderLister()] { *names = list(folder); },
                                   this);
    FListingFolder = typedFolder;
    connect(FListing, &TBackgroundWork::Ended, this, [this, typedFolder, names] {
        FListing->deleteLater();
        FListing = nullptr;
        FolderListed(typedFolder, *names);
    });
}

void TPathCompleter::FolderListed(const QString& typedFolder, const QStringList& names) {
    if (TypedFolderOf(FSuggestedFor) != typedFolder)
        return;
    FEntries->SetEntries(typedFolder, names);
    if (FEdit->text() == FSuggestedFor)
        ShowMatches();
}

// The list shows the entries that begin with the text, or goes when there are none. Held back
// by a box, it comes once the box has gone and the field has the keyboard again.
void TPathCompleter::ShowMatches() {
    if (FWithdrawn)
        return;
    setCompletionPrefix(FSuggestedFor);
    if (!HasSomethingToOffer()) {
        popup()->hide();
        return;
    }
    FHeldBack = !MayShow();
    if (!FHeldBack)
        complete();
}

// Some entry other than the text itself: picking that would change nothing.
bool TPathCompleter::HasSomethingToOffer() {
    const int count = completionCount();
    return count > 1 || (count == 1 && currentCompletion() != FSuggestedFor);
}

// While a box or dialog of ours is up, or a file operation waits, the list stays down: it would
// take the keys meant for the box (its Return would pick a path) and keep the box from being
// activated. It comes only to the field that has the keyboard.
bool TPathCompleter::MayShow() const {
    return FEdit->hasFocus() && !IsInputBlocked(FEdit);
}

// The list comes up from ShowMatches, and also from QCompleter itself, so it is kept down
// where it shows behind a box. While a box is up the list takes no keys either: on a real desktop
// it may hold the keyboard for a moment after the box came.
bool TPathCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && event->type() == QEvent::FocusIn && FHeldBack &&
        FEdit->text() == FSuggestedFor)
        ShowMatchesSoon();
    // The type is asked first: popup() makes the list on first use, which comes back here.
    if (event->type() == QEvent::Show && watched == popup() && (FWithdrawn || !MayShow()))
        QMetaObject::invokeMethod(popup(), &QWidget::hide, Qt::QueuedConnection);
    if (event->type() == QEvent::MouseButtonPress && watched == popup()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!popup()->rect().contains(press->position().toPoint())) {
            popup()->hide();
            PassClickOn(*press);
            return true;
        }
    }
    if (IsKeyEvent(event) && watched == popup() && !MayShow()) {
        popup()->hide();
        return true;
    }
    return QCompleter::eventFilter(watched, event);
}

// The list holds the mouse while it shows, so the press that closes it came to the list; it is
// handed to the window under the pointer as if the list had never been there, and the release
// that follows goes to the same control. Qt replays such a press itself only on some platforms,
// and not at all once the list has taken it, as the completer does.
void TPathCompleter::PassClickOn(const QMouseEvent& press) {
    const QPoint global = press.globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (!target || IsInputBlocked(target))
        return;
    QWindow* window = target->window()->windowHandle();
    if (!window)
        return;
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent replayed(QEvent::MouseButtonPress, local, local, press.globalPosition(),
                         press.button(), press.buttons(), press.modifiers(),
                         press.pointingDevice());
    QCoreApplication::sendEvent(window, &replayed);
}
