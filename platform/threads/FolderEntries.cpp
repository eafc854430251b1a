#include "FolderEntries.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

Qt::CaseSensitivity FileNameCase() {
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

QStringList ListFolderEntries(const QString& folder) {
    QStringList names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        // Such a name cannot be put into the field whole: the field cuts a text at a line break.
        const QString name = entries.fileName();
        if (!name.contains(u'\n') && !name.contains(u'\r'))
            names.append(name);
    }
    const Qt::CaseSensitivity sensitivity = FileNameCase();
    std::sort(names.begin(), names.end(), [sensitivity](const QString& left, const QString& right) {
        return left.compare(right, sensitivity) < 0;
    });
    return names;
}

QDateTime FolderChangeTime(const QString& folder) {
    return QFileInfo(folder).lastModified();
}

TFolderLister FolderLister() {
    if (TFolderLister installed = InstalledFolderLister())
        return installed;
    return &ListFolderEntries;
}

QString TFolderEntries::TypedFolder() const {
    return FTypedFolder;
}

void TFolderEntries::SetEntries(const QString& typedFolder, QStringList names) {
    beginResetModel();
    FTypedFolder = typedFolder;
    FNames = std::move(names);
    endResetModel();
}

int TFolderEntries::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FNames.size());
}

QVariant TFolderEntries::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FNames.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FNames[index.row()];
    case Qt::EditRole:
        return FTypedFolder + FNames[index.row()];
    default:
        return {};
    }
}
