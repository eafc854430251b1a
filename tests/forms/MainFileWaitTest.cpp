// The window while a read or a write of its file waits: held through the file operations' seam,
// and on POSIX also behind a real second writer's lock. Meanwhile the window paints, shows the
// wait cursor and takes no input; the box comes when the operation ends, before the controls
// change; closing ends a read at once and a write once it has ended, or, where the write
// outlasts the bound, ends the program (a child process of this test) with a line and a failure
// status, the stamp whole.

#include "FileNameEdit.h"
#include "FormFixture.h"
#include "HeldGate.h"
#include "ImageStamp.h"
#include "Main.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "TestSeams.h"
#include "WindowTestMain.h"
#include "seams/WindowSeams.h"
#include "threads/FileOperation.h"
#ifndef _WIN32
#include "ChildProcess.h"
#endif

#include <QAccessible>
#include <QCursor>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The argument that makes this program the child of the test of the write that outlasts the
// bound, followed by the file to write.
constexpr const char* WriteOutlastingTheBound = "--write-outlasting-bound";

// How standard error ends a line: Windows' C library writes a line break there as CR LF.
#ifdef _WIN32
const QString LineEnd = QStringLiteral("\r\n");
#else
const QString LineEnd = QStringLiteral("\n");
#endif

const QString BetaRead =
    QStringLiteral("beta 11 release 10 panels 10 release 0,0,0 beta 9,99 | Ver: 9.99b");

// Holds every file operation at a gate while it lives.
class THeldOperations : public THeldGate {
public:
    THeldOperations() {
        SetFileOperationHold([this] { Pass(); });
    }
    ~THeldOperations() { SetFileOperationHold({}); }
    THeldOperations(const THeldOperations&) = delete;
    THeldOperations& operator=(const THeldOperations&) = delete;
};

// Runs a step on the user-interface thread at each moment the window starts to wait for a file,
// while it lives.
class TFileWaitHeard {
public:
    explicit TFileWaitHeard(std::function<void(TFileWait)> step) {
        SetFileWaitHook(std::move(step));
    }
    ~TFileWaitHeard() { SetFileWaitHook({}); }
    TFileWaitHeard(const TFileWaitHeard&) = delete;
    TFileWaitHeard& operator=(const TFileWaitHeard&) = delete;
};

// Counts the paints a widget gets.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

bool ShowsTheWaitCursor() {
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// What the window did while the operation waited.
struct TWhileWaiting {
    bool Waited = false;
    bool WaitCursor = false;
    bool Painted = false;
    QString Text;
    QString State;
    int Boxes = -1;
};

} // namespace

class TMainFileWaitTest : public TFormTest {
    Q_OBJECT

private:
    // Runs inside the wait, once the operation has been held: tries every kind of input on the
    // window, notes what it did, then runs release.
    void WhileTheOperationWaits(THeldOperations& held, TWhileWaiting& seen,
                                std::function<void()> release) {
        QTimer::singleShot(0, &Form(), [this, &held, &seen, release] {
            seen.Waited = QTest::qWaitFor([&] { return held.Arrived() == 1; });
            seen.WaitCursor = ShowsTheWaitCursor();
            TPaintCounter counter(&Form());
            Form().update();
            seen.Painted = QTest::qWaitFor([&] { return counter.Paints > 0; });
            QTest::mouseClick(Form().BtnSave, Qt::LeftButton);
            QTest::keyClick(Form().EdtFileName->LineEdit(), Qt::Key_X);
            QTest::mouseClick(Form().RadBeta, Qt::LeftButton);
            DoAction(Form().BtnSave, QAccessibleActionInterface::pressAction());
            seen.Text = Form().EdtFileName->Text();
            seen.State = FormState(Form());
            seen.Boxes = int(Fixture().Log().Boxes.size());
            release();
        });
    }

private slots:

