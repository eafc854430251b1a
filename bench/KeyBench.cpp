// Times the window's answer to keys in its file-name field, in one process on the offscreen
// platform: each key to the box it brings up painted, against a plain line edit whose every
// change opens a message box (the floor), the two taking turns key by key; the first key in
// folders of many entries; and the longest the user-interface thread went without turning its
// event loop while the suggestion list filled; and a key that matches none of a million listed
// entries; and the file dialog opened and moved on big folders. Writes the raw figures as JSON.
//
// bench_window_keys --json FILE --folder FOLDER [--rounds N] [--keys-only]
//
// --keys-only times the keys into the small folder alone, to compare two builds quickly.

#include "Application.h"
#include "FileNameEdit.h"
#include "Main.h"
#include "dialogs/OpenFileDialog.h"
#include "startup/SessionBus.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

QElapsedTimer Clock;

double Now() {
    return double(Clock.nsecsElapsed()) / 1e6;
}

// Closes every message box once its first paint has been flushed, and notes when that was.
class TBoxCloser : public QObject {
public:
    std::optional<double> LastPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr || event->type() != QEvent::Paint || box->property("closing").toBool())
            return false;
        box->setProperty("closing", true);
        QMetaObject::invokeMethod(
            box,
            [this, box] {
                LastPainted = Now();
                box->done(0);
            },
            Qt::QueuedConnection);
        return false;
    }
};

// The longest time between two turns of the event loop, from when it is started.
class TStallMeter : public QObject {
public:
    TStallMeter() {
        FTimer.setInterval(0);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const double now = Now();
            Longest = std::max(Longest, now - FLast);
            FLast = now;
        });
    }
    void Start() {
        Longest = 0;
        FLast = Now();
        FTimer.start();
    }
    void Stop() { FTimer.stop(); }
    double Longest = 0;

private:
    QTimer FTimer;
    double FLast = 0;
};

// The floor: a plain line edit whose every change opens a message box.
class TFloorWindow : public QWidget {
public:
    TFloorWindow() : FEdit(new QLineEdit(this)) {
        connect(FEdit, &QLineEdit::textChanged, this, [this] {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Failed"),
                            QStringLiteral("Could not open game.exe file."), QMessageBox::Ok, this);
            box.exec();
        });
    }
    QLineEdit* Edit() const { return FEdit; }

private:
    QLineEdit* FEdit;
};

// The time from a key to its box painted, in ms; none where no box came.
std::optional<double> KeyToBox(TBoxCloser& closer, QWidget* window, QLineEdit* line, char key) {
    window->activateWindow();
    line->setFocus();
    closer.LastPainted.reset();
    const double start = Now();
    QTest::keyClick(line, key);
    if (!closer.LastPainted)
        return std::nullopt;
    return *closer.LastPainted - start;
}

// Turns the event loop until the condition holds or the time is up; gives whether it holds.
// QTest's own waits sleep between their looks, which the stall meter would count.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    look.start(1);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

