// The window's icon and faces: every rendering offered and each decoded only when asked for,
// every size reaching a real X server; one face per font, present on this system, in which the
// captions fit.

#include "Form.h"
#include "look/FormFaces.h"
#include "look/RenderingsIcon.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

const QList<QSize> BuiltSizes{{16, 16}, {24, 24},   {32, 32},  {48, 48},
                              {64, 64}, {128, 128}, {256, 256}};

std::unique_ptr<TRenderingsIconEngine> Renderings() {
    return std::make_unique<TRenderingsIconEngine>(QStringLiteral(":/icons"));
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

// The faces the fitting is shown with: Liberation Sans as wide as the layout's face, DejaVu Sans
// wider. Fonts of a Linux desktop; a Windows machine seldom has them.
bool HaveBothFaces() {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("Liberation Sans")) &&
           families.contains(QStringLiteral("DejaVu Sans"));
}

int AdvanceOf(const QString& family, int pixelSize, const QString& text) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).horizontalAdvance(text);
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
        TForm window;
        window.SetIconOnceShown(IconFromRenderings(QStringLiteral(":/icons")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(SizesInNetWmIcon(window.winId()), BuiltSizes);
    }

    // A family missing here is passed over, and so is one in which a caption does not fit.
    void FaceIsTheFirstPresentInWhichTheCaptionsFit_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("missing first")
            << QStringList{"No Such Face", "Liberation Sans"} << "Liberation Sans";
        QTest::newRow("too wide first")
            << QStringList{"DejaVu Sans", "Liberation Sans"} << "Liberation Sans";
        QTest::newRow("fitting first")
            << QStringList{"Liberation Sans", "DejaVu Sans"} << "Liberation Sans";
    }
    void FaceIsTheFirstPresentInWhichTheCaptionsFit() {
        QFETCH(QStringList, families);
        QFETCH(QString, chosen);
        if (!HaveBothFaces())
            QSKIP("needs Liberation Sans and DejaVu Sans");
        const QString caption = QStringLiteral("Release");
        const int room = AdvanceOf(QStringLiteral("Liberation Sans"), 11, caption);
        QVERIFY2(AdvanceOf(QStringLiteral("DejaVu Sans"), 11, caption) > room,
                 "DejaVu Sans and Liberation Sans are both needed here");
        const QFont face = FaceFitting({families, QFont::SansSerif, 11}, {{caption, room}});
        QCOMPARE(face.families(), QStringList{chosen});
        QCOMPARE(face.pixelSize(), 11);
        QCOMPARE(face.styleHint(), QFont::SansSerif);
    }

    // Where only a wider face is present, as with DejaVu alone, it is made smaller to fit.
    void OnlyAWideFaceIsMadeSmallerUntilTheCaptionsFit() {
        if (!HaveBothFaces())
            QSKIP("needs Liberation Sans and DejaVu Sans");
        const QString caption = QStringLiteral("Release");
        const int room = AdvanceOf(QStringLiteral("Liberation Sans"), 11, caption);
        const QFont face = FaceFitting(
            {{QStringLiteral("No Such Face"), QStringLiteral("DejaVu Sans")}, QFont::SansSerif, 11},
            {{QStringLiteral("Beta"), room}, {caption, room}});
        QCOMPARE(face.families(), QStringList{QStringLiteral("DejaVu Sans")});
        QVERIFY(face.pixelSize() < 11);
        QVERIFY(QFontMetrics(face).horizontalAdvance(caption) <= room);
    }

    // A form whose face is too wide for a radio caption takes one in which it fits; one whose
    // face fits keeps it.
    void RadioCaptionsTooWideForTheFormsFaceGetAFittingOne_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("kept");
        QTest::newRow("too wide") << "DejaVu Sans" << false;
        QTest::newRow("fitting") << "Liberation Sans" << true;
    }
    void RadioCaptionsTooWideForTheFormsFaceGetAFittingOne() {
        QFETCH(QString, family);
        QFETCH(bool, kept);
#ifdef Q_OS_WIN
        QSKIP("Windows keeps the faces the window was laid out in");
#endif
        if (!HaveBothFaces())
            QSKIP("needs Liberation Sans and DejaVu Sans");
        QWidget form;
        QFont face(family);
        face.setPixelSize(11);
        form.setFont(face);
        auto* button = new QRadioButton(QStringLiteral("Release"), &form);
        button->setGeometry(8, 56, 57, 17);
        FitRadioCaptions(&form, {button});
        QCOMPARE(form.font().family() == family, kept);
        // The gap is set afterwards, as the form does.
        NarrowRadioCaptionGap({button});
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) <= room.width());
    }

    // Whatever faces this system has: where one of them is of fixed pitch, the stand-in is.
    void WithoutAnyWishedFaceTheSystemsOwnOfTheKindStandsIn() {
        const QFont face =
            FaceFitting({{QStringLiteral("No Such Face")}, QFont::Monospace, 13}, {});
        QCOMPARE(face.families().size(), 1);
        QVERIFY(QFontDatabase::hasFamily(face.family()));
        QCOMPARE(face.pixelSize(), 13);
        const QStringList families = QFontDatabase::families();
        if (std::none_of(families.begin(), families.end(), [](const QString& family) {
                return QFontDatabase::isFixedPitch(family);
            })) {
            QCOMPARE(face.family(),
                     QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
            return;
        }
        QVERIFY2(QFontDatabase::isFixedPitch(face.family()), qPrintable(face.family()));
        QVERIFY2(QFontInfo(face).fixedPitch(), qPrintable(face.family()));
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    TWindowLookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowLookTest.moc"