    // The box comes once the operation has ended, and the controls change after it, as when
    // nothing waits.
    void TheWindowAnswersWhileAnOperationWaits_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void TheWindowAnswersWhileAnOperationWaits() {
        QFETCH(bool, write);
        MakeStampedFile(FileNamed("client.exe"), {999, -1998});
        // Save writes the starting selection, 1.00.0, into the file the field names.
        if (write)
            Form().EdtFileName->SetInitialText(Fixture().PathIn("client.exe"));
        const QString before = FormState(Form());
        const QString text = Form().EdtFileName->Text();
        Fixture().Log() = {};
        TWhileWaiting seen;
        int operations = 0;
        {
            THeldOperations held;
            WhileTheOperationWaits(held, seen, [&held] { held.Open(); });
            if (write)
                Fixture().ClickSave();
            else
                Fixture().NameFile(Fixture().PathIn("client.exe"));
            // Counted once the handler has returned: an operation that an input started would
            // have been handled inside this one's wait, so it has come through the gate by now.
            operations = held.Arrived();
        }
        QVERIFY(seen.Waited);
        QVERIFY(seen.WaitCursor);
        QVERIFY(seen.Painted);
        QCOMPARE(operations, 1);
        QCOMPARE(seen.Text, write ? text : Fixture().PathIn("client.exe"));
        QCOMPARE(seen.State, before);
        QCOMPARE(seen.Boxes, 0);
        QCOMPARE(Fixture().Log().Boxes, QStringList{write ? WriteDone : ReadMatches});
        QCOMPARE(Fixture().Log().StatesWhileShown, QStringList{before});
        QCOMPARE(FormState(Form()), write ? before : BetaRead);
        QCOMPARE(StampBytesIn(FileNamed("client.exe")),
                 (write ? TVersionStamp{1000, -2000} : TVersionStamp{999, -1998}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Closing while a read waits ends the handler at once: no box, no change, the read left to
    // end unheard.
    void ClosingWhileAReadWaitsEndsAtOnce() {
        MakeStampedFile(FileNamed("client.exe"), {999, -1998});
        THeldOperations held;
        QTimer::singleShot(0, &Form(), [&] {
            if (QTest::qWaitFor([&] { return held.Arrived() == 1; }))
                Form().close();
        });
        Fixture().NameFile(Fixture().PathIn("client.exe"));
        QCOMPARE(held.Arrived(), 1);
        QVERIFY(!held.IsOpen());
        QVERIFY(!Form().isVisible());
        QVERIFY(Fixture().Log().Boxes.isEmpty());
        QCOMPARE(FormState(Form()), StartState);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Closing while a write waits ends the handler once the write has ended, whole, without
    // its box. The write is let go only once the window has begun to wait for it, hidden.
    void ClosingWhileAWriteWaitsEndsOnceTheWriteHasEnded() {
        MakeStampedFile(FileNamed("game.exe"), {999, -1998});
        THeldOperations held;
        bool hiddenWhileWaiting = false;
        const TFileWaitHeard heard([&](TFileWait wait) {
            if (wait != fwWriteAfterClose)
                return;
            hiddenWhileWaiting = !Form().isVisible();
            held.Open();
        });
        QTimer::singleShot(0, &Form(), [&] {
            if (QTest::qWaitFor([&] { return held.Arrived() == 1; }))
                Form().close();
        });
        Fixture().ClickSave();
        QVERIFY(held.IsOpen());
        QVERIFY(hiddenWhileWaiting);
        QCOMPARE(StampBytesIn(FileNamed("game.exe")), (TVersionStamp{1000, -2000}));
        QVERIFY(!Form().isVisible());
        QVERIFY(Fixture().Log().Boxes.isEmpty());
    }

    // A write that outlasts the bound once the window has closed ends the program with one line
    // and a failure status, but never between the stamp's two fields: the child's write is held
    // after its first field until this test has read that line.
    void AWriteOutlastingTheBoundEndsTheProgramWithTheStampWhole() {
        MakeStampedFile(FileNamed("game.exe"), {999, -1998});
        QProcess child;
        // Its own runtime folder, so that Qt has nothing to say of a missing one.
        const QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        child.setProcessEnvironment(environment);
        child.setReadChannel(QProcess::StandardError);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QString::fromLatin1(WriteOutlastingTheBound),
                     QString::fromStdWString(FileNamed("game.exe").wstring())});
        QVERIFY(child.waitForStarted());
        QByteArray told;
        while (!told.contains('\n') && child.waitForReadyRead(30000))
            told += child.readAllStandardError();
        // Held between the fields: the version is new, the check still old.
        QCOMPARE(StampBytesIn(FileNamed("game.exe")), (TVersionStamp{1000, -1998}));
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(30000));
        told += child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), EXIT_FAILURE);
        QCOMPARE(QString::fromLocal8Bit(told),
                 QCoreApplication::applicationName() +
                     QStringLiteral(": the window closed during a write of the stamp, and the "
                                    "write had not ended 0.05 seconds later; the system may "
                                    "still be writing the file") +
                     LineEnd);
        QCOMPARE(StampBytesIn(FileNamed("game.exe")), (TVersionStamp{1000, -2000}));
    }