QJsonArray AsJson(const QList<double>& values) {
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

// Key by key into a folder of a few files, the window and the floor taking turns.
QJsonObject PerKeystroke(TBoxCloser& closer, const QString& folder, int rounds) {
    TFrmMain form;
    TFloorWindow floor;
    form.show();
    floor.show();
    QLineEdit* line = form.EdtFileName->LineEdit();
    const QString typed = QDir::toNativeSeparators(folder + QStringLiteral("/client-b.exe"));
    QList<double> window;
    QList<double> plain;
    for (int round = 0; round < rounds; ++round) {
        const qsizetype at = round % typed.size();
        if (at == 0) {
            form.EdtFileName->SetInitialText(QString());
            const QSignalBlocker quiet(floor.Edit());
            floor.Edit()->clear();
        }
        const char key = typed[at].toLatin1();
        if (const auto time = KeyToBox(closer, &form, line, key))
            window << *time;
        if (const auto time = KeyToBox(closer, &floor, floor.Edit(), key))
            plain << *time;
    }
    return {{"window", AsJson(window)},
            {"floor", AsJson(plain)},
            {"window_median", Median(window)},
            {"floor_median", Median(plain)}};
}

// A folder of that many empty files, f000000.exe on, made once.
QString FolderOfEntries(const QString& parent, int entries) {
    const QString folder = parent + QStringLiteral("/entries-%1").arg(entries);
    if (QFile::exists(folder + QStringLiteral("/done")))
        return folder;
    QDir().mkpath(folder);
    for (int index = 0; index < entries; ++index) {
        const QByteArray name =
            QFile::encodeName(folder + QStringLiteral("/f%1.exe").arg(index, 6, 10, QChar(u'0')));
        const int file = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        if (file >= 0)
            ::close(file);
    }
    QFile done(folder + QStringLiteral("/done"));
    done.open(QIODevice::WriteOnly);
    return folder;
}

// In a fresh window: the folder's path typed up to its trailing separator and its box answered,
// then one letter. Gives that key to its box painted, the time until the list offered every
// entry, and the longest stall of the event loop from the key until then.
QJsonObject FirstKey(TBoxCloser& closer, const QString& folder, int entries) {
    TFrmMain form;
    form.show();
    QLineEdit* line = form.EdtFileName->LineEdit();
    form.EdtFileName->SetInitialText(QDir::toNativeSeparators(folder));
    KeyToBox(closer, &form, line, '/');
    TStallMeter stalls;
    stalls.Start();
    const double start = Now();
    const std::optional<double> toBox = KeyToBox(closer, &form, line, 'f');
    // The box has gone: the window manager would give the window the keyboard back.
    form.activateWindow();
    QAbstractItemView* list = form.EdtFileName->Completer()->popup();
    const bool offered =
        WaitUntil([&] { return list->isVisible() && list->model()->rowCount() == entries; }, 60000);
    const double toList = Now() - start;
    // A little longer, for whatever the list does once it shows.
    WaitUntil([] { return false; }, 100);
    stalls.Stop();
    return {{"entries", entries},
            {"key_to_box", toBox ? *toBox : -1},
            {"key_to_list", offered ? toList : -1},
            {"longest_stall", stalls.Longest}};
}

// In a fresh window whose list offers every entry of the folder: one more letter that matches
// none. Gives that key to its box painted and the longest stall of the event loop from the key
// until 3 s after it, long enough for a listing of the folder that the key might start to end
// and reach the list.
QJsonObject NonMatchingKey(TBoxCloser& closer, const QString& folder, int entries) {
    TFrmMain form;
    form.show();
    QLineEdit* line = form.EdtFileName->LineEdit();
    form.EdtFileName->SetInitialText(QDir::toNativeSeparators(folder + u'/'));
    KeyToBox(closer, &form, line, 'f');
    form.activateWindow();
    QAbstractItemView* list = form.EdtFileName->Completer()->popup();
    const bool offered = WaitUntil(
        [&] { return list->isVisible() && list->model()->rowCount() == entries; }, 120000);
    TStallMeter stalls;
    stalls.Start();
    const std::optional<double> toBox = KeyToBox(closer, &form, line, 'x');
    form.activateWindow();
    WaitUntil([] { return false; }, 3000);
    stalls.Stop();
    return {{"entries", entries},
            {"listed", offered},
            {"key_to_box", toBox ? *toBox : -1},
            {"longest_stall", stalls.Longest}};
}

// The program's resident memory in MiB.
double ResidentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576 : -1;
}

// Turns the event loop until the open dialog's list holds that many entries of its folder, and
// 100 ms more; gives the time from start until it held them, or -1.
double UntilTheDialogLists(TOpenFileDialog* dialog, int entries, double start) {
    const QAbstractItemModel* rows = dialog->findChild<QAbstractItemView*>("entries")->model();
    const bool listed = WaitUntil([&] { return rows->rowCount() >= entries; }, 120000);
    const double took = Now() - start;
    WaitUntil([] { return false; }, 100);
    return listed ? took : -1;
}

