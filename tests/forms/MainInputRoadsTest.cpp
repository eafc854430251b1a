// The window through every road input takes: mouse, keys, the program itself and assistive
// technology (through Qt's own accessibility interface, as a screen reader's bridge uses it).
// While a real box is up nothing of the window takes input; after each road the panels, the
// label and what Save writes agree.

#include "FileNameEdit.h"
#include "FormFixture.h"
#include "Main.h"
#include "TestFiles.h"
#include "WindowTestMain.h"

#include "FileDialog.h"
#include "MessageBox.h"
#include "OfferedEntries.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::function<void(TFrmMain&)>)

namespace fs = std::filesystem;

namespace {

using TRoad = std::function<void(TFrmMain&)>;

// The window after the beta client and then the release client have been read.
const QString ReleaseRead =
    QStringLiteral("beta 10 release 11 panels 01 release 11,34,5 beta 9,99 | Ver: 12.34.5");
const QString BetaShown =
    QStringLiteral("beta 11 release 10 panels 10 release 11,34,5 beta 9,99 | Ver: 9.99b");

QAccessibleInterface* Accessible(QWidget* control) {
    return QAccessible::queryAccessibleInterface(control);
}

// Answers every real box as it comes up, from inside its own loop, as a user would: the first
// one is handed to whileUp before it is answered; each one's caption and text are recorded.
class TRealBoxes {
public:
    explicit TRealBoxes(std::function<void()> whileUp) : FWhileUp(std::move(whileUp)) {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start();
    }

    QStringList Seen;

private:
    void Tick() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (FWhileUp) {
            // Run from a timer of its own: a road that brings up a box of its own runs that
            // box's loop, in which this timer must go on answering.
            QTimer::singleShot(0, [road = std::exchange(FWhileUp, {})] { road(); });
            return;
        }
        Seen << box->windowTitle() + QStringLiteral(": ") + box->text();
        box->buttons().value(0)->click();
    }

    const TBoxAnswerer FRealBox;
    std::function<void()> FWhileUp;
    QTimer FTimer;
};

} // namespace

class TMainInputRoadsTest : public TFormTest {
    Q_OBJECT

private:
    // A beta client read first, then a release one: both kinds have their selections.
    void ReadBothKinds() {
        Fixture().ReadClient("beta.exe", {999, -1998});
        Fixture().ReadClient("release.exe", {12345, -24690});
        QCOMPARE(FormState(Form()), ReleaseRead);
    }

    // In a folder of siblings whose names share a prefix, types the text key by key into the
    // emptied field, each key's box answered, and gives the suggestion list once the folder has
    // been listed and the last key handled.
    QAbstractItemView* TypeWhereSiblingsShareAPrefix(const QString& typed) {
        for (const char* name : {"game.exe", "game.exe.bak", "game.exe.old"})
            MakeStampedFile(FileNamed(QString::fromLatin1(name)), {12345, -24690});
        MakeStampedFile(FileNamed("odd.exe"), {1000, -1999});
        MakePatternFile(FileNamed("short.exe"), 16);
        QLineEdit* line = Form().EdtFileName->LineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, typed);
        QAbstractItemView* list = Form().EdtFileName->Completer()->popup();
        const auto* entries = Form().EdtFileName->Completer()->model();
        if (!QTest::qWaitFor([entries] { return entries->rowCount() > 0; }))
            qWarning("the folder was not listed");
        QCoreApplication::processEvents();
        return list;
    }

