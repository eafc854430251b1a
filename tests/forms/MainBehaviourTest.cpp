// The window at work on real files: reading a stamp when the field changes, the boxes and what
// the controls show afterwards, picking versions, switching kinds and saving.

#include "FileNameEdit.h"
#include "FormFixture.h"
#include "Main.h"
#include "ModalAnswer.h"
#include "TestFiles.h"
#ifndef _WIN32
#include "ChildProcess.h"
#endif
#include "WindowTestMain.h"

#include "Application.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "StampFile.h"
#include "StampMessages.h"
#include "seams/WindowSeams.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <filesystem>
#include <memory>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

Q_DECLARE_METATYPE(TVersionStamp)

namespace fs = std::filesystem;

namespace {

const QString ReadMismatch =
    QStringLiteral("File OK: File Version does not seem/ncompatible with this tool.");
const QString OpenFailed = QStringLiteral("Failed: Could not open game.exe file.");
const QString VersionNotFound = QStringLiteral("Failed: Could not locate Version in file.");

} // namespace

class TMainBehaviourTest : public TFormTest {
    Q_OBJECT

private:
    // Picks the next item of a selector with the keyboard, as a user does.
    void PickNext(QComboBox* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
    }

private slots:
    void cleanup() {
        SetFileDialogAnswerer({});
        DropWindow();
    }

    // Naming a file, the box, the controls, picking a version, Save and the bytes in the file.
    void TypicalRoad() {
        MakeStampedFile(FileNamed("client.exe"), {1234, -2468});
        const TBytes before = ReadAllBytes(FileNamed("client.exe"));

        Fixture().NameFile(Fixture().PathIn("client.exe"));
        QCOMPARE(Boxes(), QStringList({ReadMatches}));
        QCOMPARE(Fixture().Log().StatesWhileShown, QStringList({StartState}));
        QCOMPARE(FormState(Form()),
                 QStringLiteral("beta 10 release 11 panels 01 release 0,23,4 beta 0,0 | "
                                "Ver: 1.23.4"));

        PickNext(Form().RelVerMinor);
        QCOMPARE(Form().LblVersion->text(), QStringLiteral("Ver: 1.23.5"));
        PickNext(Form().RelVerVendor);
        QCOMPARE(Form().LblVersion->text(), QStringLiteral("Ver: 2.23.5"));
        // An index the program sets is no pick: the label stays.
        Form().RelVerMajor->setCurrentIndex(40);
        QCOMPARE(Form().LblVersion->text(), QStringLiteral("Ver: 2.23.5"));
        PickNext(Form().RelVerMajor);
        QCOMPARE(Form().LblVersion->text(), QStringLiteral("Ver: 2.41.5"));

        const QString beforeSave = FormState(Form());
        Fixture().ClickSave();
        QCOMPARE(Boxes(), QStringList({ReadMatches, WriteDone}));
        QCOMPARE(FormState(Form()), beforeSave);
        QCOMPARE(StampBytesIn(FileNamed("client.exe")), (TVersionStamp{2415, -4830}));
        QVERIFY(ReadAllBytes(FileNamed("client.exe")) == WithStampBytes(before, {2415, -4830}));
    }

