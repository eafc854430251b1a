// The window as it starts: caption, place and size, every control's parent, place, texts,
// hints and starting state, the item lists, the tab chain and the start-up show modes.

#include "FileNameEdit.h"
#include "FormFixture.h"
#include "Main.h"
#include "TestFiles.h"
#include "WindowTestMain.h"

#include "Application.h"
#include "VersionStamp.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

const QString BetaHint = QStringLiteral("This can be any number at all.");

QStringList ItemsOf(const QComboBox* box) {
    QStringList items;
    for (int index = 0; index < box->count(); ++index)
        items << box->itemText(index);
    return items;
}

QStringList ItemsOf(TSelector selector) {
    QStringList items;
    for (const std::string& item : SelectorItems(selector))
        items << QString::fromStdString(item);
    return items;
}

// The controls the Tab key reaches from the focused one, in order, until it comes back.
QStringList TabChain(Qt::Key key) {
    QStringList chain;
    const QWidget* start = QApplication::focusWidget();
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), key);
        chain << FocusedControl();
        if (QApplication::focusWidget() == start)
            break;
    }
    return chain;
}

} // namespace

class TMainLayoutTest : public TFormTest {
    Q_OBJECT

private:
    QWidget* Control(const QString& name) { return Form().findChild<QWidget*>(name); }

    // Rests the pointer on the control as a user does and gives the hint that comes up.
    QString HintShownOver(QWidget* control) {
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        QTest::mouseMove(control, QPoint(control->width() / 2, control->height() / 2));
        (void)QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    }

private slots:
    void init() { MakeWindow(); }

