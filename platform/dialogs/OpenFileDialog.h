#pragma once
// The program's own file-open dialog. It never waits for the file system: each folder is listed
// on a thread of its own (DialogFolder.h), one listing at a time, so that a folder whose file
// system hangs holds one thread and the window behind keeps painting; a folder still unlisted
// after a moment is said not to answer. The chosen file need not exist, nor its folder: the
// file-name box takes any name or path. Only what it shows of a folder is kept while it is up.

#include "DialogFolder.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QTimer;
class QToolButton;
class TBackgroundWork;

// Its controls are named for tests: "folder", "up", "entries", "folderState", "fileName",
// "fileType".
class TOpenFileDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOpenFileDialog(QWidget* parent = nullptr);

    // The filters as Qt name filters, shown by their names alone, and the one to start with.
    void SetNameFilters(const QStringList& filters, const QString& selected);
    QString SelectedNameFilter() const;
    // Moves to a folder (absolute) and lists it.
    void SetFolder(const QString& folder);
    QString Folder() const;
    void SetFileName(const QString& fileName);
    // The chosen file, absolute, in the system's separators; empty until one is chosen.
    QString ChosenPath() const;

    // Whether the folder's listing is shown, or the folder is known not to answer.
    bool IsListed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void ListFolder();
    void Listed(const QString& folder, const std::shared_ptr<TFolderListing>& listing);
    void ShowEntries();
    void SayNotAnswering();
    void EntryChosen(const QModelIndex& index);
    void EntryCurrent(const QModelIndex& index);
    void GoUp();
    void Confirm();
    QString PathOf(const QString& typed) const;

    QLabel* FFolderLabel = nullptr;
    QToolButton* FUpButton = nullptr;
    QListView* FList = nullptr;
    QLabel* FStatus = nullptr;
    QLineEdit* FNameBox = nullptr;
    QComboBox* FFilterBox = nullptr;
    QPushButton* FOpenButton = nullptr;
    TDialogEntries* FEntries = nullptr;
    QTimer* FAnswerTimer = nullptr;
    QStringList FFilters;
    QString FFolder;
    QString FChosenPath;
    // The folder's listing as it came, kept to filter it again; the listing under way and the
    // folder it lists.
    std::shared_ptr<TFolderListing> FListing;
    QString FListedFolder;
    QPointer<TBackgroundWork> FWork;
    QString FWorkFolder;
};
