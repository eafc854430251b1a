// The least a Qt Widgets program can show: one empty window. The options add one cost at a time,
// so that the window's own figures can be told apart from what any window pays:
//   --text               one line of text instead: what starting the font system costs;
//   --icon-by-name       the window icon from the PNG renderings, each added by its file name
//                        (QIcon::addFile), so that Qt works out each file's format;
//   --icon-as-png        the same files, each read as PNG without probing for other formats;
//   --icon-on-demand     the same files offered by size and decoded only when a size is asked
//                        for, as talmoor-version-config sets its icon;
//   --no-bus-launch      where there is no session bus, sets its address to one that launches
//                        none, as talmoor-version-config does: without it Qt's accessibility
//                        layer runs dbus-launch at each start, which talmoor-version-config
//                        does not pay.
#include "look/RenderingsIcon.h"
#include "startup/SessionBus.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

QFileInfoList IconFiles() {
    return QDir(QStringLiteral(TALMOOR_ICON_FOLDER))
        .entryInfoList({QStringLiteral("*.png")}, QDir::Files);
}

QIcon IconByName() {
    QIcon icon;
    for (const QFileInfo& file : IconFiles()) {
        icon.addFile(file.filePath());
    }
    return icon;
}

QIcon IconAsPng() {
    QIcon icon;
    for (const QFileInfo& file : IconFiles()) {
        QImageReader reader(file.filePath(), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

bool HasOption(int argc, char* argv[], const char* option) {
    return std::any_of(argv + 1, argv + argc, [option](const char* argument) {
        return std::strcmp(argument, option) == 0;
    });
}

} // namespace

int main(int argc, char* argv[]) {
    if (HasOption(argc, argv, "--no-bus-launch"))
        WithoutLaunchedSessionBus();
    QApplication application(argc, argv);
    const QStringList options = QApplication::arguments().mid(1);
    std::unique_ptr<QWidget> window;
    if (options.contains(QStringLiteral("--text"))) {
        window = std::make_unique<QLabel>(QStringLiteral("Ver: 1.00.0"));
    } else {
        window = std::make_unique<QWidget>();
    }
    if (options.contains(QStringLiteral("--icon-by-name"))) {
        window->setWindowIcon(IconByName());
    } else if (options.contains(QStringLiteral("--icon-as-png"))) {
        window->setWindowIcon(IconAsPng());
    } else if (options.contains(QStringLiteral("--icon-on-demand"))) {
        window->setWindowIcon(IconFromRenderings(QStringLiteral(TALMOOR_ICON_FOLDER)));
    }
    window->show();
    return application.exec();
}
