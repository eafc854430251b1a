#pragma once
// What the file-open dialog shows of one folder: its listing, made off the user-interface thread
// through the suggestions' lister (threads/FolderEntries.h), and the rows a name filter lets
// through.

#include "threads/FolderEntries.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <vector>

struct TDialogEntry {
    QString Name;
    bool IsFolder = false;
};

// One folder as its listing found it: the folders first, then the files, each in the lister's
// order.
struct TFolderListing {
    bool Readable = false;
    std::vector<TDialogEntry> Entries;
};

// Lists a folder for the dialog: the lister's names (FolderLister, taken on the user-interface
// thread), each marked as a folder or a file. Reads the file system; call it on a thread of its
// own.
TFolderListing ListDialogFolder(const QString& folder, const TFolderLister& list);

// Whether a file's name passes a Qt name filter ("Name (*.exe *.com)", or "*" for every file).
// Cheap enough for every entry of a large folder.
class TNameFilterMatch {
public:
    explicit TNameFilterMatch(const QString& nameFilter);
    bool Passes(const QString& fileName) const;

private:
    bool FEveryFile = false;
    QStringList FSuffixes;
    QStringList FOtherPatterns;
};

// The rows of a listing that a filter lets through: every folder and the files that pass.
class TDialogEntries : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void Show(const TFolderListing& listing, const QString& nameFilter);
    void Clear();
    const TDialogEntry* EntryAt(const QModelIndex& index) const;
    // The row of the folder named so, or -1.
    int FolderRow(const QString& name) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<TDialogEntry> FRows;
};
