#pragma once
// Suggestions of file-system paths for a line edit: while the user types, a list of the entries
// of the folder the text points into that begin with what follows its last separator. It only
// suggests; the text changes when a path is picked (QCompleter::activated), which is the owner's
// to act on.
// A key never waits for the file system: a folder is listed and sorted on a thread of its own
// (threads/FolderEntries.h), and its list comes up once the listing is there, unless the text has
// moved on meanwhile; where a box is up by then, once it has gone. A folder is listed once while
// the text stays in it: each key only looks its text up in the sorted names, and it is listed again
// only when the text goes into another folder or it has changed since. At most one listing is
// under way at a time.
// A click outside the list closes it and goes on to the control under the pointer, as it would
// with no list up: a click on Save saves.

#include <QCompleter>
#include <QDateTime>
#include <QPointer>

#include <optional>

class QLineEdit;
class QMouseEvent;
class TBackgroundWork;
class TFolderEntries;

class TPathCompleter : public QCompleter {
    Q_OBJECT
public:
    // Not installed as the line edit's own completer: a line edit writes every suggestion that
    // is passed over in the list into its text, and each would count as a change.
    explicit TPathCompleter(QLineEdit* edit);

    // Offers the entries that begin with text, or none for an empty text. A list whose one entry
    // is the text itself is not offered: it has nothing to suggest.
    void Suggest(const QString& text);
    // Closes the list and keeps it closed until the next Suggest: the text has reached a file.
    void Withdraw();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TListed;
    void ListFolder(const QString& typedFolder);
    void FolderListed(const QString& typedFolder, const TListed& listed);
    void ShowMatchesSoon();
    void ShowMatches();
    bool MayShow() const;
    bool HasSomethingToOffer();
    void PassClickOn(const QMouseEvent& press);

    QLineEdit* FEdit;
    TFolderEntries* FEntries;
    // The text suggestions were last asked for.
    QString FSuggestedFor;
    // The listing under way, the folder it lists as typed, and whether keys have asked for a
    // listing meanwhile, to be made once it ends.
    QPointer<TBackgroundWork> FListing;
    QString FListingFolder;
    bool FListAgain = false;
    // When the folder whose names the list holds was last changed, as its listing saw it.
    std::optional<QDateTime> FListedChange;
    // A list kept down by a box, to come once the field has the keyboard again.
    bool FHeldBack = false;
    bool FShowPending = false;
    bool FWithdrawn = false;
};
