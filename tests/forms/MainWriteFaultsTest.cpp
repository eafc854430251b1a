// Save when the write cannot be whole: a file size limit inside the version field (which the
// system also enforces with SIGXFSZ), and another program that changes the file's length just
// before the write. The window tells each in a "Failed" box and goes on; the file keeps its old
// stamp wherever the write alone decides it.

#include "FormFixture.h"
#include "Main.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "TestSeams.h"
#include "WindowTestMain.h"
#ifndef _WIN32
#include "ChildProcess.h"
#endif

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <memory>

Q_DECLARE_METATYPE(TVersionStamp)

namespace fs = std::filesystem;

namespace {

const TVersionStamp Stored{1234, -2468}; // D2 04 00 00: Save after one pick writes D3 04 00 00

#ifndef _WIN32
// Whether the process ignores SIGXFSZ, as the system reports it.
bool IgnoresFileSizeSignal(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("SigIgn:")) {
            bool read = false;
            const qulonglong ignored = line.mid(7).trimmed().toULongLong(&read, 16);
            return read && (ignored >> (SIGXFSZ - 1) & 1) != 0;
        }
    }
    return false;
}
#endif

} // namespace

class TMainWriteFaultsTest : public TFormTest {
    Q_OBJECT

private:
    fs::path Client() { return Fixture().Folder() / "client.exe"; }

    // Reads the stored stamp and picks the next release minor, so that Save writes another.
    void ReadAndPickAnother() {
        Fixture().ReadClient(QStringLiteral("client.exe"), Stored);
        Form().RelVerMinor->setFocus();
        QTest::keyClick(Form().RelVerMinor, Qt::Key_Down);
        QCOMPARE(Form().LblVersion->text(), QStringLiteral("Ver: 1.23.5"));
    }

private slots:
    void cleanup() {
        PlanWriteFaults({});
        DropWindow();
    }

#ifndef _WIN32
    // The system stores the version's two bytes below the limit, refuses the rest and sends
    // SIGXFSZ, which the window ignores as it starts: the box, and the stamp as it was.
    void SizeLimitInsideTheVersionField() {
        ReadAndPickAnother();
        const TBytes before = ReadAllBytes(Client());
        const QString state = FormState(Form());
        {
            // Only the limit: SIGXFSZ stays as the test program's start, the window's, set it.
            const TScopedFileSizeLimit limit(VersionFieldOffset + 2, fzSignalAsSetUp);
            Fixture().ClickSave();
        }
        QCOMPARE(Boxes(), QStringList({ReadMatches, QStringLiteral("Failed: Could not write "
                                                                   "Version to file.")}));
        QCOMPARE(FormState(Form()), state);
        QCOMPARE(StampBytesIn(Client()), Stored);
        QVERIFY(ReadAllBytes(Client()) == before);
        // Still at work: the next Save, without the limit, writes the stamp.
        Fixture().ClickSave();
        QCOMPARE(Boxes().last(), QStringLiteral("Complete: File Version update success."));
        QCOMPARE(StampBytesIn(Client()), (TVersionStamp{1235, -2470}));
    }

    // The program itself, started with SIGXFSZ at its default, ignores it from its start on.
    void ProgramIgnoresTheSizeLimitSignal() {
        QProcess program;
        program.setWorkingDirectory(QString::fromStdString(Fixture().Folder().string()));
        program.setChildProcessModifier([] { signal(SIGXFSZ, SIG_DFL); });
        program.start(QStringLiteral(TALMOOR_WINDOW_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        const qint64 pid = program.processId();
        QTRY_VERIFY_WITH_TIMEOUT(IgnoresFileSizeSignal(pid), 60000);
        program.kill();
        QVERIFY(program.waitForFinished());
    }
#endif

    // Another program cuts the file short between the window's last look at its size and the
    // version's write, which lengthens it again: the box says so instead of "success".
    void FileCutShortMeanwhile() {
        ReadAndPickAnother();
        const fs::path client = Client();
        std::vector<TWriteFault> faults(1);
        faults[0].Before = [client] { fs::resize_file(client, 2 * 1024 * 1024); };
        PlanWriteFaults(std::move(faults));
        Fixture().ClickSave();
        QCOMPARE(Boxes(), QStringList({ReadMatches,
                                       QStringLiteral("Failed: Another program changed the file's "
                                                      "length while the stamp was written. The "
                                                      "file may be damaged and its stamp lost.")}));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TMainWriteFaultsTest>(argc, argv);
}

#include "MainWriteFaultsTest.moc"