#ifndef _WIN32
    // A real second writer holds the file's lock; Save waits for it with the window answering,
    // and writes once the other writer is done.
    void SaveWaitsForAnotherWritersLock() {
        MakeStampedFile(FileNamed("game.exe"), {999, -1998});
        int ready[2];
        int release[2];
        QVERIFY(pipe(ready) == 0 && pipe(release) == 0);
        const pid_t writer = fork();
        if (writer == 0) {
            close(ready[0]);
            close(release[1]);
            // Holds the lock from its read until it is told to go, then writes nothing.
            ReplaceImageStamp(
                FileNamed("game.exe"),
                [&](const TVersionStamp&) {
                    char byte = 1;
                    (void)!write(ready[1], &byte, 1);
                    (void)!read(release[0], &byte, 1);
                    return std::optional<TVersionStamp>();
                },
                false);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        char byte = 0;
        QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
        bool waitCursor = false;
        int boxesWhileWaiting = -1;
        const TFileWaitHeard heard([&](TFileWait wait) {
            if (wait != fwWaiting)
                return;
            waitCursor = ShowsTheWaitCursor();
            boxesWhileWaiting = int(Fixture().Log().Boxes.size());
            close(release[1]);
        });
        Fixture().ClickSave();
        close(ready[0]);
        int status = 0;
        waitpid(writer, &status, 0);
        QCOMPARE(ShellStatusOf(status), 0);
        QVERIFY(waitCursor);
        QCOMPARE(boxesWhileWaiting, 0);
        QCOMPARE(Fixture().Log().Boxes, QStringList{WriteDone});
        QCOMPARE(StampBytesIn(FileNamed("game.exe")), (TVersionStamp{1000, -2000}));
    }
#endif
};

// The child of AWriteOutlastingTheBoundEndsTheProgramWithTheStampWhole: the window saves the
// file, its write held after the first field until standard input ends; the window closes once
// the write is held there, and the program waits for the write for a short bound only. Returns
// only where the program did not end by itself.
int RunWriteOutlastingTheBound(int argc, char** argv, const char* file) {
    TApplication application(argc, argv);
    // No box may come; one that does is told where the test reads the child's line.
    SetMessageBoxAnswerer(
        [](const TShownBox& box) { std::fprintf(stderr, "box: %s\n", qPrintable(box.Text)); });
    SetWriteWaitBound(std::chrono::milliseconds(50));
    TFrmMain form;
    form.EdtFileName->SetInitialText(QString::fromLocal8Bit(file));
    form.show();
    std::vector<TWriteFault> faults(2);
    faults[1].Before = [&form] {
        QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
        while (std::getchar() != EOF) {
        }
    };
    PlanWriteFaults(std::move(faults));
    QTest::mouseClick(form.BtnSave, Qt::LeftButton);
    return 3;
}

int main(int argc, char** argv) {
    for (int index = 1; index + 1 < argc; ++index)
        if (std::string_view(argv[index]) == WriteOutlastingTheBound)
            return RunWriteOutlastingTheBound(argc, argv, argv[index + 1]);
    return RunWindowTest<TMainFileWaitTest>(argc, argv);
}

#include "MainFileWaitTest.moc"
