#include "MessageBox.h"

#include "input/InputGuard.h"
#include "seams/WindowSeams.h"

#include <QApplication>
#include <QMessageBox>

void ShowMessageBox(QWidget* parent, const QString& text, const QString& caption, TBoxIcon icon) {
    const TModalScope modal;
    if (const TMessageBoxAnswerer answerer = InstalledMessageBoxAnswerer()) {
        answerer(TShownBox{text, caption, icon});
        return;
    }
    // Without a parent the box still belongs to the application's window, as a box of the
    // program and not a free-standing window of its own.
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    QMessageBox box(icon == bxStop ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Ok, owner);
    // The texts are shown as they stand: a path with "<" in it must not turn into markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
