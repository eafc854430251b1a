#pragma once
// The faces the window is laid out for: Tahoma 11 px for its controls and MS Gothic 13 px for its
// version label, as on Windows. Elsewhere each is one face that this system has, so that Qt looks
// up one family rather than sorting every face on the system for each one that is missing; for
// the controls it is a face in which every caption is measured to fit its room.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QRadioButton;
class QWidget;

// The gap between a radio button's indicator and its caption, as on Windows; Qt's own is wider.
inline constexpr int RadioCaptionGap = 3;

struct TFaceWish {
    // In order of preference.
    QStringList Families;
    QFont::StyleHint Kind;
    int PixelSize;
};

struct TCaptionRoom {
    QString Text;
    int Width;
};

// The first of the wished families that this system has in which every caption fits its room;
// where none fits, the first present made smaller until all do; where none is present, the
// system's own face of that kind, and for fixed pitch one that the system says is of fixed pitch
// wherever the system has one.
QFont FaceFitting(const TFaceWish& wish, const QList<TCaptionRoom>& captions);

// The controls' face: set it on the form before the controls are made, so that none of them is
// laid out in another face first.
QFont ControlFace();
// Gives the buttons the gap of RadioCaptionGap beside their indicators, through a style that
// changes that one measure of the application's style and that the buttons' window owns. A style
// sheet would do it too, at the price of Qt's style-sheet machinery for every paint and layout.
void NarrowRadioCaptionGap(std::initializer_list<QRadioButton*> buttons);
// Where a radio button's caption does not fit beside its indicator and a gap of RadioCaptionGap
// in the form's face, gives the form a face in which every caption fits.
void FitRadioCaptions(QWidget* form, std::initializer_list<QRadioButton*> buttons);
// The version label's face, of fixed pitch.
QFont VersionLabelFace();
