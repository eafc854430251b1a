#pragma once
// One folder's entries as path suggestions: the listing, made off the user-interface thread,
// and the list model the suggestions are picked from. No entry has an icon: looking one up costs
// a walk through the icon theme per entry, and the suggestions show none.

#include "seams/WindowSeams.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The case the file system tells names apart by, for matching and sorting: none on Windows.
Qt::CaseSensitivity FileNameCase();

// The names of a folder's entries but "." and "..", hidden ones left out as a file manager does,
// and names with a line break, which the field cannot hold,
// sorted by FileNameCase as the suggestions' matching needs them; none for a folder that cannot
// be read. Safe on any thread.
QStringList ListFolderEntries(const QString& folder);

// When the folder was last changed (an entry made, renamed or removed); invalid for one that
// cannot be read. Safe on any thread.
QDateTime FolderChangeTime(const QString& folder);

// How the suggestions and the dialog list a folder: ListFolderEntries unless a test holds or
// replaces it (WindowSeams.h). Taken on the user-interface thread and handed to the worker that
// calls it.
TFolderLister FolderLister();

// The entries of one folder as the text that named it shows them: each row reads as the entry's
// name and completes to that text followed by the name, so a path typed relative, or with either
// separator, keeps its form.
class TFolderEntries : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The folder as typed, up to and with its last separator; empty for the current folder.
    QString TypedFolder() const;
    void SetEntries(const QString& typedFolder, QStringList names);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString FTypedFolder;
    QStringList FNames;
};
