#pragma once
// Every box the program shows goes through here. The real program shows a modal QMessageBox with
// one OK button; a test installs an answerer (WindowSeams.h) that sees each box instead, without
// a modal loop.
// Either way the box counts as up (input/InputGuard.h) until it is dismissed.

#include <QString>

class QWidget;

enum TBoxIcon { bxNoIcon, bxStop };

struct TShownBox {
    QString Text;
    QString Caption;
    TBoxIcon Icon = bxNoIcon;
};

// Shows a modal box with one OK button and blocks until it is dismissed.
void ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                    TBoxIcon icon = bxNoIcon);