// The file dialog from the field: opened on a folder of 10,000 entries, then moved into one of
// 100,000 as a double click would. For each, the time until the dialog listed every entry and
// the longest stall of the event loop from the step until 100 ms after; and the program's
// resident memory before the dialog opened and once it had closed.
QJsonObject FileDialog(const QString& opened, const QString& browsed) {
    TFrmMain form;
    form.show();
    form.EdtFileName->SetInitialText(QDir::toNativeSeparators(opened + QStringLiteral("/f.exe")));
    QCoreApplication::processEvents();
    const double before = ResidentMiB();
    TStallMeter stalls;
    double start = 0;
    QJsonObject open;
    QJsonObject browse;
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<TOpenFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        open = {{"entries", 10000},
                {"listed", UntilTheDialogLists(dialog, 10000, start)},
                {"longest_stall", stalls.Longest}};
        stalls.Start();
        start = Now();
        dialog->SetFolder(browsed);
        browse = {{"entries", 100000},
                  {"listed", UntilTheDialogLists(dialog, 100000, start)},
                  {"longest_stall", stalls.Longest}};
        dialog->reject();
    });
    stalls.Start();
    start = Now();
    form.EdtFileName->Browse();
    stalls.Stop();
    QCoreApplication::processEvents();
    return {{"open", open},
            {"browse", browse},
            {"memory_before", before},
            {"memory_after", ResidentMiB()}};
}

// The first key in big folders, a key that matches none of a million entries, and the dialog.
void AddFolderFigures(TBoxCloser& closer, const QString& parent, QJsonObject& result) {
    QJsonArray first;
    for (const int entries : {10000, 100000})
        for (int run = 0; run < 5; ++run)
            first.append(FirstKey(closer, FolderOfEntries(parent, entries), entries));
    result.insert("first_key", first);
    QJsonArray nonMatching;
    for (int run = 0; run < 3; ++run)
        nonMatching.append(NonMatchingKey(closer, FolderOfEntries(parent, 1000000), 1000000));
    result.insert("non_matching_key", nonMatching);
    result.insert("file_dialog",
                  FileDialog(FolderOfEntries(parent, 10000), FolderOfEntries(parent, 100000)));
}

} // namespace

int main(int argc, char** argv) {
    WithoutLaunchedSessionBus();
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Talmoor Version setter."));
    QString json;
    QString parent;
    int rounds = 200;
    QStringList arguments = QCoreApplication::arguments();
    const bool keysOnly = arguments.removeAll(QStringLiteral("--keys-only")) > 0;
    for (qsizetype index = 1; index + 1 < arguments.size(); index += 2) {
        if (arguments[index] == u"--json")
            json = arguments[index + 1];
        else if (arguments[index] == u"--folder")
            parent = arguments[index + 1];
        else if (arguments[index] == u"--rounds")
            rounds = arguments[index + 1].toInt();
    }
    if (json.isEmpty() || parent.isEmpty()) {
        std::fputs(
            "usage: bench_window_keys --json FILE --folder FOLDER [--rounds N] [--keys-only]\n",
            stderr);
        return 2;
    }
    Clock.start();
    TBoxCloser closer;
    application.installEventFilter(&closer);
    const QString small = parent + QStringLiteral("/small");
    QDir().mkpath(small);
    for (const char* name : {"client-a.exe", "game.exe", "readme.txt"})
        QFile(small + u'/' + QLatin1String(name)).open(QIODevice::WriteOnly);
    QJsonObject result{{"per_keystroke", PerKeystroke(closer, small, rounds)}};
    if (!keysOnly)
        AddFolderFigures(closer, parent, result);
    QFile out(json);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QJsonDocument(result).toJson());
    return 0;
}