private slots:

    // While the box of a new file's read is up, before its stamp is loaded, each road is refused:
    // no write, no second read, no control changes, and the read ends as it would have.
    void NothingGetsInWhileTheBoxIsUp_data() {
        QTest::addColumn<TRoad>("road");
        QTest::newRow("Save's Press") << TRoad([](TFrmMain& form) {
            DoAction(form.BtnSave, QAccessibleActionInterface::pressAction());
        });
        QTest::newRow("Beta's Toggle") << TRoad([](TFrmMain& form) {
            DoAction(form.RadBeta, QAccessibleActionInterface::toggleAction());
        });
        QTest::newRow("the field's text set") << TRoad([](TFrmMain& form) {
            Accessible(form.EdtFileName->LineEdit())
                ->setText(QAccessible::Value, QStringLiteral("beta.exe"));
        });
        QTest::newRow("the field's text edited") << TRoad([](TFrmMain& form) {
            QAccessibleInterface* field = Accessible(form.EdtFileName->LineEdit());
            field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(),
                                                        QStringLiteral("beta.exe"));
        });
        QTest::newRow("a selector's list opened") << TRoad([](TFrmMain& form) {
            DoAction(form.RelVerVendor, QAccessibleActionInterface::showMenuAction());
        });
        QTest::newRow("the browse button's Press") << TRoad([](TFrmMain& form) {
            DoAction(form.EdtFileName->Button(), QAccessibleActionInterface::pressAction());
        });
    }
    void NothingGetsInWhileTheBoxIsUp() {
        QFETCH(TRoad, road);
        ReadBothKinds();
        MakeStampedFile(FileNamed("next.exe"), {999, -1998});
        const std::vector<unsigned char> next = ReadAllBytes(FileNamed("next.exe"));
        const std::vector<unsigned char> beta = ReadAllBytes(FileNamed("beta.exe"));
        int dialogs = 0;
        const TDialogAnswerer counting([&dialogs](const TOpenFileRequest&) {
            ++dialogs;
            return TOpenFileAnswer{};
        });
        QString stateAfterRoad;
        bool listShown = true;
        TRealBoxes boxes([&] {
            road(Form());
            stateAfterRoad = FormState(Form());
            listShown = Form().RelVerVendor->view()->isVisible();
        });
        Fixture().NameFile(Fixture().PathIn("next.exe"));
        QCOMPARE(boxes.Seen, QStringList({ReadMatches}));
        QCOMPARE(stateAfterRoad, ReleaseRead);
        QVERIFY(!listShown);
        QCOMPARE(dialogs, 0);
        QCOMPARE(Form().EdtFileName->Text(), Fixture().PathIn("next.exe"));
        QCOMPARE(FormState(Form()), BetaShown);
        QVERIFY(ReadAllBytes(FileNamed("next.exe")) == next);
        QVERIFY(ReadAllBytes(FileNamed("beta.exe")) == beta);
    }

    // Beta becomes checked by each road; the panel, the label and Save follow it as after a click.
    void EveryRoadToBetaEndsAsAClick_data() {
        QTest::addColumn<TRoad>("road");
        QTest::newRow("mouse click")
            << TRoad([](TFrmMain& form) { QTest::mouseClick(form.RadBeta, Qt::LeftButton); });
        QTest::newRow("arrow key") << TRoad([](TFrmMain& form) {
            form.RadRelease->setFocus();
            QTest::keyClick(form.RadRelease, Qt::Key_Up);
        });
        QTest::newRow("accessibility Toggle") << TRoad([](TFrmMain& form) {
            DoAction(form.RadBeta, QAccessibleActionInterface::toggleAction());
        });
        QTest::newRow("the program")
            << TRoad([](TFrmMain& form) { form.RadBeta->setChecked(true); });
    }
    void EveryRoadToBetaEndsAsAClick() {
        QFETCH(TRoad, road);
        ReadBothKinds();
        road(Form());
        QCOMPARE(FormState(Form()), BetaShown);
        Fixture().ClickSave();
        QCOMPARE(Fixture().Log().Boxes.last(), WriteDone);
        QCOMPARE(StampBytesIn(FileNamed("release.exe")), (TVersionStamp{999, -1998}));
        // And back to Release by the same road's opposite, a click.
        QTest::mouseClick(Form().RadRelease, Qt::LeftButton);
        QCOMPARE(FormState(Form()), ReleaseRead);
    }

    // Save's Press through assistive technology writes, as a click does, once no box is up.
    void SavePressWritesWhenNoBoxIsUp() {
        ReadBothKinds();
        DoAction(Form().BtnSave, QAccessibleActionInterface::pressAction());
        QCOMPARE(Fixture().Log().Boxes.last(), WriteDone);
        QCOMPARE(StampBytesIn(FileNamed("release.exe")), (TVersionStamp{12345, -24690}));
    }

    // Enter presses the focused button, as Space does.
    void EnterPressesTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void EnterPressesTheFocusedButton() {
        QFETCH(int, key);
        MakeStampedFile(Fixture().Folder() / "game.exe", {1234, -2468});
        Form().BtnSave->setFocus();
        QTest::keyClick(Form().BtnSave, Qt::Key(key));
        QCOMPARE(Fixture().Log().Boxes, QStringList({WriteDone}));
        QCOMPARE(StampBytesIn(Fixture().Folder() / "game.exe"), (TVersionStamp{1000, -2000}));

        int dialogs = 0;
        const TDialogAnswerer counting([&dialogs](const TOpenFileRequest&) {
            ++dialogs;
            return TOpenFileAnswer{};
        });
        QToolButton* browse = Form().EdtFileName->Button();
        browse->setFocus();
        QTest::keyClick(browse, Qt::Key(key));
        QCOMPARE(dialogs, 1);
    }

    // Each selector is read by its own name, with the item it shows as its value and text.
    void SelectorsHaveDistinctNamesAndTheirItemAsValue_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("RelVerVendor") << "RelVerVendor"
                                      << "Release vendor"
                                      << "12";
        QTest::newRow("RelVerMajor") << "RelVerMajor"
                                     << "Release major"
                                     << "34";
        QTest::newRow("RelVerMinor") << "RelVerMinor"
                                     << "Release minor"
                                     << "5";
        QTest::newRow("BetaVerMajor") << "BetaVerMajor"
                                      << "Beta major"
                                      << "9";
        QTest::newRow("BetaVerMinor") << "BetaVerMinor"
                                      << "Beta minor"
                                      << "99b";
    }
    void SelectorsHaveDistinctNamesAndTheirItemAsValue() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, value);
        ReadBothKinds();
        auto* box = Form().findChild<QComboBox*>(control);
        QAccessibleInterface* read = Accessible(box);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::ComboBox);
        QCOMPARE(read->text(QAccessible::Name), name);
        QCOMPARE(read->text(QAccessible::Value), value);
        QCOMPARE(read->text(QAccessible::Description), box->toolTip());
        QVERIFY(read->textInterface());
        QCOMPARE(read->textInterface()->text(0, read->textInterface()->characterCount()), value);
        // No other selector has that name.
        for (QComboBox* other : Form().findChildren<QComboBox*>())
            if (other != box)
                QVERIFY(Accessible(other)->text(QAccessible::Name) != name);
        // Its list is its child, and opens and closes on request.
        QCOMPARE(read->childCount(), 1);
        QCOMPARE(read->child(0)->object(), box->view());
        box->parentWidget()->show();
        DoAction(box, QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(read->state().expanded);
        DoAction(box, QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(!read->state().expanded);
    }

    // The suggestion list serves the typing: once a read has found a stamp (the okay box or the
    // mismatch) it stays closed; after a path that names no file, or no stamp, it comes back,
    // but not with the text as its one entry.
    void TheSuggestionsAfterABox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered"); // none: no list
        QTest::newRow("the okay box") << "game.exe" << QStringList();
        QTest::newRow("the mismatch") << "odd.exe" << QStringList();
        QTest::newRow("a path that names no file")
            << "game.ex" << QStringList{"game.exe", "game.exe.bak", "game.exe.old"};
        // Not "game.exe.": Windows drops a trailing dot, and that names game.exe itself.
        QTest::newRow("siblings that share the prefix")
            << "game.exe.b" << QStringList{"game.exe.bak"};
        QTest::newRow("its one entry is the text") << "short.exe" << QStringList();
    }
    void TheSuggestionsAfterABox() {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QAbstractItemView* list = TypeWhereSiblingsShareAPrefix(typed);
        QCOMPARE(list->isVisible(), !offered.isEmpty());
        if (list->isVisible())
            QCOMPARE(Offered(list), offered);
        // Nor does it come when the field gets the keyboard again.
        Form().BtnSave->setFocus();
        Form().EdtFileName->LineEdit()->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(list->isVisible(), !offered.isEmpty());
    }

    // A sibling picked from the list is read; the list does not come back over the controls,
    // and the next key brings it again.
    void APickAmongSiblingsThatShareAPrefix() {
        QAbstractItemView* list = TypeWhereSiblingsShareAPrefix(QStringLiteral("game.ex"));
        QVERIFY(list->isVisible());
        QLineEdit* line = Form().EdtFileName->LineEdit();
        QTest::keyClick(line, Qt::Key_Down);
        QTest::keyClick(line, Qt::Key_Down);
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(Form().EdtFileName->Text(), QStringLiteral("game.exe.bak"));
        QCOMPARE(Fixture().Log().Boxes.last(), ReadMatches);
        QCoreApplication::processEvents();
        QVERIFY(!list->isVisible());
        QTest::keyClick(line, Qt::Key_Backspace);
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(Offered(list), QStringList{"game.exe.bak"});
    }

    // With the list up, a click on a control that it does not cover closes the list and acts on
    // that control in the same click. The list holds the mouse, so the press comes to it.
    void AClickOutsideTheListActsOnTheControl_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Save") << "BtnSave";
        QTest::newRow("the vendor selector") << "RelVerVendor";
    }
    void AClickOutsideTheListActsOnTheControl() {
        QFETCH(QString, control);
        Fixture().ReadClient("client.exe", {12345, -24690});
        QAbstractItemView* list = TypeWhereSiblingsShareAPrefix(QStringLiteral("game.exe.b"));
        QVERIFY(list->isVisible());
        auto* target = Form().findChild<QWidget*>(control);
        const QPoint at(target->width() / 2, target->height() - 3);
        const QPoint global = target->mapToGlobal(at);
        QVERIFY(!list->window()->frameGeometry().contains(global));
        const qsizetype boxes = Fixture().Log().Boxes.size();
        QTest::mousePress(list, Qt::LeftButton, {}, list->mapFromGlobal(global));
        QVERIFY(!list->isVisible());
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        QCOMPARE(Form().EdtFileName->Text(), QStringLiteral("game.exe.b"));
        if (control == u"BtnSave") {
            QCOMPARE(Fixture().Log().Boxes.size(), boxes + 1);
            QCOMPARE(Fixture().Log().Boxes.last(),
                     QStringLiteral("Failed: Could not open game.exe file."));
        } else {
            QTRY_VERIFY(Form().RelVerVendor->view()->isVisible());
            QCOMPARE(Fixture().Log().Boxes.size(), boxes);
            Form().RelVerVendor->hidePopup();
        }
        QVERIFY(!fs::exists(FileNamed("game.exe.b")));
    }

    // A dropped client is taken as a pasted path is: the drop is answered at once, and only then
    // come the field's text, the read and its box, in that order.
    void ADropIsAnsweredFirstThenTakenAsAPaste_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("dropped") << true;
        QTest::newRow("pasted") << false;
    }
    void ADropIsAnsweredFirstThenTakenAsAPaste() {
        QFETCH(bool, dropped);
        MakeStampedFile(FileNamed("release.exe"), {12345, -24690});
        const QString path = Fixture().PathIn("release.exe");
        QStringList seen;
        const TBoxAnswerer boxes([&](const TShownBox& box) {
            seen << box.Caption + QStringLiteral(": ") + box.Text << Form().EdtFileName->Text();
        });
        QLineEdit* line = Form().EdtFileName->LineEdit();
        if (dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QDir::fromNativeSeparators(path))});
            QDragEnterEvent enter({4, 4}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &enter);
            QDropEvent drop({4, 4}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(line, &drop);
            QVERIFY(drop.isAccepted());
            QCOMPARE(seen, QStringList());
            QCOMPARE(Form().EdtFileName->Text(), QStringLiteral("game.exe"));
        } else {
            QApplication::clipboard()->setText(path);
            line->setFocus();
            line->selectAll();
            QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        }
        QTRY_COMPARE(seen, QStringList({ReadMatches, path}));
        QCOMPARE(FormState(Form()),
                 QStringLiteral("beta 10 release 11 panels 01 release 11,34,5 beta 0,0 | "
                                "Ver: 12.34.5"));
    }

    // Every selector of the kind shown takes the focus when assistive technology asks for it,
    // and none while a box is up.
    void SelectorsTakeTheFocusOnRequest_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("beta");
        QTest::newRow("RelVerVendor") << "RelVerVendor" << false;
        QTest::newRow("RelVerMajor") << "RelVerMajor" << false;
        QTest::newRow("RelVerMinor") << "RelVerMinor" << false;
        QTest::newRow("BetaVerMajor") << "BetaVerMajor" << true;
        QTest::newRow("BetaVerMinor") << "BetaVerMinor" << true;
    }
    void SelectorsTakeTheFocusOnRequest() {
        QFETCH(QString, control);
        QFETCH(bool, beta);
        ReadBothKinds();
        if (beta)
            QTest::mouseClick(Form().RadBeta, Qt::LeftButton);
        auto* box = Form().findChild<QComboBox*>(control);
        QVERIFY(box->isVisible());
        QWidget* focusedBefore = QApplication::focusWidget();
        QVERIFY(focusedBefore != box);
        const TBoxAnswerer whileUp(
            [&](const TShownBox&) { DoAction(box, QAccessibleActionInterface::setFocusAction()); });
        ShowMessageBox(&Form(), QStringLiteral("up"), QStringLiteral("box"));
        QCOMPARE(QApplication::focusWidget(), focusedBefore);
        DoAction(box, QAccessibleActionInterface::setFocusAction());
        QTRY_COMPARE(QApplication::focusWidget(), box);
    }

    // A selector of a hidden panel offers assistive technology nothing and does nothing when
    // asked: its list stays closed, the focus stays where it was, the label as it was.
    void HiddenSelectorsRefuseEveryAction_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown"); // the kind whose panel shows: none, release or beta
        QTest::addColumn<QString>("action");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString menu = QAccessibleActionInterface::showMenuAction();
        const QString focus = QAccessibleActionInterface::setFocusAction();
        QTest::newRow("vendor at start, Press") << "RelVerVendor"
                                                << "none" << press;
        QTest::newRow("beta major at start, focus") << "BetaVerMajor"
                                                    << "none" << focus;
        QTest::newRow("vendor beside beta, Press") << "RelVerVendor"
                                                   << "beta" << press;
        QTest::newRow("vendor beside beta, menu") << "RelVerVendor"
                                                  << "beta" << menu;
        QTest::newRow("major beside beta, focus") << "RelVerMajor"
                                                  << "beta" << focus;
        QTest::newRow("minor beside beta, Press") << "RelVerMinor"
                                                  << "beta" << press;
        QTest::newRow("beta major beside release, Press") << "BetaVerMajor"
                                                          << "release" << press;
        QTest::newRow("beta minor beside release, focus") << "BetaVerMinor"
                                                          << "release" << focus;
    }
    void HiddenSelectorsRefuseEveryAction() {
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QString, action);
        if (shown != u"none")
            ReadBothKinds();
        if (shown == u"beta")
            QTest::mouseClick(Form().RadBeta, Qt::LeftButton);
        auto* box = Form().findChild<QComboBox*>(control);
        QVERIFY(!box->isVisible());
        QAccessibleInterface* read = Accessible(box);
        QVERIFY(read && read->actionInterface());
        QCOMPARE(read->actionInterface()->actionNames(), QStringList());
        const QString before = FormState(Form());
        QWidget* focusedBefore = QApplication::focusWidget();
        read->actionInterface()->doAction(action);
        QCoreApplication::processEvents();
        QVERIFY(!box->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), focusedBefore);
        QCOMPARE(FormState(Form()), before);
    }

    // The window's other controls as assistive technology sees them.
    void ButtonsAndFieldAsAssistiveTechnologySeesThem_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("Save") << "BtnSave" << int(QAccessible::Button) << "Save";
        QTest::newRow("Beta") << "RadBeta" << int(QAccessible::RadioButton) << "Beta";
        QTest::newRow("Release") << "RadRelease" << int(QAccessible::RadioButton) << "Release";
        QTest::newRow("field") << "" << int(QAccessible::EditableText) << "Executable file";
        QTest::newRow("browse button") << "..." << int(QAccessible::Button) << "Browse";
        // A screen reader announces the window by its role and caption; the panels only group.
        QTest::newRow("window") << "TFrmMain" << int(QAccessible::Window)
                                << "Talmoor Version Config";
        QTest::newRow("release panel") << "PnlRelease" << int(QAccessible::Pane) << "";
        QTest::newRow("beta panel") << "PnlBeta" << int(QAccessible::Pane) << "";
    }
    void ButtonsAndFieldAsAssistiveTechnologySeesThem() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QWidget* widget = control.isEmpty()        ? Form().EdtFileName->LineEdit()
                          : control == u"..."      ? Form().EdtFileName->Button()
                          : control == u"TFrmMain" ? &Form()
                                                   : Form().findChild<QWidget*>(control);
        QAccessibleInterface* read = Accessible(widget);
        QVERIFY(read);
        QCOMPARE(int(read->role()), role);
        QCOMPARE(read->text(QAccessible::Name), name);
        QCOMPARE(read->state().checked, qobject_cast<QRadioButton*>(widget) &&
                                            qobject_cast<QRadioButton*>(widget)->isChecked());
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TMainInputRoadsTest>(argc, argv);
}

#include "MainInputRoadsTest.moc"