    void WindowIsFixedInPlaceAndSize() {
        QVERIFY(Fixture().ShowActive());
        QCOMPARE(Form().windowTitle(), QStringLiteral("Talmoor Version Config"));
        // What the task bar shows for the program.
        QCOMPARE(Form().windowIconText(), ProgramTitle);
        QCOMPARE(Form().pos(), QPoint(192, 107));
        QCOMPARE(Form().size(), QSize(225, 108));
        QCOMPARE(Form().minimumSize(), QSize(225, 108));
        QCOMPARE(Form().maximumSize(), QSize(225, 108));
        QCOMPARE(Form().sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(Form().sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        const Qt::WindowFlags flags = Form().windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The icon comes once the first paint is done.
        QTRY_VERIFY(!Form().windowIcon().isNull());
        QVERIFY(Form().windowIcon().availableSizes().contains(QSize(256, 256)));
        QVERIFY(Form().windowIcon().availableSizes().contains(QSize(16, 16)));
    }

    // On Windows the faces the window is laid out for; elsewhere one face each that this
    // system has, so that no missing family is looked up.
    void FontsFallBackToFacesOfTheirKind() {
        const QFont label = Form().LblVersion->font();
#ifdef Q_OS_WIN
        QCOMPARE(Form().font().families().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(label.families().value(0), QStringLiteral("MS Gothic"));
#else
        for (const QFont& face : {Form().font(), label}) {
            QCOMPARE(face.families().size(), 1);
            QVERIFY2(QFontDatabase::hasFamily(face.family()), qPrintable(face.family()));
            QVERIFY(QFontInfo(face).family().startsWith(face.family()));
        }
#endif
        QCOMPARE(Form().font().pixelSize(), 11);
        QCOMPARE(Form().font().styleHint(), QFont::SansSerif);
        QCOMPARE(Form().BtnSave->font().pixelSize(), 11);
        QCOMPARE(label.pixelSize(), 13);
        QCOMPARE(label.styleHint(), QFont::Monospace);
        // Where MS Gothic is missing, the face that stands in is of fixed pitch.
        if (!QFontInfo(label).family().contains(QStringLiteral("Gothic")))
            QVERIFY(QFontInfo(label).fixedPitch());
    }

    // The radio buttons' captions fit the width they are given, beside Qt's own indicator.
    void RadioCaptionsAreNotCutShort() {
        QVERIFY(Fixture().ShowActive());
        for (QRadioButton* button : {Form().RadBeta, Form().RadRelease}) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= contents.width(),
                     qPrintable(button->text()));
        }
    }

    void ControlsSitInTheirParents_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::newRow("LblVersion") << "LblVersion"
                                    << "TFrmMain" << QRect(8, 80, 129, 17);
        QTest::newRow("RadBeta") << "RadBeta"
                                 << "TFrmMain" << QRect(8, 32, 57, 17);
        QTest::newRow("PnlBeta") << "PnlBeta"
                                 << "TFrmMain" << QRect(80, 40, 105, 25);
        QTest::newRow("BetaVerMajor") << "BetaVerMajor"
                                      << "PnlBeta" << QRect(8, 0, 33, 21);
        QTest::newRow("BetaVerMinor") << "BetaVerMinor"
                                      << "PnlBeta" << QRect(48, 0, 49, 21);
        QTest::newRow("PnlRelease") << "PnlRelease"
                                    << "TFrmMain" << QRect(80, 40, 145, 25);
        QTest::newRow("RelVerMajor") << "RelVerMajor"
                                     << "PnlRelease" << QRect(56, 0, 41, 21);
        QTest::newRow("RelVerMinor") << "RelVerMinor"
                                     << "PnlRelease" << QRect(104, 0, 33, 21);
        QTest::newRow("RelVerVendor") << "RelVerVendor"
                                      << "PnlRelease" << QRect(8, 0, 41, 21);
        QTest::newRow("BtnSave") << "BtnSave"
                                 << "TFrmMain" << QRect(160, 72, 57, 25);
        QTest::newRow("RadRelease") << "RadRelease"
                                    << "TFrmMain" << QRect(8, 56, 57, 17);
        QTest::newRow("EdtFileName") << "EdtFileName"
                                     << "TFrmMain" << QRect(8, 6, 209, 21);
    }
    void ControlsSitInTheirParents() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QVERIFY(Fixture().ShowActive());
        QWidget* control = Control(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), place);
    }

    // Later controls lie above earlier ones, in the order they are created.
    void ControlsStackInTheOrderTheyAreCreated() {
        const auto order = [](QWidget* parent) {
            QStringList names;
            for (QObject* child : parent->children())
                if (child->isWidgetType() && !child->objectName().startsWith(u"qt_"))
                    names << child->objectName();
            return names;
        };
        QCOMPARE(order(&Form()), QStringList({"LblVersion", "RadBeta", "PnlBeta", "PnlRelease",
                                              "BtnSave", "RadRelease", "EdtFileName"}));
        QCOMPARE(order(Form().PnlRelease),
                 QStringList({"RelVerMajor", "RelVerMinor", "RelVerVendor"}));
        QCOMPARE(order(Form().PnlBeta), QStringList({"BetaVerMajor", "BetaVerMinor"}));
    }

    void StartsWithNothingRead() {
        QVERIFY(Fixture().ShowActive());
        QCOMPARE(Form().EdtFileName->Text(), QStringLiteral("game.exe"));
        QCOMPARE(Form().RadBeta->text(), QStringLiteral("Beta"));
        QCOMPARE(Form().RadRelease->text(), QStringLiteral("Release"));
        QCOMPARE(Form().BtnSave->text(), QStringLiteral("Save"));
        QVERIFY(Form().BtnSave->isEnabled());
        QCOMPARE(FormState(Form()), QStringLiteral("beta 00 release 01 panels 00 release 0,0,0 "
                                                   "beta 0,0 | Ver: 1.00.0"));
        QCOMPARE(Form().RelVerVendor->currentText(), QStringLiteral("1"));
        QCOMPARE(Form().RelVerMajor->currentText(), QStringLiteral("00"));
        QCOMPARE(Form().RelVerMinor->currentText(), QStringLiteral("0"));
        QCOMPARE(Form().BetaVerMajor->currentText(), QStringLiteral("0"));
        QCOMPARE(Form().BetaVerMinor->currentText(), QStringLiteral("00b"));
        QCOMPARE(FocusedControl(), QStringLiteral("BtnSave"));
        // No file was opened: no box, and the working folder holds no game.exe of ours.
        QCOMPARE(Fixture().Log().Boxes, QStringList());
        QVERIFY(!std::filesystem::exists(Fixture().Folder() / "game.exe"));
    }

    void SelectorsHoldTheirItemLists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("selector");
        QTest::newRow("RelVerVendor") << "RelVerVendor" << int(seReleaseVendor);
        QTest::newRow("RelVerMajor") << "RelVerMajor" << int(seReleaseMajor);
        QTest::newRow("RelVerMinor") << "RelVerMinor" << int(seReleaseMinor);
        QTest::newRow("BetaVerMajor") << "BetaVerMajor" << int(seBetaMajor);
        QTest::newRow("BetaVerMinor") << "BetaVerMinor" << int(seBetaMinor);
    }
    void SelectorsHoldTheirItemLists() {
        QFETCH(QString, name);
        QFETCH(int, selector);
        auto* box = qobject_cast<QComboBox*>(Control(name));
        QVERIFY(box);
        QCOMPARE(ItemsOf(box), ItemsOf(static_cast<TSelector>(selector)));
        QVERIFY(!box->isEditable());
        QCOMPARE(box->currentIndex(), 0);
        // The rows as the user sees them, in the list opened.
        box->showPopup();
        QCOMPARE(box->view()->sizeHintForRow(0), 13);
        box->hidePopup();
    }

    void FileFieldBrowsesForExecutables() {
        QCOMPARE(Form().EdtFileName->Filter(),
                 QStringLiteral("Vask Game Executables|*.exe|All files (*.*)|*.*"));
        QCOMPARE(Form().EdtFileName->SelectedFilter(),
                 QStringLiteral("Vask Game Executables (*.exe)"));
    }

    void HintsAndAccessibleTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("hint");
        QTest::newRow("RadBeta") << "RadBeta"
                                 << ""
                                 << "Beta releases should not appear in the wild... you may wish "
                                    "to use these for your GMs?";
        QTest::newRow("RadRelease") << "RadRelease"
                                    << ""
                                    << "Release versions should be changed slightly each time the "
                                       "checksums in your released client change.";
        QTest::newRow("BetaVerMajor") << "BetaVerMajor"
                                      << "Beta major" << BetaHint;
        QTest::newRow("BetaVerMinor") << "BetaVerMinor"
                                      << "Beta minor" << BetaHint;
        QTest::newRow("RelVerVendor")
            << "RelVerVendor"
            << "Release vendor"
            << "This, and the first digit of the next field indecates the Vendor.";
        QTest::newRow("RelVerMajor")
            << "RelVerMajor"
            << "Release major"
            << "The first digit here, combined with the one or two before indecate the vendor.";
        QTest::newRow("RelVerMinor")
            << "RelVerMinor"
            << "Release minor"
            << "This should be incramented any time items, levels, ages or mixes are changed.";
        QTest::newRow("EdtFileName") << "EdtFileName"
                                     << "Executable file"
                                     << "You can drop or browse for your exe here!";
        QTest::newRow("BtnSave") << "BtnSave"
                                 << ""
                                 << "";
        QTest::newRow("LblVersion") << "LblVersion"
                                    << ""
                                    << "";
    }
    // What assistive technology reads, asked through Qt's accessibility interface as a screen
    // reader's bridge asks; the field is read through its text part, which takes the focus.
    void HintsAndAccessibleTexts() {
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);
        QFETCH(QString, hint);
        QWidget* control = Control(name);
        QCOMPARE(control->toolTip(), hint);
        if (auto* field = qobject_cast<TFileNameEdit*>(control))
            control = field->LineEdit();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Description), hint);
        if (!accessibleName.isEmpty())
            QCOMPARE(read->text(QAccessible::Name), accessibleName);
    }

    // The radio buttons are disabled at start and still show their hints; Save and the label
    // show none.
    void HintsShowOverControlsAlsoWhileDisabled() {
        QVERIFY(Fixture().ShowActive());
        QVERIFY(!Form().RadBeta->isEnabled());
        QCOMPARE(HintShownOver(Form().RadBeta), Form().RadBeta->toolTip());
        QCOMPARE(HintShownOver(Form().RadRelease), Form().RadRelease->toolTip());
        QCOMPARE(HintShownOver(Form().EdtFileName->LineEdit()), Form().EdtFileName->toolTip());
        QCOMPARE(HintShownOver(Form().BtnSave), QString());
        QCOMPARE(HintShownOver(Form().LblVersion), QString());
        Fixture().ReadClient(QStringLiteral("release.exe"), {1000, -2000});
        for (QComboBox* box : {Form().RelVerVendor, Form().RelVerMajor, Form().RelVerMinor})
            QCOMPARE(HintShownOver(box), box->toolTip());
        QTest::mouseClick(Form().RadBeta, Qt::LeftButton);
        for (QComboBox* box : {Form().BetaVerMajor, Form().BetaVerMinor}) {
            box->setEnabled(false);
            QCOMPARE(HintShownOver(box), BetaHint);
        }
    }

    // Disabled radio buttons and hidden panels are passed over: Tab goes between Save and the
    // file field alone.
    void TabChainAtStart() {
        QVERIFY(Fixture().ShowActive());
        QCOMPARE(FocusedControl(), QStringLiteral("BtnSave"));
        QCOMPARE(TabChain(Qt::Key_Tab), QStringList({"EdtFileName", "BtnSave"}));
        QCOMPARE(TabChain(Qt::Key_Backtab), QStringList({"EdtFileName", "BtnSave"}));
    }

    // After a read the checked radio button is a stop and the other is not; the selectors of
    // the visible panel are stops in their own order.
    void TabChainAfterARead_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("check");
        QTest::addColumn<QStringList>("chain");
        QTest::newRow("release") << 1000 << -2000
                                 << QStringList({"RadRelease", "EdtFileName", "RelVerVendor",
                                                 "RelVerMajor", "RelVerMinor", "BtnSave"});
        QTest::newRow("beta") << 999 << -1998
                              << QStringList({"EdtFileName", "RadBeta", "BetaVerMajor",
                                              "BetaVerMinor", "BtnSave"});
    }
    void TabChainAfterARead() {
        QFETCH(int, version);
        QFETCH(int, check);
        QFETCH(QStringList, chain);
        QVERIFY(Fixture().ShowActive());
        Fixture().ReadClient(QStringLiteral("client.exe"), {version, check});
        Form().BtnSave->setFocus();
        QCOMPARE(TabChain(Qt::Key_Tab), chain);
        QStringList backwards(chain.rbegin() + 1, chain.rend());
        backwards << QStringLiteral("BtnSave");
        QCOMPARE(TabChain(Qt::Key_Backtab), backwards);
    }

    // An arrow key moves to the other radio button and checks it, and the tab stop follows.
    void TabStopFollowsTheCheckedRadioButton() {
        QVERIFY(Fixture().ShowActive());
        Fixture().ReadClient(QStringLiteral("client.exe"), {1000, -2000});
        Form().RadRelease->setFocus();
        QTest::keyClick(Form().RadRelease, Qt::Key_Up);
        QVERIFY(Form().RadBeta->isChecked());
        QCOMPARE(FocusedControl(), QStringLiteral("RadBeta"));
        QCOMPARE(FormState(Form()), QStringLiteral("beta 11 release 10 panels 10 release 0,0,0 "
                                                   "beta 0,0 | Ver: 0.00b"));
        Form().BtnSave->setFocus();
        QCOMPARE(TabChain(Qt::Key_Tab), QStringList({"EdtFileName", "RadBeta", "BetaVerMajor",
                                                     "BetaVerMinor", "BtnSave"}));
    }

    void StartupShowModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("withoutActivating");
        QTest::newRow("maximised") << int(ssMaximized) << int(Qt::WindowMaximized) << false;
#ifdef Q_OS_WIN
        // Qt for Windows keeps a first window shown minimized from activation without the
        // attribute, which would make it a normal show.
        QTest::newRow("minimised without activation")
            << int(ssMinimizedNoActivate) << int(Qt::WindowMinimized) << false;
#else
        QTest::newRow("minimised without activation")
            << int(ssMinimizedNoActivate) << int(Qt::WindowMinimized) << true;
#endif
        QTest::newRow("normal") << int(ssNormal) << int(Qt::WindowNoState) << false;
    }
    void StartupShowModes() {
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(bool, withoutActivating);
        Form().ShowAtStartup(static_cast<TStartupShow>(mode));
        QVERIFY(Form().isVisible());
        QTRY_COMPARE(int(Form().windowState()), state);
        QCOMPARE(Form().testAttribute(Qt::WA_ShowWithoutActivating), withoutActivating);
        if (mode == ssMinimizedNoActivate)
            QVERIFY(!Form().isActiveWindow());
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TMainLayoutTest>(argc, argv);
}

#include "MainLayoutTest.moc"
