#include "FileNamePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Characters that keep a path from being handed to the dialog. On Windows "/" is among them;
// elsewhere it is the folder separator and every path holds it.
#ifdef Q_OS_WIN
constexpr QStringView ForbiddenCharacters = u"/<>\"?*|";
#else
constexpr QStringView ForbiddenCharacters = u"<>\"?*|";
#endif

bool IsSeparator(QChar character) {
    return character == u'/' || character == QDir::separator();
}

bool HoldsForbiddenCharacter(const QString& path) {
    for (const QChar character : ForbiddenCharacters)
        if (path.contains(character))
            return true;
    return false;
}

// The path up to and including its last separator; empty for a bare file name.
QString FolderPart(const QString& path) {
    for (qsizetype index = path.size() - 1; index >= 0; --index)
        if (IsSeparator(path[index]))
            return path.left(index + 1);
    return QString();
}

QString NativeAbsolute(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
        QStringList patterns = parts[index + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        patterns.removeAll(QString());
        if (!patterns.isEmpty())
            result << parts[index] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return result;
}

QString NameFilterCaption(const QString& nameFilter) {
    const qsizetype open = nameFilter.lastIndexOf(u" (");
    if (open < 0 || !nameFilter.endsWith(u')'))
        return nameFilter;
    return nameFilter.left(open);
}

QString ReadBackPath(const QString& text, TPathKnowledge knowledge) {
    if (text.startsWith(u'"')) {
        const qsizetype close = text.indexOf(u'"', 1);
        return close < 0 ? text.mid(1) : text.mid(1, close - 1);
    }
    if (knowledge == TPathKnowledge::pkTextAlone || QFileInfo::exists(text))
        return text;
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.left(space);
}

std::optional<TDialogStart> DialogStartFor(const QString& text, TPathKnowledge knowledge) {
    const QString path = ReadBackPath(text, knowledge);
    if (path.isEmpty() || HoldsForbiddenCharacter(path))
        return std::nullopt;
    TDialogStart start;
    const QString folder = FolderPart(path);
    const bool asked = knowledge == TPathKnowledge::pkFileSystem;
    const bool folderExists = asked && !folder.isEmpty() && QFileInfo(folder).isDir();
    if (folderExists)
        start.Folder = NativeAbsolute(folder);
    if (IsSeparator(path.back()) || (asked && QFileInfo(path).isDir()))
        return start;
    // A relative path is made absolute where its folder is known, so that the dialog does not
    // read it relative to the folder it starts in.
    start.FileName = folderExists ? NativeAbsolute(path) : path;
    return start;
}

std::filesystem::path FileSystemPathOf(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}
