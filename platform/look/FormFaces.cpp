#include "FormFaces.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {

// The smallest size a caption is shrunk to; below it a caption is left cut rather than unreadable.
constexpr int SmallestPixelSize = 8;

QFont FaceOf(const QString& family, QFont::StyleHint kind, int pixelSize) {
    QFont font(family);
    font.setStyleHint(kind);
    font.setPixelSize(pixelSize);
    return font;
}

bool CaptionsFit(const QFont& font, const QList<TCaptionRoom>& captions) {
    const QFontMetrics metrics(font);
    return std::all_of(captions.begin(), captions.end(), [&](const TCaptionRoom& caption) {
        return metrics.horizontalAdvance(caption.Text) <= caption.Width;
    });
}

// QFontDatabase::hasFamily would list every family and run fontconfig's substitution rules on
// each name asked about; the list is read once instead.
QStringList FamiliesPresent(const QStringList& families) {
    static const QStringList system = QFontDatabase::families();
    QStringList present;
    for (const QString& family : families)
        if (system.contains(family, Qt::CaseInsensitive))
            present.append(family);
    return present;
}

// The face the system gives for that kind, by its real name: the system's names may be aliases
// such as "monospace".
QString SystemFamilyOf(QFont::StyleHint kind) {
    return QFontInfo(QFontDatabase::systemFont(kind == QFont::Monospace
                                                   ? QFontDatabase::FixedFont
                                                   : QFontDatabase::GeneralFont))
        .family();
}

// The system's fixed face where it is of fixed pitch, or else the first face the system has that
// is: the system's fixed face is whatever its "monospace" names, which need not be (Noto Sans
// Mono, for one, has glyphs of double width).
QString FixedPitchFamily() {
    const QString system = SystemFamilyOf(QFont::Monospace);
    if (QFontDatabase::isFixedPitch(system))
        return system;
    const QStringList families = QFontDatabase::families();
    const auto fixed = std::find_if(families.begin(), families.end(), [](const QString& family) {
        return QFontDatabase::isFixedPitch(family);
    });
    return fixed != families.end() ? *fixed : system;
}

QString StandInFamilyOf(QFont::StyleHint kind) {
    return kind == QFont::Monospace ? FixedPitchFamily() : SystemFamilyOf(kind);
}

class TRadioGapStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_RadioButtonLabelSpacing)
            return RadioCaptionGap;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

#ifndef Q_OS_WIN

int RoomBeside(const QRadioButton* button) {
    return button->width() -
           button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) -
           RadioCaptionGap;
}

// Liberation Sans, Arial and Nimbus Sans are about as wide as Tahoma; DejaVu Sans is wider, its
// condensed cut about as wide again.
const TFaceWish ControlWish{{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                             QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed"),
                             QStringLiteral("DejaVu Sans")},
                            QFont::SansSerif,
                            11};
// Liberation Mono first: of these fixed-pitch faces it is the quickest to load and to draw.
const TFaceWish VersionLabelWish{{QStringLiteral("Liberation Mono"),
                                  QStringLiteral("DejaVu Sans Mono"),
                                  QStringLiteral("Nimbus Mono PS")},
                                 QFont::Monospace,
                                 13};

#endif

} // namespace

QFont FaceFitting(const TFaceWish& wish, const QList<TCaptionRoom>& captions) {
    const QStringList present = FamiliesPresent(wish.Families);
    if (present.isEmpty())
        return FaceOf(StandInFamilyOf(wish.Kind), wish.Kind, wish.PixelSize);
    for (const QString& family : present) {
        const QFont font = FaceOf(family, wish.Kind, wish.PixelSize);
        if (CaptionsFit(font, captions))
            return font;
    }
    QFont font = FaceOf(present.first(), wish.Kind, wish.PixelSize);
    while (font.pixelSize() > SmallestPixelSize && !CaptionsFit(font, captions))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void NarrowRadioCaptionGap(std::initializer_list<QRadioButton*> buttons) {
    if (buttons.size() == 0)
        return;
    // Made from the application style's name, since a proxy would delete a style it was given.
    auto* style = new TRadioGapStyle(QApplication::style()->name());
    style->setParent((*buttons.begin())->window());
    for (QRadioButton* button : buttons)
        button->setStyle(style);
}

#ifdef Q_OS_WIN

// The first of the families that the system has: the face the window was laid out in, then
// faces of its kind and width that stand in where it is missing (MS Gothic is an optional
// feature of Windows, and Wine has neither face but takes the host's, such as Liberation).
QFont FaceWithStandIns(const QStringList& families, QFont::StyleHint kind, int pixelSize) {
    QFont font = FaceOf(families.first(), kind, pixelSize);
    font.setFamilies(families);
    return font;
}

QFont ControlFace() {
    return FaceWithStandIns(
        {QStringLiteral("Tahoma"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        QFont::SansSerif, 11);
}

void FitRadioCaptions(QWidget*, std::initializer_list<QRadioButton*>) {}

QFont VersionLabelFace() {
    return FaceWithStandIns({QStringLiteral("MS Gothic"), QStringLiteral("Consolas"),
                             QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                             QStringLiteral("DejaVu Sans Mono")},
                            QFont::Monospace, 13);
}

#else

QFont ControlFace() {
    return FaceFitting(ControlWish, {});
}

void FitRadioCaptions(QWidget* form, std::initializer_list<QRadioButton*> buttons) {
    QList<TCaptionRoom> captions;
    for (const QRadioButton* button : buttons)
        captions.append({button->text(), RoomBeside(button)});
    if (!CaptionsFit(form->font(), captions))
        form->setFont(FaceFitting(ControlWish, captions));
}

QFont VersionLabelFace() {
    return FaceFitting(VersionLabelWish, {});
}

#endif
