#pragma once
// How the file-name field turns its filter and its text into what the file-open dialog is given.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

// Converts "Name|*.ext|Other name|*.a;*.b" into Qt name filters, one per pair:
// "Name (*.ext)", "Other name (*.a *.b)". "*.*" stands for every file, also one without a dot
// in its name, and becomes "*". A name without patterns is left out.
QStringList QtNameFilters(const QString& filter);

// The name a Qt name filter shows: the part before its pattern list, as the dialog shows it.
QString NameFilterCaption(const QString& nameFilter);

// The file the field's text names, exactly as it stands: no trimming, no quotes taken away. On
// Windows in the system's own UTF-16 (a narrow string would be read in the ANSI code page),
// elsewhere in the bytes Qt encodes file names in.
std::filesystem::path FileSystemPathOf(const QString& text);

// What the dialog's start may be told from: the file system, or, where that does not answer in
// time, the text alone.
enum class TPathKnowledge { pkFileSystem, pkTextAlone };

// The field's path as it is read back for the dialog: a path in double quotes loses them, and a
// path without quotes that names nothing existing ends at its first space. From the text alone
// such a path is kept whole: whether it names something is not known.
QString ReadBackPath(const QString& text, TPathKnowledge knowledge = TPathKnowledge::pkFileSystem);

// Where the dialog starts for a path read back from the field.
struct TDialogStart {
    QString Folder;   // absolute; empty: the dialog keeps the folder it had
    QString FileName; // for the dialog's file-name box; empty for a folder
};

// What the field's text hands the dialog, or nothing when it hands nothing (empty, or holding a
// character no file name may hold) and the dialog keeps its folder and file name. From the text
// alone no folder is known to exist, and the path goes into the file-name box as it is.
std::optional<TDialogStart> DialogStartFor(const QString& text,
                                           TPathKnowledge knowledge = TPathKnowledge::pkFileSystem);
