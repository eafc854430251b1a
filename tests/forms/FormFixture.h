#pragma once
// What the window tests share: a fresh window in a temporary working folder, the boxes it shows
// (answered through the seam), the state of its controls in one line, stamped files, and the
// base of every window test object, which makes the fixture anew for each test.

#include "Main.h"
#include "ScopedAnswerer.h"
#include "VersionStamp.h"
#include "controls/FileNamePath.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

// The boxes shown so far as "Caption: Text", and what the controls were while each was up.
struct TBoxLog {
    QStringList Boxes;
    QStringList StatesWhileShown;
};

class TFormFixture {
public:
    // Makes a temporary folder the working folder, answers every box and builds the window;
    // afterwards puts back the real box and dialog.
    TFormFixture();
    ~TFormFixture();
    TFormFixture(const TFormFixture&) = delete;
    TFormFixture& operator=(const TFormFixture&) = delete;

    TFrmMain& Form() { return *FForm; }
    TBoxLog& Log() { return FLog; }
    std::filesystem::path Folder() const;
    QString PathIn(const QString& name) const;

    // Shows the window and waits until it has the keyboard.
    bool ShowActive();
    // Puts a path into the field as a drop or a dialog choice does: one change.
    void NameFile(const QString& path);
    // Makes a client in the folder holding that stamp and names it in the field.
    void ReadClient(const QString& name, TVersionStamp stamp);
    void ClickSave();

private:
    QTemporaryDir FDir;
    QString FOldFolder;
    TBoxLog FLog;
    // Until the fixture goes: every box answered and logged, the dialog the real one until a
    // test answers it.
    TBoxAnswerer FBoxes;
    TDialogAnswerer FDialog;
    std::unique_ptr<TFrmMain> FForm;
};

// The boxes most tests meet, as the log has them, and the controls of a window that has read
// nothing yet.
inline const QString ReadMatches = QStringLiteral("File OK: File version looks okay.");
inline const QString WriteDone = QStringLiteral("Complete: File Version update success.");
inline const QString StartState =
    QStringLiteral("beta 00 release 01 panels 00 release 0,0,0 beta 0,0 | Ver: 1.00.0");

// A window test object: each test gets a fresh fixture, its window shown with the keyboard. A
// test object that needs more after each test, or the window not yet shown, declares a slot of
// the same name that calls these.
class TFormTest : public QObject {
    Q_OBJECT

protected:
    TFormFixture& Fixture() { return *FFixture; }
    TFrmMain& Form() { return FFixture->Form(); }
    QStringList& Boxes() { return FFixture->Log().Boxes; }
    std::filesystem::path FileNamed(const QString& name) const;

    // The window made, not yet shown; and put away again.
    void MakeWindow();
    void DropWindow();

protected slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<TFormFixture> FFixture;
};

// Radio buttons, panels, selector indexes and the label in one comparable line.
QString FormState(const TFrmMain& form);
// The name of the control that has the keyboard; the field's inner line edit counts as the field.
QString FocusedControl();

// Does the action on the control through its accessible interface, as a screen reader's bridge
// does; fails the test where the control does not offer it.
void DoAction(QWidget* control, const QString& action);

// How Qt Test prints a stamp that differs from the one expected.
char* toString(const TVersionStamp& stamp);
