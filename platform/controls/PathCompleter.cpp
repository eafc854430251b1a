#include "PathCompleter.h"

#include "input/InputGuard.h"
#include "threads/BackgroundWork.h"
#include "threads/FolderEntries.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QWindow>

#include <memory>
#include <utility>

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
    // A click outside the list is passed on by PassClickOn alone, on every platform.
    popup()->setAttribute(Qt::WA_NoMouseReplay);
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
        FListedChange.reset();
        ListFolder(typedFolder);
    }
    setCompletionPrefix(text);
    // Keys within the folder look up the names listed; one that matches none asks whether the
    // folder has changed since, so that an entry made meanwhile shows.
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

// What a listing found: the folder's names, or that it has not changed since it was listed.
struct TPathCompleter::TListed {
    bool Unchanged = false;
    QDateTime Changed;
    QStringList Names;
};

// One listing at a time, so that a folder whose file system hangs holds one thread however many
// keys follow; the folder the text is in by the time it ends is listed next, if it has changed
// or is another.
void TPathCompleter::ListFolder(const QString& typedFolder) {
    if (FListing) {
        // Asked again after it: the one under way may have looked before a change.
        FListAgain = true;
        return;
    }
    const std::optional<QDateTime> known =
        typedFolder == FEntries->TypedFolder() ? FListedChange : std::nullopt;
    auto listed = std::make_shared<TListed>();
    FListing = new TBackgroundWork(
        [listed, known, folder = FolderNamedBy(typedFolder), list = FolderLister()] {
            listed->Changed = FolderChangeTime(folder);
            listed->Unchanged = known && *known == listed->Changed;
            if (!listed->Unchanged)
                listed->Names = list(folder);
        },
        this);
    FListingFolder = typedFolder;
    connect(FListing, &TBackgroundWork::Ended, this, [this, typedFolder, listed] {
        FListing->deleteLater();
        FListing = nullptr;
        if (!listed->Unchanged)
            FolderListed(typedFolder, *listed);
        if (std::exchange(FListAgain, false))
            ListFolder(TypedFolderOf(FSuggestedFor));
    });
}

void TPathCompleter::FolderListed(const QString& typedFolder, const TListed& listed) {
    if (TypedFolderOf(FSuggestedFor) != typedFolder)
        return;
    FEntries->SetEntries(typedFolder, listed.Names);
    FListedChange = listed.Changed;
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
// that follows goes to the same control. Qt replays such a press itself on some platforms only
// (not on X11), and is told not to, so that no control gets the press twice.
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
