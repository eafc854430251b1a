// The platform's form class: where it opens on the screen, when it gets its icon and the title
// the task bar takes from it. (The start-up show modes are tested on the program's window.)

#include "Form.h"
#include "Application.h"
#include "WindowTestMain.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Whether a widget had an icon of its own when it was first painted.
class TIconAtFirstPaint : public QObject {
public:
    explicit TIconAtFirstPaint(QWidget* widget) : FWidget(widget) {
        widget->installEventFilter(this);
    }
    std::optional<bool> HadIcon;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !HadIcon)
            HadIcon = !FWidget->windowIcon().isNull();
        return false;
    }

private:
    QWidget* FWidget;
};

QIcon SomeIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

} // namespace

class TFormTest : public QObject {
    Q_OBJECT

private slots:
    void PlaceMovesTheWindowLeastIntoTheArea_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("one pixel too far") << QRect(176, 107, 225, 108) << QPoint(175, 107);
        QTest::newRow("inside") << QRect(10, 20, 100, 100) << QPoint(10, 20);
        QTest::newRow("past the right edge") << QRect(350, 20, 100, 100) << QPoint(300, 20);
        QTest::newRow("past the bottom") << QRect(10, 250, 100, 100) << QPoint(10, 200);
        QTest::newRow("above and left") << QRect(-30, -5, 100, 100) << QPoint(0, 0);
        QTest::newRow("wider than the area") << QRect(50, 20, 450, 100) << QPoint(0, 20);
        QTest::newRow("exactly as large") << QRect(3, 4, 400, 300) << QPoint(0, 0);
    }
    void PlaceMovesTheWindowLeastIntoTheArea() {
        QFETCH(QRect, window);
        QFETCH(QPoint, place);
        QCOMPARE(PlaceWithin(window, QRect(0, 0, 400, 300)), place);
        // The same inside an area that does not start at the screen's corner (a panel on top).
        QCOMPARE(PlaceWithin(window.translated(10, 30), QRect(10, 30, 400, 300)),
                 place + QPoint(10, 30));
    }

    // The described place where the window fits; just enough moved to lie wholly on the
    // screen's available area where it does not.
    void ShownWindowLiesWhollyOnTheScreen_data() {
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("fits") << QPoint(192, 107);
        QTest::newRow("past the right edge") << QPoint(-1, 107);
        QTest::newRow("past the bottom right corner") << QPoint(-1, -1);
    }
    void ShownWindowLiesWhollyOnTheScreen() {
        QFETCH(QPoint, placed);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        TForm form;
        form.setFixedSize(225, 108);
        const QPoint at(placed.x() < 0 ? available.right() - 100 : placed.x(),
                        placed.y() < 0 ? available.bottom() - 50 : placed.y());
        form.move(at);
        form.ShowAtStartup(ssNormal);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        QVERIFY2(available.contains(form.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(form.x()).arg(form.y())));
        if (placed.x() >= 0)
            QCOMPARE(form.pos(), at);
        else
            QCOMPARE(form.frameGeometry().right(), available.right());
    }

    // The icon is given after the first paint, so that decoding its renderings does not hold
    // that paint back; a window that starts minimised has it before it shows.
    void IconFollowsTheFirstPaint_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("normal") << int(ssNormal);
        QTest::newRow("maximised") << int(ssMaximized);
    }
    void IconFollowsTheFirstPaint() {
        QFETCH(int, mode);
        TForm form;
        form.setFixedSize(225, 108);
        const TIconAtFirstPaint atFirstPaint(&form);
        const QIcon icon = SomeIcon();
        form.SetIconOnceShown(icon);
        QVERIFY(form.windowIcon().isNull());
        form.ShowAtStartup(static_cast<TStartupShow>(mode));
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.windowIcon().cacheKey(), icon.cacheKey());
        QCOMPARE(atFirstPaint.HadIcon, std::optional<bool>(false));
    }
    void MinimisedWindowHasItsIconBeforeItShows() {
        TForm form;
        const QIcon icon = SomeIcon();
        form.SetIconOnceShown(icon);
        form.ShowAtStartup(ssMinimizedNoActivate);
        QCOMPARE(form.windowIcon().cacheKey(), icon.cacheKey());
    }

    // The task bar takes the window's icon name; the caption stays the window's own.
    void TaskBarTakesTheApplicationsTitle() {
        TForm form;
        form.setWindowTitle(QStringLiteral("Talmoor Version Config"));
        QCOMPARE(form.windowIconText(), ProgramTitle);
        QCOMPARE(form.windowTitle(), QStringLiteral("Talmoor Version Config"));
        auto* application = static_cast<TApplication*>(QCoreApplication::instance());
        application->SetTitle(QStringLiteral("Another title"));
        QCOMPARE(form.windowIconText(), QStringLiteral("Another title"));
        application->SetTitle(ProgramTitle);
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TFormTest>(argc, argv);
}

#include "FormTest.moc"
