// Drops on the file-name field: the first local file taken whole and bare, however long its
// path; nothing taken without a local file.

#include "FileNameEditFixture.h"
#include "WindowTestMain.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace fs = std::filesystem;

class TFileNameEditDropTest : public TFileNameEditTest {
    Q_OBJECT

private slots:
    void DropTakesTheFirstFileWholeAndBare_data() {
        QTest::addColumn<QStringList>("names"); // "http:" entries are not local files
        QTest::addColumn<bool>("ontoButton");
        QTest::addColumn<int>("taken");
        QTest::newRow("one file") << QStringList{"client.exe"} << false << 0;
        QTest::newRow("path with a space") << QStringList{"my client.exe"} << false << 0;
        QTest::newRow("several files") << QStringList{"my client.exe", "client.exe"} << false << 0;
        QTest::newRow("web address first") << QStringList{"http:", "client.exe"} << false << 1;
        QTest::newRow("onto the button") << QStringList{"client.exe"} << true << 0;
    }
    void DropTakesTheFirstFileWholeAndBare() {
        QFETCH(QStringList, names);
        QFETCH(bool, ontoButton);
        QFETCH(int, taken);
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << (name == "http:" ? QUrl("http://example.org/client.exe")
                                     : FileUrl(FDir->Path() / name.toStdString()));
        bool entered = false;
        bool dropped = false;
        Drop(ontoButton ? static_cast<QWidget*>(FEdit) : Line(), urls, entered, dropped);
        QVERIFY(entered);
        QVERIFY(dropped);
        QVERIFY(!FChangedInsideDrop);
        const QString path = Native(FDir->Path() / names[taken].toStdString());
        QCOMPARE(FEdit->Text(), path);
        QCOMPARE(FChanges, std::vector<QString>{path});
    }

    // A path longer than 254 characters is taken whole: a cut one would name another file.
    void DropTakesALongPathWhole() {
        fs::path folder = FDir->Path();
        while (folder.string().size() < 300)
            folder /= std::string(40, 'd');
        fs::create_directories(folder);
        const fs::path file = folder / "client.exe";
        MakeFile(file);
        bool entered = false;
        bool dropped = false;
        Drop(Line(), {FileUrl(file)}, entered, dropped);
        QVERIFY(dropped);
        QVERIFY(FEdit->Text().size() > 300);
        QCOMPARE(FEdit->Text(), Native(file));
    }

    void DropWithoutALocalFileIsNotTaken_data() {
        QTest::addColumn<QString>("text"); // dropped text besides the web address, if any
        QTest::newRow("web address") << "";
        QTest::newRow("web address and its text") << "http://example.org/client.exe";
        QTest::newRow("a path as text") << "/data/client.exe";
    }
    void DropWithoutALocalFileIsNotTaken() {
        QFETCH(QString, text);
        for (QWidget* target : {static_cast<QWidget*>(Line()), static_cast<QWidget*>(FEdit)}) {
            QMimeData data;
            if (text.startsWith(u"http") || text.isEmpty())
                data.setUrls({QUrl("http://example.org/client.exe")});
            if (!text.isEmpty())
                data.setText(text);
            QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction | Qt::MoveAction, &data,
                                  Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(QPoint(4, 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QVERIFY(!enter.isAccepted());
            QVERIFY(!drop.isAccepted());
        }
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TFileNameEditDropTest>(argc, argv);
}

#include "FileNameEditDropTest.moc"
