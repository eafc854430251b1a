#pragma once
// A single-line field for a file's path with a browse button: the user types a path, picks one
// from the file-system suggestions, chooses one in the file-open dialog (button or Alt+Down) or
// drops a file onto it. It raises Change exactly once for each real change of its text; a fault
// that a handler of Change throws is shown in the application's exception box.
// A dropped or chosen path arrives whole and bare (no quotes, no length cut), and typed text is
// kept exactly as typed, since any change to either would name another file. While a box or
// dialog of ours is up the text does not change, whatever the road (input/InputGuard.h).
// Assistive technology reads the field's text part by the field's name (its accessible name or
// its spoken name, accessibility/SpokenName.h) and hint.

#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QCompleter;
class QLineEdit;
class QToolButton;
class TDialogStartCheck;
class TPathCompleter;

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    QString Text() const;
    // Setting the text the field already holds raises nothing; a line break cuts the text
    // before it.
    void SetText(const QString& text);
    // Sets the text without raising Change, as the starting text of a form being built.
    void SetInitialText(const QString& text);
    // Filters in the form "Name|*.ext|Other name|*.*".
    void SetFilter(const QString& filter);
    QString Filter() const;
    // The folder and Qt name filter the dialog will start with next time; the folder is empty
    // until one is known, and the filter is the first one until a choice is confirmed.
    QString InitialDir() const;
    QString SelectedFilter() const;

    QLineEdit* LineEdit() const;
    QToolButton* Button() const;
    // The suggestions, made on first use.
    QCompleter* Completer();

    // Opens the file-open dialog as the browse button does.
    void Browse();

    // The text has reached a file (a read found its stamp): the suggestions close and stay
    // closed until the next key that changes the text, so that the next click goes to the
    // controls they would cover.
    void CloseSuggestionsUntilTyped();

signals:
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TextChanged(const QString& text);
    void SuggestPaths(const QString& text);
    bool HandleDropEvent(QEvent* event);
    bool IsSuggestionKey(QEvent* event) const;
    bool IsBrowseKey(QEvent* event) const;
    TPathCompleter* PathCompleter();
    QAbstractItemView* SuggestionList() const;
    void HideSuggestions();

    QLineEdit* FEdit;
    QToolButton* FButton;
    TPathCompleter* FCompleter = nullptr;
    TDialogStartCheck* FStartCheck;
    QString FFilter;
    QStringList FNameFilters;
    QString FInitialDir;
    QString FSelectedFilter;
    QString FDialogFileName;
    // The text last reported or set as the starting text: a text that comes back to it, as a
    // pasted line break cut away does, raises nothing.
    QString FReportedText;
    bool FSilent = false;
};
