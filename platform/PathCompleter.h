#pragma once
// Suggestions of file-system paths for a line edit: while the user types, a list of the paths
// that begin with the text. It only suggests; the text changes when a path is picked
// (QCompleter::activated), which is the owner's to act on.

#include <QCompleter>

class QLineEdit;

class TPathCompleter : public QCompleter {
    Q_OBJECT
public:
    // Not installed as the line edit's own completer: a line edit writes every suggestion that
    // is passed over in the list into its text, and each would count as a change.
    explicit TPathCompleter(QLineEdit* edit);

    // Offers the paths that begin with text, or none for an empty text.
    void Suggest(const QString& text);

    // A relative beginning is looked up in the current folder, and a picked path is given back
    // relative again; the file-system model itself knows only absolute paths.
    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FolderLoaded();
    bool BehindModalWindow() const;

    QLineEdit* FEdit;
    // The text suggestions were last looked up for.
    QString FSuggestedFor;
};
