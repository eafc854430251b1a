#pragma once
// A single-line field for a file's path with a browse button: the user types a path, picks one
// from the file-system suggestions, chooses one in the file-open dialog (button or Alt+Down) or
// drops a file onto it. It raises Change exactly once for each real change of its text.

#include <QWidget>

class QLineEdit;
class QToolButton;

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    QString Text() const;
    // Setting the text the field already holds raises nothing; line breaks cut the text.
    void SetText(const QString& text);
    // Sets the text without raising Change, as the starting text of a form being built.
    void SetInitialText(const QString& text);
    // Filters in the form "Name|*.ext|Other name|*.*".
    void SetFilter(const QString& filter);
    QString Filter() const;
    // The folder and filter the dialog will start with next time.
    QString InitialDir() const;
    QString SelectedFilter() const;

    QLineEdit* LineEdit() const;
    QToolButton* Button() const;

    // Opens the file-open dialog as the browse button does.
    void Browse();

signals:
    void Change();
};
