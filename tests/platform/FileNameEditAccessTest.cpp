// The file-name field's hint while disabled, its name and description for assistive
// technology, and its one stop in the tab chain.

#include "FileNameEditFixture.h"
#include "WindowTestMain.h"
#include "accessibility/SpokenName.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace fs = std::filesystem;

class TFileNameEditAccessTest : public TFileNameEditTest {
    Q_OBJECT

private slots:
    void HintShowsWhileDisabled() {
        const QString hint = QStringLiteral("You can drop or browse for your exe here!");
        FEdit->setToolTip(hint);
        FEdit->setEnabled(false);
        ShowActive();
        for (QWidget* part :
             {static_cast<QWidget*>(Line()), static_cast<QWidget*>(FEdit->Button())}) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), part->mapToGlobal(QPoint(3, 3)));
            QApplication::sendEvent(part, &help);
            QTRY_COMPARE(QToolTip::text(), hint);
        }
        QToolTip::hideText();
    }

    // Named and described on the field, or given a spoken name and a hint as the form does:
    // either way the text part, which takes the focus, reads them.
    void AccessibleNameAndDescriptionReachTheTextField_data() {
        QTest::addColumn<bool>("spoken");
        QTest::newRow("accessible name and description") << false;
        QTest::newRow("spoken name and hint") << true;
    }
    void AccessibleNameAndDescriptionReachTheTextField() {
        QFETCH(bool, spoken);
        if (spoken) {
            FEdit->setProperty(SpokenNameProperty, QStringLiteral("Executable file"));
            FEdit->setToolTip(QStringLiteral("You can drop or browse for your exe here!"));
        } else {
            FEdit->setAccessibleName(QStringLiteral("Executable file"));
            FEdit->setAccessibleDescription(
                QStringLiteral("You can drop or browse for your exe here!"));
        }
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Line());
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Executable file"));
        QCOMPARE(field->text(QAccessible::Description),
                 QStringLiteral("You can drop or browse for your exe here!"));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(FEdit->Button());
        QVERIFY(button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Browse"));
    }

    // The field is one stop in the tab chain; its button is none.
    void TabMovesBetweenAButtonAndTheField() {
        QWidget::setTabOrder(FOther, FEdit);
        ShowActive();
        FOther->setFocus();
        QTRY_VERIFY(FOther->hasFocus());
        QTest::keyClick(FOther, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Line());
        QTest::keyClick(Line(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), FOther);
        QTest::keyClick(FOther, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Line());
        QTest::keyClick(Line(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), FOther);
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TFileNameEditAccessTest>(argc, argv);
}

#include "FileNameEditAccessTest.moc"
