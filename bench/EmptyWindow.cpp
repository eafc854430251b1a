// The least a Qt Widgets program can show: one empty window. With --text the window shows one
// line of text instead, which is what starting the font system costs any window with text.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    std::unique_ptr<QWidget> window;
    if (withText) {
        window = std::make_unique<QLabel>(QStringLiteral("Ver: 1.00.0"));
    } else {
        window = std::make_unique<QWidget>();
    }
    window->show();
    return application.exec();
}