    void StoredStampsAndWhatTheWindowShows_data() {
        QTest::addColumn<TVersionStamp>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<TVersionStamp>("saved");
        QTest::newRow("first release") << TVersionStamp{1000, -2000}
                                       << "beta 10 release 11 panels 01 release 0,0,0 beta 0,0 | "
                                          "Ver: 1.00.0"
                                       << TVersionStamp{1000, -2000};
        QTest::newRow("last beta") << TVersionStamp{999, -1998}
                                   << "beta 11 release 10 panels 10 release 0,0,0 beta 9,99 | "
                                      "Ver: 9.99b"
                                   << TVersionStamp{999, -1998};
        QTest::newRow("zero") << TVersionStamp{0, 0}
                              << "beta 11 release 10 panels 10 release 0,0,0 beta 0,0 | Ver: 0.00b"
                              << TVersionStamp{0, 0};
        QTest::newRow("vendor past the list")
            << TVersionStamp{100000, -200000}
            << "beta 10 release 11 panels 01 release -1,0,0 beta 0,0 | Ver: .00.0"
            << TVersionStamp{0, 0};
        QTest::newRow("negative beta")
            << TVersionStamp{-4, 8}
            << "beta 11 release 10 panels 10 release 0,0,0 beta 0,-1 | Ver: 0."
            << TVersionStamp{-1, 2};
        QTest::newRow("check one off that still matches")
            << TVersionStamp{1000, -2001}
            << "beta 10 release 11 panels 01 release 0,0,0 beta 0,0 | Ver: 1.00.0"
            << TVersionStamp{1000, -2000};
    }
    void StoredStampsAndWhatTheWindowShows() {
        QFETCH(TVersionStamp, stored);
        QFETCH(QString, shown);
        QFETCH(TVersionStamp, saved);
        Fixture().ReadClient("client.exe", stored);
        QCOMPARE(Boxes(), QStringList({ReadMatches}));
        QCOMPARE(Fixture().Log().StatesWhileShown, QStringList({StartState}));
        QCOMPARE(FormState(Form()), shown);
        Fixture().ClickSave();
        QCOMPARE(Boxes(), QStringList({ReadMatches, WriteDone}));
        QCOMPARE(StampBytesIn(FileNamed("client.exe")), saved);
    }

    // A mismatch or a failed read leaves every control as an earlier file and the user left it.
    void UnreadableStampsChangeNothing_data() {
        QTest::addColumn<bool>("afterARead");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size"); // -1: a stamp that does not match; 0: no file
        QTest::addColumn<QString>("box");
        for (const bool afterARead : {false, true}) {
            const char* when = afterARead ? "after a read" : "at start";
            QTest::addRow("mismatch %s", when)
                << afterARead << "odd.exe" << qint64(-1) << ReadMismatch;
            QTest::addRow("missing %s", when)
                << afterARead << "none.exe" << qint64(0) << OpenFailed;
            QTest::addRow("folder %s", when) << afterARead << "folder" << qint64(0) << OpenFailed;
            QTest::addRow("short %s", when)
                << afterARead << "short.exe" << qint64(100) << VersionNotFound;
            QTest::addRow("cut in the version field %s", when)
                << afterARead << "cut.exe" << qint64(VersionFieldOffset + 3) << VersionNotFound;
        }
    }
    void UnreadableStampsChangeNothing() {
        QFETCH(bool, afterARead);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, box);
        QStringList boxes;
        if (afterARead) {
            Fixture().ReadClient("beta.exe", {999, -1998});
            PickNext(Form().BetaVerMinor);
            Fixture().ReadClient("release.exe", {1234, -2468});
            boxes << ReadMatches << ReadMatches;
        }
        if (name == "folder")
            fs::create_directory(FileNamed(name));
        else if (size > 0)
            MakePatternFile(FileNamed(name), size);
        else if (size < 0)
            MakeStampedFile(FileNamed(name), {1000, -1999});
        const QString before = FormState(Form());
        Fixture().NameFile(Fixture().PathIn(name));
        QCOMPARE(Boxes(), boxes << box);
        QCOMPARE(FormState(Form()), before);
    }

    // A file chosen in the dialog is read; choosing the one the field already names reads nothing.
    void ChoosingInTheDialogReadsOncePerChange() {
        MakeStampedFile(FileNamed("client.exe"), {999, -1998});
        const QString chosen = Fixture().PathIn("client.exe");
        SetFileDialogAnswerer([&chosen](const TOpenFileRequest& request) {
            return TOpenFileAnswer{true, chosen, request.SelectedFilter};
        });
        QTest::mouseClick(Form().EdtFileName->Button(), Qt::LeftButton);
        QCOMPARE(Boxes(), QStringList({ReadMatches}));
        PickNext(Form().BetaVerMajor);
        const QString picked = FormState(Form());
        QTest::mouseClick(Form().EdtFileName->Button(), Qt::LeftButton);
        Fixture().NameFile(chosen);
        QCOMPARE(Boxes(), QStringList({ReadMatches}));
        QCOMPARE(FormState(Form()), picked);
    }

    // The field's text names the file as it stands: other characters, spaces and quotes included.
    void PathIsTakenAsItStands_data() {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("box");
        QTest::newRow("letters beyond ASCII") << "cliënt ä €.exe"
                                              << "cliënt ä €.exe" << ReadMatches;
        QTest::newRow("spaces at both ends") << " client.exe "
                                             << " client.exe " << ReadMatches;
        QTest::newRow("without the spaces") << " client.exe "
                                            << "client.exe" << OpenFailed;
        QTest::newRow("in quotes") << "client.exe"
                                   << "\"client.exe\"" << OpenFailed;
    }
    void PathIsTakenAsItStands() {
        QFETCH(QString, made);
        QFETCH(QString, named);
        QFETCH(QString, box);
        MakeStampedFile(FileNamed(made), {1234, -2468});
        Fixture().NameFile(named);
        QCOMPARE(Boxes(), QStringList({box}));
    }

    // Each key that changes the text runs a read; a name that is not yet a file gets its own box.
    void TypingAPathKeyByKey() {
        MakeStampedFile(FileNamed("ga"), {999, -1998});
        MakeStampedFile(FileNamed("ga.exe"), {1234, -2468});
        QLineEdit* line = Form().EdtFileName->LineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, "ga.exe");
        QCOMPARE(Form().EdtFileName->Text(), QStringLiteral("ga.exe"));
