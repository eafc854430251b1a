// The file-name field's changes: one for each key, none for the text it shows already, pasted
// line breaks cut, a fault in a handler shown, and the text kept while a box is up.

#include "Application.h"
#include "FileNameEditFixture.h"
#include "MessageBox.h"
#include "WindowTestMain.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace fs = std::filesystem;

class TFileNameEditChangeTest : public TFileNameEditTest {
    Q_OBJECT

private slots:
    void TypingRaisesOneChangePerKeystroke() {
        FEdit->SetInitialText(QString());
        QTest::keyClicks(Line(), "ab");
        QTest::keyClick(Line(), Qt::Key_Backspace);
        QCOMPARE(FChanges, (std::vector<QString>{"a", "ab", "a"}));
    }

    // Putting back the text the field shows raises no change, whichever road it comes by.
    void PuttingBackTheShownTextRaisesNothing_data() {
        QTest::addColumn<QString>("road");
        for (const char* road : {"set", "pasted with a line break", "dropped", "chosen"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    void PuttingBackTheShownTextRaisesNothing() {
        QFETCH(QString, road);
        const QString path = Native(FDir->Path() / "client.exe");
        FEdit->SetInitialText(path);
        if (road == u"set") {
            FEdit->SetText(path);
        } else if (road == u"pasted with a line break") {
            QApplication::clipboard()->setText(path + u'\n');
            Line()->selectAll();
            QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
        } else if (road == u"dropped") {
            bool entered = false;
            bool dropped = false;
            Drop(Line(), {FileUrl(FDir->Path() / "client.exe")}, entered, dropped);
            QVERIFY(dropped);
        } else {
            FAnswer = {true, path, ExeFilter};
            FEdit->Browse();
        }
        QCOMPARE(FEdit->Text(), path);
        QVERIFY(FChanges.empty());
    }

    void SettingTheSameTextAgainRaisesNothing() {
        FEdit->SetText(QStringLiteral("other.exe"));
        FEdit->SetText(QStringLiteral("other.exe"));
        FEdit->SetText(QStringLiteral("other.exe\r\n"));
        QCOMPARE(FChanges, (std::vector<QString>{"other.exe"}));
    }

    // The starting text raises nothing, and counts as the text already there afterwards.
    void InitialTextRaisesNothing() {
        FEdit->SetInitialText(QStringLiteral("start.exe"));
        QCOMPARE(FEdit->Text(), QStringLiteral("start.exe"));
        FEdit->SetText(QStringLiteral("start.exe"));
        QVERIFY(FChanges.empty());
    }

    void PastedLineBreakCutsTheText_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("cursor"); // -1: the whole text selected
        QTest::addColumn<QString>("result");
        QTest::newRow("trailing line feed") << "/data/client.exe\n" << -1 << "/data/client.exe";
        QTest::newRow("CR LF inside") << "first\r\nsecond" << -1 << "first";
        QTest::newRow("lone CR") << "first\rsecond" << -1 << "first";
        QTest::newRow("leading line feed") << "\nlater" << -1 << "";
        QTest::newRow("no line break") << "two words.exe" << -1 << "two words.exe";
        QTest::newRow("into the middle") << "X\nY" << 4 << "gameX";
    }
    void PastedLineBreakCutsTheText() {
        QFETCH(QString, pasted);
        QFETCH(int, cursor);
        QFETCH(QString, result);
        QApplication::clipboard()->setText(pasted);
        if (cursor < 0)
            Line()->selectAll();
        else
            Line()->setCursorPosition(cursor);
        QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(FEdit->Text(), result);
        QCOMPARE(FChanges, std::vector<QString>{result});
    }

    void EnterTypesNoLineBreak() {
        QTest::keyClick(Line(), Qt::Key_Return);
        QTest::keyClick(Line(), Qt::Key_Enter);
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
    }

    // A fault in a handler of the change, raised from inside the field's own handling of a key
    // or a drop, reaches the exception box; the field keeps the new text and goes on working.
    void FaultInAChangeHandlerIsShownAndTheFieldGoesOn() {
        std::vector<TShownBox> boxes;
        const TBoxAnswerer recorder([&boxes](const TShownBox& box) { boxes.push_back(box); });
        const QMetaObject::Connection thrower = connect(
            FEdit, &TFileNameEdit::Change, this, [] { throw EPlatformError("Handler failed"); });
        QApplication::clipboard()->setText(QStringLiteral("pasted.exe\n"));
        Line()->selectAll();
        QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
        bool entered = false;
        bool dropped = false;
        Drop(Line(), {FileUrl(FDir->Path() / "client.exe")}, entered, dropped);
        disconnect(thrower);
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[0].Text, QStringLiteral("Handler failed."));
        QCOMPARE(boxes[0].Icon, bxStop);
        QCOMPARE(FEdit->Text(), Native(FDir->Path() / "client.exe"));
        QTest::keyClick(Line(), Qt::Key_X);
        QCOMPARE(FChanges,
                 (std::vector<QString>{"pasted.exe", FEdit->Text().chopped(1), FEdit->Text()}));
    }

    // While a box of ours is up the text does not change, by whatever road it is set; the
    // field's own starting text is still taken.
    void TextStaysWhileABoxIsUp_data() {
        QTest::addColumn<int>("road");
        QTest::newRow("set by the program") << 0;
        QTest::newRow("set through accessibility") << 1;
        QTest::newRow("pasted") << 2;
    }
    void TextStaysWhileABoxIsUp() {
        QFETCH(int, road);
        QApplication::clipboard()->setText(QStringLiteral("pasted.exe"));
        QString textWhileUp;
        const TBoxAnswerer whileUp([&](const TShownBox&) {
            if (road == 0)
                FEdit->SetText(QStringLiteral("other.exe"));
            else if (road == 1)
                QAccessible::queryAccessibleInterface(Line())->setText(QAccessible::Value,
                                                                       QStringLiteral("other.exe"));
            else
                Line()->paste();
            textWhileUp = FEdit->Text();
        });
        ShowMessageBox(nullptr, QStringLiteral("up"), QStringLiteral("box"));
        QCOMPARE(textWhileUp, QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
        FEdit->SetText(QStringLiteral("other.exe"));
        QCOMPARE(FChanges, std::vector<QString>{"other.exe"});
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TFileNameEditChangeTest>(argc, argv);
}

#include "FileNameEditChangeTest.moc"
