/*
 * Turns a folder on disk into the rows of the file-open dialog. ListDialogFolder does the
 * file-system reading and returns a plain listing with the folders placed first.
 * TDialogEntries::Show then copies into the model the rows that a TNameFilterMatch lets through,
 * so a change of filter needs only another Show of the same listing, not another read. FolderRow
 * relies on the folders-first order.
 */
#include "DialogFolder.h"

#include "threads/FolderEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// The patterns between the parentheses of "Name (*.a *.b)"; the filter itself when it has none.
QStringList PatternsOf(const QString& nameFilter) {
    // The last pair of parentheses counts, so "Text (old) (*.txt *.log)" gives "*.txt" and
    // "*.log".
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    const qsizetype close = nameFilter.lastIndexOf(u')');
    const QString list =
        open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    return list.split(u' ', Qt::SkipEmptyParts);
}

// True for patterns that a comparison of name endings can decide: "*.tar.gz" qualifies, while
// "*.*", "*.a?" and a bare "*." are left to the wildcard expression.
bool IsPlainSuffixPattern(const QString& pattern) {
    return pattern.startsWith(QStringLiteral("*.")) && pattern.size() > 2 &&
           !pattern.mid(1).contains(u'*') && !pattern.contains(u'?') && !pattern.contains(u'[');
}

} // namespace

TFolderListing ListDialogFolder(const QString& folder, const TFolderLister& list) {
    TFolderListing listing;
    listing.Readable = QFileInfo(folder).isDir();
    if (!listing.Readable)
        return listing;
    const QStringList names = list(folder);
    // One read of the subfolders into a set marks every name by lookup, instead of asking the file
    // system about each name.
    const QStringList folderNames = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QSet<QString> folders(folderNames.begin(), folderNames.end());
    listing.Entries.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names)
        listing.Entries.push_back({name, folders.contains(name)});
    // The stable form keeps the lister's order within the folders and within the files.
    std::stable_partition(listing.Entries.begin(), listing.Entries.end(),
                          [](const TDialogEntry& entry) { return entry.IsFolder; });
    return listing;
}

TNameFilterMatch::TNameFilterMatch(const QString& nameFilter) {
    for (const QString& pattern : PatternsOf(nameFilter)) {
        if (pattern == u"*")
            FEveryFile = true;
        else if (IsPlainSuffixPattern(pattern))
            FSuffixes.append(pattern.mid(1));
        else
            FOtherPatterns.append(pattern);
    }
}

bool TNameFilterMatch::Passes(const QString& fileName) const {
    if (FEveryFile)
        return true;
    for (const QString& suffix : FSuffixes)
        if (fileName.endsWith(suffix, FileNameCase()))
            return true;
    // Reached only when no suffix matched, since an expression is built anew for each name and
    // pattern.
    for (const QString& pattern : FOtherPatterns) {
        const QRegularExpression expression(
            QRegularExpression::wildcardToRegularExpression(pattern),
            FileNameCase() == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                  : QRegularExpression::NoPatternOption);
        if (expression.match(fileName).hasMatch())
            return true;
    }
    return false;
}

void TDialogEntries::Show(const TFolderListing& listing, const QString& nameFilter) {
    const TNameFilterMatch filter(nameFilter);
    beginResetModel();
    FRows.clear();
    for (const TDialogEntry& entry : listing.Entries)
        if (entry.IsFolder || filter.Passes(entry.Name))
            FRows.push_back(entry);
    FRows.shrink_to_fit();
    endResetModel();
}

void TDialogEntries::Clear() {
    beginResetModel();
    // Swapping with an empty vector releases the memory, which clear() alone would keep as
    // capacity.
    std::vector<TDialogEntry>().swap(FRows);
    endResetModel();
}

// The pointer goes into FRows, so it holds only until the next Show or Clear; an invalid or
// outdated index gives null.
const TDialogEntry* TDialogEntries::EntryAt(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(FRows.size()))
        return nullptr;
    return &FRows[static_cast<size_t>(index.row())];
}

int TDialogEntries::FolderRow(const QString& name) const {
    // Stops at the first file, as no folder can follow it.
    for (size_t row = 0; row < FRows.size() && FRows[row].IsFolder; ++row)
        if (FRows[row].Name.compare(name, FileNameCase()) == 0)
            return static_cast<int>(row);
    return -1;
}

int TDialogEntries::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invalid root index has rows beneath it.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

QVariant TDialogEntries::data(const QModelIndex& index, int role) const {
    const TDialogEntry* entry = EntryAt(index);
    if (entry == nullptr || role != Qt::DisplayRole)
        return {};
    // A folder reads as one by its trailing separator: the rows have no icons.
    return entry->IsFolder ? entry->Name + QDir::separator() : entry->Name;
}