#ifdef _WIN32
        // Windows drops a trailing dot from a name, so "ga." opens "ga".
        QCOMPARE(Boxes(), QStringList({OpenFailed, ReadMatches, ReadMatches, OpenFailed, OpenFailed,
                                       ReadMatches}));
#else
        QCOMPARE(Boxes(), QStringList({OpenFailed, ReadMatches, OpenFailed, OpenFailed, OpenFailed,
                                       ReadMatches}));
#endif
        // The beta read before keeps its selectors while the release is shown.
        QCOMPARE(FormState(Form()),
                 QStringLiteral("beta 10 release 11 panels 01 release 0,23,4 beta 9,99 | "
                                "Ver: 1.23.4"));
    }

    // At start Save writes 1.00.0 into game.exe of the working folder, or says why it cannot.
    void SaveBeforeAnyRead_data() {
        QTest::addColumn<qint64>("size"); // 0: no game.exe
        QTest::addColumn<QString>("box");
        QTest::newRow("long enough") << qint64(VersionFieldOffset + 4) << WriteDone;
        QTest::newRow("missing") << qint64(0) << OpenFailed;
        QTest::newRow("too short") << qint64(VersionFieldOffset + 3) << VersionNotFound;
    }
    void SaveBeforeAnyRead() {
        QFETCH(qint64, size);
        QFETCH(QString, box);
        const fs::path game = Fixture().Folder() / "game.exe";
        if (size > 0)
            MakePatternFile(game, size);
        const TBytes before = size > 0 ? ReadAllBytes(game) : TBytes();
        Fixture().ClickSave();
        QCOMPARE(Boxes(), QStringList({box}));
        QCOMPARE(FormState(Form()), StartState);
        if (size == 0)
            QVERIFY(!fs::exists(game));
        else if (box == WriteDone)
            QVERIFY(ReadAllBytes(game) == WithStampBytes(before, {1000, -2000}));
        else
            QVERIFY(ReadAllBytes(game) == before);
    }

    // Save does not test the file first: after a mismatch it writes the selection all the same.
    void SaveAfterAFailedRead() {
        Fixture().ReadClient("odd.exe", {1000, -1999});
        Fixture().NameFile(Fixture().PathIn("none.exe"));
        Fixture().NameFile(Fixture().PathIn("odd.exe"));
        Fixture().ClickSave();
        QCOMPARE(Boxes(), QStringList({ReadMismatch, OpenFailed, ReadMismatch, WriteDone}));
        QCOMPARE(StampBytesIn(FileNamed("odd.exe")), (TVersionStamp{1000, -2000}));
        QCOMPARE(FormState(Form()), StartState);
        Fixture().NameFile(Fixture().PathIn("none.exe"));
        Fixture().ClickSave();
        QCOMPARE(Boxes().mid(4), QStringList({OpenFailed, OpenFailed}));
        QVERIFY(!fs::exists(FileNamed("none.exe")));
    }

    // Switching kinds shows the other panel with its selectors as they were; Save follows Beta.
    void SwitchingKindsAfterARead() {
        Fixture().ReadClient("beta.exe", {999, -1998});
        Fixture().ReadClient("release.exe", {1234, -2468});
        QTest::mouseClick(Form().RadBeta, Qt::LeftButton);
        QCOMPARE(FormState(Form()),
                 QStringLiteral("beta 11 release 10 panels 10 release 0,23,4 beta 9,99 | "
                                "Ver: 9.99b"));
        Fixture().ClickSave();
        QCOMPARE(StampBytesIn(FileNamed("release.exe")), (TVersionStamp{999, -1998}));
        QTest::mouseClick(Form().RadRelease, Qt::LeftButton);
        QCOMPARE(FormState(Form()),
                 QStringLiteral("beta 10 release 11 panels 01 release 0,23,4 beta 9,99 | "
                                "Ver: 1.23.4"));
        Fixture().ClickSave();
        QCOMPARE(StampBytesIn(FileNamed("release.exe")), (TVersionStamp{1234, -2468}));
        QCOMPARE(Boxes(), QStringList({ReadMatches, ReadMatches, WriteDone, WriteDone}));
    }

