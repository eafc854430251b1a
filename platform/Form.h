#pragma once
// The platform's form class: a top-level window of the program. Its controls get the program's
// own accessible interfaces (accessibility/AccessibleControls.h); the task bar names it by the name
// the application gives every form (its title) while its caption stays its own; and it opens where
// it is placed as far as the screen allows, wholly on the screen's available area.
//
// The task bar: on X11 it takes a window's icon name (_NET_WM_ICON_NAME), which carries the
// title. On Windows the button belongs to the window itself and shows its caption; a hidden
// owner window carrying the title, as older Windows programs had, would take the window's
// minimise, restore and Alt+Tab away from it, so Windows keeps Qt's own button.

#include "startup/RequestedShow.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner = nullptr);

    // What the task bar shows for every form of the program, those already made and those to
    // come; the application object gives its title here (TApplication::SetTitle).
    static void SetTaskBarName(const QString& name);

    // Shows the window the first time, as the program's starter asked.
    void ShowAtStartup(TStartupShow mode);

    // Gives the window its icon once its first paint is done, or at once where it starts
    // minimised (it may never be exposed then, yet the task bar shows its icon). Qt for X11
    // decodes every rendering for _NET_WM_ICON the moment an icon is set, which would hold the
    // first paint back (bench/run measures what the icon costs; its figures are in
    // bench/RESULTS.md, not here, where they would go stale); every size still reaches the window
    // system.
    void SetIconOnceShown(const QIcon& icon);

    // Moves the window just enough to lie wholly on the available area of its screen, or to its
    // top left corner where it is larger; a window that fits stays where it is.
    void KeepOnScreen();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GiveIcon();

    bool FPlaced = false;
    std::optional<QIcon> FIconOnceShown;
};

// The window's place that moves it least from where it is and lies wholly on the area, or at
// the area's top left corner where it is larger than the area.
QPoint PlaceWithin(const QRect& window, const QRect& area);
