// The window's icon: every rendering offered and each decoded only when asked for, every size
// reaching a real X server.

#include "RenderingsIcon.h"

#include <QApplication>
#include <QIcon>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

const QList<QSize> BuiltSizes{{16, 16}, {24, 24},   {32, 32},  {48, 48},
                              {64, 64}, {128, 128}, {256, 256}};

std::unique_ptr<TRenderingsIconEngine> Renderings() {
    return std::make_unique<TRenderingsIconEngine>(QStringLiteral(TALMOOR_ICON_FOLDER));
}

// The sizes in a window's _NET_WM_ICON, as xprop lists them; its default length would cut the
// property short after the first few.
QList<QSize> SizesInNetWmIcon(WId window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-len"), QStringLiteral("100000000"), QStringLiteral("-id"),
                 QString::number(window), QStringLiteral("_NET_WM_ICON")});
    if (!xprop.waitForFinished(20000) || xprop.exitCode() != 0)
        return {};
    QList<QSize> sizes;
    const QRegularExpression header(QStringLiteral(R"(Icon \((\d+) x (\d+)\))"));
    for (const QRegularExpressionMatch& match :
         header.globalMatch(QString::fromLocal8Bit(xprop.readAllStandardOutput())))
        sizes.append({match.captured(1).toInt(), match.captured(2).toInt()});
    std::sort(sizes.begin(), sizes.end(),
              [](QSize one, QSize other) { return one.width() < other.width(); });
    return sizes;
}

} // namespace

class TWindowLookTest : public QObject {
    Q_OBJECT

private slots:
    void EverySizeIsOfferedAndNoneDecodedAtFirst() {
        const auto engine = Renderings();
        QCOMPARE(engine->availableSizes(QIcon::Normal, QIcon::Off), BuiltSizes);
        QVERIFY(engine->DecodedSizes().isEmpty());
        QVERIFY(!QIcon(Renderings().release()).isNull());
    }

    // Asked for one size, the icon decodes the one rendering that serves it, and no other.
    void EachSizeIsDecodedWhenAskedFor_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("decoded");
        for (const QSize size : BuiltSizes)
            QTest::addRow("%d", size.width()) << size << size << size;
        QTest::newRow("between, from the next larger")
            << QSize(20, 20) << QSize(20, 20) << QSize(24, 24);
        QTest::newRow("above the largest, not blown up")
            << QSize(512, 512) << QSize(256, 256) << QSize(256, 256);
    }
    void EachSizeIsDecodedWhenAskedFor() {
        QFETCH(QSize, asked);
        QFETCH(QSize, given);
        QFETCH(QSize, decoded);
        const auto engine = Renderings();
        QCOMPARE(engine->actualSize(asked, QIcon::Normal, QIcon::Off), given);
        const QPixmap pixmap = engine->pixmap(asked, QIcon::Normal, QIcon::Off);
        QCOMPARE(pixmap.size(), given);
        QVERIFY(pixmap.toImage().pixelColor(given.width() / 2, given.height() / 2).alpha() > 0);
        QCOMPARE(engine->DecodedSizes(), QList<QSize>{decoded});
    }

    // On a real X server the window manager gets every size the program is built with.
    void EverySizeReachesTheWindowSystem() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (the xcb platform)");
        QWidget window;
        window.setWindowIcon(IconFromRenderings(QStringLiteral(TALMOOR_ICON_FOLDER)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(SizesInNetWmIcon(window.winId()), BuiltSizes);
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    TWindowLookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowLookTest.moc"