#ifdef _WIN32
    // What Windows refuses a writer: the file reads, and Save cannot open it for writing.
    void SaveRefusedByWindows_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only attribute") << true;
        QTest::newRow("held open by another without write sharing") << false;
    }
    void SaveRefusedByWindows() {
        QFETCH(bool, readOnly);
        Fixture().ReadClient("client.exe", {1234, -2468});
        const fs::path client = FileNamed("client.exe");
        const TBytes before = ReadAllBytes(client);
        const QString state = FormState(Form());
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (readOnly) {
            QVERIFY(SetFileAttributesW(client.c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
            holder = CreateFileW(client.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            QVERIFY(holder != INVALID_HANDLE_VALUE);
        }
        Fixture().ClickSave();
        if (readOnly)
            QVERIFY(SetFileAttributesW(client.c_str(), FILE_ATTRIBUTE_NORMAL));
        else
            CloseHandle(holder);
        QCOMPARE(Boxes(), QStringList({ReadMatches, OpenFailed}));
        QCOMPARE(FormState(Form()), state);
        QVERIFY(ReadAllBytes(client) == before);
    }
#else
    // A write the system refuses is reported as a failure, never as success.
    void WriteFailureGetsItsBox() {
        Fixture().ReadClient("client.exe", {1234, -2468});
        const TBytes before = ReadAllBytes(FileNamed("client.exe"));
        const QString state = FormState(Form());
        {
            const TScopedFileSizeLimit limit(CheckFieldOffset);
            Fixture().ClickSave();
        }
        QCOMPARE(Boxes(), QStringList({ReadMatches, QStringLiteral("Failed: ") +
                                                        StampMessageFor(soWriteFailed).Text}));
        QCOMPARE(Boxes().last(), QStringLiteral("Failed: Could not write Version to file."));
        QCOMPARE(FormState(Form()), state);
        QVERIFY(ReadAllBytes(FileNamed("client.exe")) == before);
    }
#endif

    // The real modal box: the controls are as they were while it is up and change once it is
    // dismissed.
    void ControlsChangeOnlyAfterTheRealBoxIsDismissed() {
        SetMessageBoxAnswerer({});
        MakeStampedFile(FileNamed("beta.exe"), {999, -1998});
        QString text, caption, stateWhileShown;
        qsizetype buttons = 0;
        QMessageBox::Icon icon = QMessageBox::Critical;
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons().size();
            stateWhileShown = FormState(Form());
            box->buttons().value(0)->click();
        });
        Fixture().NameFile(Fixture().PathIn("beta.exe"));
        QCOMPARE(text, QStringLiteral("File version looks okay."));
        QCOMPARE(caption, QStringLiteral("File OK"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, qsizetype(1));
        QCOMPARE(stateWhileShown, StartState);
        QCOMPARE(FormState(Form()),
                 QStringLiteral("beta 11 release 10 panels 10 release 0,0,0 beta 9,99 | "
                                "Ver: 9.99b"));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TMainBehaviourTest>(argc, argv);
}

#include "MainBehaviourTest.moc"
