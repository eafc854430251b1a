// The file-name field on a real window: changes, line breaks, drops, the file-open dialog
// through its seam and for real, the path suggestions, hints and accessibility.

#include "FileNameEdit.h"
#include "Application.h"
#include "DialogStartCheck.h"
#include "FileDialog.h"
#include "FileNamePath.h"
#include "FolderEntries.h"
#include "HeldListing.h"
#include "MessageBox.h"
#include "ModalAnswer.h"
#include "OfferedEntries.h"
#include "OpenFileDialog.h"
#include "ScopedAnswerer.h"
#include "TestFiles.h"
#include "WindowTestMain.h"
#include "accessibility/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Works a file-name field in a window by keys, pastes, drops and dialogs, then checks its text,
// the Change signals it raised and the dialog requests it made. The fixture builds a new temporary
// folder, window and field for each row and records signals in FChanges and requests in FRequests.
// Dialog requests are answered with FAnswer until a test puts an empty TDialogAnswerer over the
// recorder to get the real dialog. Suggestion lists come from folders on disk and arrive later
// than the keys, so those tests wait for the list, and some hold a listing back at a gate to fix
// the order of events.
const QString ExeFilter = QStringLiteral("Vask Game Executables (*.exe)");
// The first parentheses belong to the filter's name and the second hold its pattern, with *.*
// turned into a plain *.
const QString AllFilter = QStringLiteral("All files (*.*) (*)");

// The field shows paths with the system's separator, so expected paths pass through here before
// they are compared.
QString Native(const fs::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path.string()));
}

QUrl FileUrl(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

// A few bytes are enough, since the tests here look at names and existence, not at contents.
void MakeFile(const fs::path& path) {
    MakePatternFile(path, 16);
}

// Types a name into the real dialog's file-name box and presses Return, as a user does.
void TypeIntoFileDialog(TOpenFileDialog* dialog, const QString& name) {
    auto* box = dialog->findChild<QLineEdit*>("fileName");
    if (!box || !QTest::qWaitForWindowActive(dialog)) {
        dialog->reject();
        return;
    }
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, name);
    QTest::keyClick(box, Qt::Key_Return);
}

// Asks the file system for the dialog's start the given way while it lives.
class TScopedStartAsk {
public:
    explicit TScopedStartAsk(TDialogStartAsk ask) { SetDialogStartAsk(std::move(ask)); }
    ~TScopedStartAsk() { SetDialogStartAsk({}); }
    TScopedStartAsk(const TScopedStartAsk&) = delete;
    TScopedStartAsk& operator=(const TScopedStartAsk&) = delete;
};

} // namespace

class TFileNameEditTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTempDir> FDir;
    std::unique_ptr<QWidget> FWindow;
    TFileNameEdit* FEdit = nullptr;
    QPushButton* FOther = nullptr;
    std::vector<QString> FChanges;
    bool FChangedInsideDrop = false;
    std::vector<TOpenFileRequest> FRequests;
    // Set by a test before it opens the dialog, and given back for each recorded request.
    TOpenFileAnswer FAnswer;
    // The current folder belongs to the whole process, so it is noted here and put back after
    // tests that move it.
    QString FStartFolder;
    // Records each request and gives FAnswer, until a test asks for the real dialog.
    std::optional<TDialogAnswerer> FDialogs;

    // A folder of 3,000 entries, f0000.exe to f2999.exe (made in reverse order), and g.exe;
    // made once for every row that needs it, since making it costs more than any row.
    std::unique_ptr<TTempDir> FManyEntries;
    const fs::path& ManyEntries() {
        // Filled at the first call and kept in a member, so later rows get the same folder.
        if (!FManyEntries) {
            FManyEntries = std::make_unique<TTempDir>();
            // Counting down makes the order of creation the opposite of the name order, so a
            // sorted list cannot come from creation order by luck. The number is padded to four
            // digits, so 7 gives f0007.exe and sorting by name agrees with sorting by number.
            for (int index = 2999; index >= 0; --index)
                MakeFile(FManyEntries->Path() /
                         QStringLiteral("f%1.exe").arg(index, 4, 10, QChar(u'0')).toStdString());
            // Does not begin with f, so typing "f" has to offer 3,000 entries and not 3,001.
            MakeFile(FManyEntries->Path() / "g.exe");
        }
        return FManyEntries->Path();
    }

    QLineEdit* Line() const { return FEdit->LineEdit(); }
    QString Tmp() const { return Native(FDir->Path()); }
    // "%1" in a text stands for the temporary folder; "/" for the system's separator.
    QString InTmp(const QString& text) const {
        // Works on a copy, since replace changes the string in place. With /tmp/t as the folder,
        // "%1/sub" becomes /tmp/t/sub on a system that uses the slash.
        return QDir::toNativeSeparators(QString(text).replace("%1", Tmp()));
    }
    // Needs at least one recorded request, since back() on an empty vector is undefined.
    const TOpenFileRequest& LastRequest() const { return FRequests.back(); }

    // Keyboard focus needs an active window. A failing QVERIFY in a helper returns from the helper
    // alone: the failure is recorded and the calling test goes on.
    void ShowActive() {
        FWindow->show();
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    }

    void Drop(QWidget* target, const QList<QUrl>& urls, bool& entered, bool& dropped) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(4, 4);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        entered = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        const QString before = FEdit->Text();
        QApplication::sendEvent(target, &drop);
        dropped = drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
        // The shell waits for the drop's answer: nothing of the drop is done before it has it.
        FChangedInsideDrop = FEdit->Text() != before;
        QCoreApplication::processEvents();
    }

    // Types text into the empty, focused field.
    QAbstractItemView* TypeIntoEmptyField(const QString& text) {
        ShowActive();
        Line()->setFocus();
        // Clears the field without a Change, so FChanges later holds just the keystrokes.
        FEdit->SetInitialText(QString());
        QTest::keyClicks(Line(), text);
        // Read after the typing, because the completer is not made until the first key. The text
        // therefore must not be empty.
        return FEdit->Completer()->popup();
    }

    // Types text at the end of the focused field, which holds start; only the typed keys ask
    // for suggestions.
    QAbstractItemView* TypeAfter(const QString& start, const QString& text) {
        ShowActive();
        Line()->setFocus();
        FEdit->SetInitialText(start);
        Line()->end(false);
        QTest::keyClicks(Line(), text);
        return FEdit->Completer()->popup();
    }

    // Types text into the empty, focused field and waits until the list offers that many paths.
    QAbstractItemView* TypeForSuggestions(const QString& text, int offered) {
        QAbstractItemView* popup = TypeIntoEmptyField(text);
        // A time-out gives only a warning here, with the number that was expected; the caller's
        // own comparisons then fail. The row count is part of the condition because a list may
        // show before it has the entries for the last key.
        if (!QTest::qWaitFor(
                [&] { return popup->isVisible() && popup->model()->rowCount() == offered; }))
            qWarning("the suggestion list did not offer %d paths", offered);
        return popup;
    }

private slots:
    // Runs before each test and each data row, so tests may change the folder and the field
    // freely.
    void init() {
        FDir = std::make_unique<TTempDir>();
        fs::create_directory(FDir->Path() / "sub");
        MakeFile(FDir->Path() / "client.exe");
        MakeFile(FDir->Path() / "my client.exe");
        FWindow = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(FWindow.get());
        // The child widgets belong to the window, so resetting FWindow later deletes them along
        // with the layout.
        FOther = new QPushButton(QStringLiteral("Save"), FWindow.get());
        FEdit = new TFileNameEdit(FWindow.get());
        layout->addWidget(FOther);
        layout->addWidget(FEdit);
        FEdit->SetFilter(QStringLiteral("Vask Game Executables|*.exe|All files (*.*)|*.*"));
        FEdit->SetInitialText(QStringLiteral("game.exe"));
        FChanges.clear();
        // The text is read inside the handler, so an entry is what a listener would see at that
        // moment, not the final text.
        connect(FEdit, &TFileNameEdit::Change, this, [this] { FChanges.push_back(FEdit->Text()); });
        FRequests.clear();
        FAnswer = {};
        FDialogs.emplace([this](const TOpenFileRequest& request) {
            FRequests.push_back(request);
            return FAnswer;
        });
        FStartFolder = QDir::currentPath();
    }

    // Runs once after the last test, unlike cleanup, so the large folder survives from row to row.
    void cleanupTestCase() { FManyEntries.reset(); }

    // The order matters: the current folder is moved away first, because some tests set it to the
    // temporary folder and Windows cannot remove a current folder. The window goes before the
    // folder that its field may still refer to.
    void cleanup() {
        FDialogs.reset();
        QDir::setCurrent(FStartFolder);
        FWindow.reset();
        FDir.reset();
    }

    // --- changes ---

    void TypingRaisesOneChangePerKeystroke() {
        FEdit->SetInitialText(QString());
        QTest::keyClicks(Line(), "ab");
        QTest::keyClick(Line(), Qt::Key_Backspace);
        // Three keys give three entries, the last one for the Backspace that turns "ab" back into
        // "a".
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
        // The field starts with the very path that each road then delivers again, so any entry in
        // FChanges is a false change.
        FEdit->SetInitialText(path);
        if (road == u"set") {
            FEdit->SetText(path);
        } else if (road == u"pasted with a line break") {
            // The line break makes the pasted text differ from the shown one until it is cut, so
            // the comparison with the old text has to come after the cut.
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
        // Cut at the line break this is "other.exe" again, so three calls leave one change.
        FEdit->SetText(QStringLiteral("other.exe\r\n"));
        QCOMPARE(FChanges, (std::vector<QString>{"other.exe"}));
    }

    // The starting text raises nothing, and counts as the text already there afterwards.
    void InitialTextRaisesNothing() {
        FEdit->SetInitialText(QStringLiteral("start.exe"));
        QCOMPARE(FEdit->Text(), QStringLiteral("start.exe"));
        // Compared against the starting text, which shows that it was stored as the current text
        // and not merely displayed.
        FEdit->SetText(QStringLiteral("start.exe"));
        QVERIFY(FChanges.empty());
    }

    // The text is cut at its first line break after the paste has been put in, so whatever stood
    // behind the cursor goes too. With the cursor at 4 in "game.exe", pasting "X\nY" makes
    // "gameX\nY.exe", and the cut leaves "gameX".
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
        // One entry, so the uncut text is not announced before the cut one.
        QCOMPARE(FChanges, std::vector<QString>{result});
    }

    void EnterTypesNoLineBreak() {
        // Return is the main key and Enter the one on the keypad; Qt gives them different codes,
        // so both are tried.
        QTest::keyClick(Line(), Qt::Key_Return);
        QTest::keyClick(Line(), Qt::Key_Enter);
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
    }

    // A fault in a handler of the change, raised from inside the field's own handling of a key
    // or a drop, reaches the exception box; the field keeps the new text and goes on working.
    void FaultInAChangeHandlerIsShownAndTheFieldGoesOn() {
        std::vector<TShownBox> boxes;
        // Covers the box handling for the whole test, so a fault in a handler is collected here
        // and no real box stops the run.
        const TBoxAnswerer recorder([&boxes](const TShownBox& box) { boxes.push_back(box); });
        // Connected after the recording handler from init, and direct connections run in that
        // order, so FChanges has its entry before this one throws.
        const QMetaObject::Connection thrower = connect(
            FEdit, &TFileNameEdit::Change, this, [] { throw EPlatformError("Handler failed"); });
        QApplication::clipboard()->setText(QStringLiteral("pasted.exe\n"));
        Line()->selectAll();
        QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
        bool entered = false;
        bool dropped = false;
        Drop(Line(), {FileUrl(FDir->Path() / "client.exe")}, entered, dropped);
        // Taken out before the last key, which then has to pass as an ordinary change.
        disconnect(thrower);
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[0].Text, QStringLiteral("Handler failed."));
        QCOMPARE(boxes[0].Icon, bxStop);
        QCOMPARE(FEdit->Text(), Native(FDir->Path() / "client.exe"));
        QTest::keyClick(Line(), Qt::Key_X);
        // The last key added one "x", so the text without its last character is the dropped path:
        // pasted name, path, path with "x".
        QCOMPARE(FChanges,
                 (std::vector<QString>{"pasted.exe", FEdit->Text().chopped(1), FEdit->Text()}));
    }

    void FaultWhileTheDialogOpensIsShownAndTheTextKept() {
        std::vector<TShownBox> boxes;
        const TBoxAnswerer recorder([&boxes](const TShownBox& box) { boxes.push_back(box); });
        // Covers the recorder from init in this scope. The return type is written out because a
        // body that just throws would be deduced as void.
        const TDialogAnswerer failing([](const TOpenFileRequest&) -> TOpenFileAnswer {
            throw EPlatformError("Dialog failed");
        });
        ShowActive();
        QTest::mouseClick(FEdit->Button(), Qt::LeftButton);
        QTest::keyClick(Line(), Qt::Key_Down, Qt::AltModifier);
        // One box for the click and one for Alt+Down, so the first failure does not keep the
        // dialog from being asked for again.
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[1].Text, QStringLiteral("Dialog failed."));
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
    }

    // --- drops ---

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
        // Each round adds a separator and 40 letters, 41 characters, so the path grows past 300
        // while a single folder name stays short enough for common file systems.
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

    // The text column picks what the drop carries: empty for the address alone, an http text for
    // address and text, and a path for text without an address.
    void DropWithoutALocalFileIsNotTaken_data() {
        QTest::addColumn<QString>("text"); // dropped text besides the web address, if any
        QTest::newRow("web address") << "";
        QTest::newRow("web address and its text") << "http://example.org/client.exe";
        QTest::newRow("a path as text") << "/data/client.exe";
    }
    void DropWithoutALocalFileIsNotTaken() {
        QFETCH(QString, text);
        // Both parts are tried because a QLineEdit takes dropped text by default, so the refusal
        // has to hold there as well as on the surrounding field.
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
            // Read after both events are sent. Neither may be accepted, or the drag source would
            // believe that something was taken.
            QVERIFY(!enter.isAccepted());
            QVERIFY(!drop.isAccepted());
        }
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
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
        // This function runs inside ShowMessageBox, while the box counts as up, so the three roads
        // are tried at exactly that time. The text is copied out and compared later, because a
        // QCOMPARE in here would return from the function and not from the test.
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
        // The same call works once the box has gone, so it was the box that held the text and not
        // the text itself.
        FEdit->SetText(QStringLiteral("other.exe"));
        QCOMPARE(FChanges, std::vector<QString>{"other.exe"});
    }

    // --- the dialog, through its seam ---

    void FiltersBecomeQtNameFilters_data() {
        // The string alternates names and patterns, split by bars. Semicolons between patterns
        // become spaces, and a name with an empty pattern is dropped: "Programs|*.exe|Odd|" leaves
        // one filter.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("nameFilters");
        QTest::newRow("the field's filter") << "Vask Game Executables|*.exe|All files (*.*)|*.*"
                                            << QStringList{ExeFilter, AllFilter};
        QTest::newRow("several patterns")
            << "Programs|*.exe;*.com" << QStringList{"Programs (*.exe *.com)"};
        QTest::newRow("name without patterns")
            << "Programs|*.exe|Odd|" << QStringList{"Programs (*.exe)"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void FiltersBecomeQtNameFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, nameFilters);
        QCOMPARE(QtNameFilters(filter), nameFilters);
    }

    // An empty startFolder or fileName means the text handed nothing for that part, and a new
    // field has nothing remembered to put there.
    void DialogRequestFollowsTheFieldText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("bare name: the dialog's own folder") << "game.exe"
                                                            << ""
                                                            << "game.exe";
        QTest::newRow("existing file") << "%1/client.exe"
                                       << "%1"
                                       << "%1/client.exe";
        QTest::newRow("quoted path") << "\"%1/my client.exe\""
                                     << "%1"
                                     << "%1/my client.exe";
        // The file exists under the whole text, so the space is taken as part of the name.
        QTest::newRow("unquoted existing path with a space") << "%1/my client.exe"
                                                             << "%1"
                                                             << "%1/my client.exe";
        // Nothing exists under the whole text, so it ends at the first space: "%1/new client.exe"
        // hands over "%1/new". The row relies on a temporary folder without a space in its path.
        QTest::newRow("unquoted missing path ends at its first space") << "%1/new client.exe"
                                                                       << "%1"
                                                                       << "%1/new";
        // With the separator at the end the folder itself is opened; in the next row, without it,
        // the parent is opened. Neither puts a folder's name in the file-name box.
        QTest::newRow("ends in a separator") << "%1/sub/"
                                             << "%1/sub"
                                             << "";
        QTest::newRow("names a folder") << "%1/sub"
                                        << "%1"
                                        << "";
        QTest::newRow("relative path with a folder") << "sub/x.exe"
                                                     << "%1/sub"
                                                     << "%1/sub/x.exe";
        QTest::newRow("folder does not exist") << "%1/missing/x.exe"
                                               << ""
                                               << "%1/missing/x.exe";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // Giving "%1" as the first argument puts the marker back in, so InTmp can fill in the
        // folder later. Both arguments are replaced in one pass, so the new "%1" is not replaced
        // again: "<" gives "%1/a<b.exe".
        for (const char* forbidden : {"<", ">", "\"", "?", "*", "|"})
            QTest::addRow("holds %s", forbidden)
                << QStringLiteral("%1/a%2b.exe").arg("%1", forbidden) << ""
                << "";
    }
    void DialogRequestFollowsTheFieldText() {
        QFETCH(QString, text);
        QFETCH(QString, startFolder);
        QFETCH(QString, fileName);
        // The relative row is resolved against the current folder; cleanup puts the old one back.
        QDir::setCurrent(Tmp());
        FEdit->SetInitialText(InTmp(text));
        FEdit->Browse();
        QCOMPARE(FRequests.size(), size_t(1));
        QCOMPARE(LastRequest().Title, QStringLiteral("Browse"));
        QCOMPARE(LastRequest().Filters, (QStringList{ExeFilter, AllFilter}));
        QCOMPARE(LastRequest().SelectedFilter, ExeFilter);
        QCOMPARE(LastRequest().StartFolder, InTmp(startFolder));
        QCOMPARE(LastRequest().FileName, InTmp(fileName));
    }

    // On Windows the folder separator is the backslash: a forward slash is one of the characters
    // that keep the field's path from the dialog there, while the backslash and the drive's colon
    // of a native path hand it over.
    void WindowsSeparatorsAndTheDialog_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("handed");
        QTest::newRow("backslash") << "\\" << true;
        QTest::newRow("forward slash") << "/" << false;
    }
    void WindowsSeparatorsAndTheDialog() {
#ifndef Q_OS_WIN
        // QSKIP returns from the test, so on other systems the code below is compiled but not run.
        QSKIP("only Windows keeps a path with a forward slash from the dialog");
#endif
        QFETCH(QString, separator);
        QFETCH(bool, handed);
        const QString folder = QDir::toNativeSeparators(Tmp());
        // Makes sure that the path has a drive colon, so the backslash row also shows that the
        // colon does not hold the path back.
        QVERIFY(folder.contains(u':'));
        FEdit->SetInitialText(folder + separator + QStringLiteral("client.exe"));
        FEdit->Browse();
        QCOMPARE(LastRequest().StartFolder, handed ? folder : QString());
        QCOMPARE(LastRequest().FileName,
                 handed ? folder + QStringLiteral("\\client.exe") : QString());
    }

    void DialogKeepsFolderAndFileNameWhenTheTextHandsNothing() {
        FEdit->SetInitialText(InTmp("%1/client.exe"));
        FEdit->Browse();
        // The bar keeps this text from the dialog, so the second request has to repeat what the
        // first one left behind. The steps share one field on purpose, as the memory is in the
        // field.
        FEdit->SetInitialText(InTmp("%1/a|b.exe"));
        FEdit->Browse();
        QCOMPARE(LastRequest().StartFolder, Tmp());
        QCOMPARE(LastRequest().FileName, InTmp("%1/client.exe"));
        // A path into a missing folder hands its name but leaves the folder as it was.
        FEdit->SetInitialText(InTmp("%1/missing/y.exe"));
        FEdit->Browse();
        QCOMPARE(LastRequest().StartFolder, Tmp());
        QCOMPARE(LastRequest().FileName, InTmp("%1/missing/y.exe"));
    }

    // The dialog's start is asked of the file system off the user-interface thread: while that
    // does not answer, the dialog opens with the text alone (the folder it had, the path whole
    // in its file-name box), and Browse again starts no second question.
    void DialogOpensWhileTheFileSystemDoesNotAnswer() {
        THeldGate gate;
        const TScopedStartAsk held([&gate](const QString& text) {
            gate.Pass();
            return DialogStartFor(text);
        });
        FEdit->SetInitialText(InTmp("%1/sub/x y.exe"));
        for (int opening = 0; opening < 2; ++opening) {
            FEdit->Browse();
            QCOMPARE(LastRequest().StartFolder, QString());
            QCOMPARE(LastRequest().FileName, InTmp("%1/sub/x y.exe"));
        }
        QCOMPARE(gate.Arrived(), 1);
        gate.Open();
        QTRY_COMPARE(gate.Passed(), 1);
        QTRY_VERIFY_WITH_TIMEOUT((FEdit->Browse(), LastRequest().StartFolder == InTmp("%1/sub")),
                                 5000);
        QCOMPARE(LastRequest().FileName, InTmp("%1/sub/x"));
    }

    void ConfirmedChoiceIsTakenAndRemembered() {
        const QString chosen = InTmp("%1/sub/chosen file.exe");
        // The filter is not the one the field starts with, so remembering it can be seen in the
        // second request.
        FAnswer = {true, chosen, AllFilter};
        FEdit->Browse();
        QCOMPARE(FEdit->Text(), chosen);
        QCOMPARE(FChanges, std::vector<QString>{chosen});
        QCOMPARE(FEdit->InitialDir(), InTmp("%1/sub"));
        QCOMPARE(FEdit->SelectedFilter(), AllFilter);

        FAnswer = {};
        // An empty text hands over nothing, so the folder, name and filter in the next request
        // come from the confirmed choice.
        FEdit->SetInitialText(QString());
        FEdit->Browse();
        QCOMPARE(LastRequest().StartFolder, InTmp("%1/sub"));
        QCOMPARE(LastRequest().FileName, chosen);
        QCOMPARE(LastRequest().SelectedFilter, AllFilter);
    }

    void CancelKeepsTheTextAndTheFilter() {
        // The refused answer carries a path and a filter all the same; both have to be ignored,
        // which the second request checks for the filter.
        FAnswer = {false, InTmp("%1/sub/x.exe"), AllFilter};
        FEdit->Browse();
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
        QCOMPARE(FEdit->InitialDir(), QString());
        FEdit->Browse();
        QCOMPARE(LastRequest().SelectedFilter, ExeFilter);
    }

    void DialogOpensFromTheButtonAndAltDown_data() {
        // Key 0 marks the row that clicks the button. A keypad flag does not change the
        // combination, while an added Ctrl does and opens nothing.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("openings");
        QTest::newRow("button") << 0 << 0 << 1;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << 1;
        QTest::newRow("Alt+Down on the keypad")
            << int(Qt::Key_Down) << int(Qt::AltModifier | Qt::KeypadModifier) << 1;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 0;
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << 0;
        QTest::newRow("Ctrl+Alt+Down")
            << int(Qt::Key_Down) << int(Qt::AltModifier | Qt::ControlModifier) << 0;
    }
    void DialogOpensFromTheButtonAndAltDown() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, openings);
        ShowActive();
        if (key == 0)
            QTest::mouseClick(FEdit->Button(), Qt::LeftButton);
        else
            QTest::keyClick(Line(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The recorder answers at once, so the count is final when the click or key returns.
        QCOMPARE(FRequests.size(), size_t(openings));
    }

    void FocusGoesBackToTheFieldWhenTheDialogCloses() {
        ShowActive();
        // The focus starts on another widget, so finding it in the text part afterwards shows that
        // the field moved it there.
        FOther->setFocus();
        QTRY_VERIFY(FOther->hasFocus());
        QTest::mouseClick(FEdit->Button(), Qt::LeftButton);
        QCOMPARE(FRequests.size(), size_t(1));
        QTRY_COMPARE(QApplication::focusWidget(), Line());
    }

    // --- the real dialog ---

    void RealDialogShowsTheRequestAndGivesTheChoice() {
        const TDialogAnswerer realDialog;
        const TOpenFileRequest request{
            "Browse", {ExeFilter, AllFilter}, AllFilter, Tmp(), InTmp("%1/client.exe")};
        QString title, shownFilter, folder, nameBox;
        QStringList filters;
        bool fixedSize = false;
        AnswerNextModal<TOpenFileDialog>([&](TOpenFileDialog* dialog) {
            title = dialog->windowTitle();
            for (int row = 0; row < dialog->findChild<QComboBox*>("fileType")->count(); ++row)
                filters.append(dialog->findChild<QComboBox*>("fileType")->itemText(row));
            shownFilter = dialog->SelectedNameFilter();
            folder = dialog->Folder();
            fixedSize = dialog->minimumSize() == dialog->maximumSize();
            auto* box = dialog->findChild<QLineEdit*>("fileName");
            nameBox = box ? box->text() : QStringLiteral("(no file-name box)");
            // A name that does not exist yet is accepted.
            TypeIntoFileDialog(dialog, QStringLiteral("new.exe"));
        });
        const TOpenFileAnswer answer = RunOpenFileDialog(FWindow.get(), request);
        QCOMPARE(title, QStringLiteral("Browse"));
        // Shown by their names alone: "All files (*.*)" reads as it is written.
        QCOMPARE(filters, (QStringList{"Vask Game Executables", "All files (*.*)"}));
        QCOMPARE(shownFilter, AllFilter);
        QCOMPARE(folder, Tmp());
        QVERIFY(fixedSize);
        QCOMPARE(nameBox, QStringLiteral("client.exe"));
        QVERIFY(answer.Accepted);
        QCOMPARE(answer.Path, InTmp("%1/new.exe"));
        QCOMPARE(answer.SelectedFilter, AllFilter);
    }

    // A path into a folder that does not exist goes into the file-name box whole, and
    // confirming it gives it back whole.
    void RealDialogTakesAPathIntoAMissingFolderWhole() {
        const TDialogAnswerer realDialog;
        const QString path = InTmp("%1/missing/x.exe");
        QString nameBox, folder;
        AnswerNextModal<TOpenFileDialog>([&](TOpenFileDialog* dialog) {
            auto* box = dialog->findChild<QLineEdit*>("fileName");
            nameBox = box ? box->text() : QStringLiteral("(no file-name box)");
            folder = dialog->Folder();
            if (box && QTest::qWaitForWindowActive(dialog)) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                dialog->reject();
            }
        });
        const TOpenFileAnswer answer =
            RunOpenFileDialog(FWindow.get(), {"Browse", {ExeFilter}, ExeFilter, Tmp(), path});
        QCOMPARE(nameBox, path);
        QCOMPARE(folder, Tmp());
        QVERIFY(answer.Accepted);
        QCOMPARE(answer.Path, path);
    }

    // The dialog keeps its folder history and view in memory: nothing goes into the user's
    // configuration, whose folder this test program has to itself.
    void RealDialogWritesNoSettings() {
        const TDialogAnswerer realDialog;
        const QString settings =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/QtProject.conf");
        QFile::remove(settings);
        AnswerNextModal<TOpenFileDialog>([](TOpenFileDialog* dialog) { dialog->reject(); });
        RunOpenFileDialog(FWindow.get(), {"Browse", {ExeFilter}, ExeFilter, Tmp(), {}});
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(settings));
    }

    // Escape, wherever the focus is in the dialog, cancels it.
    void RealDialogCancelledGivesNothing() {
        const TDialogAnswerer realDialog;
        AnswerNextModal<TOpenFileDialog>([](TOpenFileDialog* dialog) {
            if (QTest::qWaitForWindowActive(dialog))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                dialog->reject();
        });
        const TOpenFileAnswer answer =
            RunOpenFileDialog(FWindow.get(), {"Browse", {ExeFilter}, ExeFilter, Tmp(), {}});
        QVERIFY(!answer.Accepted);
    }

    void RealDialogFromTheFieldPutsTheChoiceIn() {
        const TDialogAnswerer realDialog;
        FEdit->SetInitialText(InTmp("%1/client.exe"));
        AnswerNextModal<TOpenFileDialog>([this](TOpenFileDialog* dialog) {
            TypeIntoFileDialog(dialog, InTmp("%1/sub/picked.exe"));
        });
        QTest::mouseClick(FEdit->Button(), Qt::LeftButton);
        QCOMPARE(FEdit->Text(), InTmp("%1/sub/picked.exe"));
        QCOMPARE(FChanges.size(), size_t(1));
        QCOMPARE(FEdit->InitialDir(), InTmp("%1/sub"));
        QCOMPARE(FEdit->SelectedFilter(), ExeFilter);
    }

    // --- suggestions ---

    // A real window system hands the keys to the list or to the field, depending on when the
    // list took its grab; both must work.
    void SuggestionsOfferRealFilesAndPickingOneIsOneChange_data() {
        QTest::addColumn<bool>("keysAtTheList");
        QTest::newRow("keys at the field") << false;
        QTest::newRow("keys at the list") << true;
    }
    void SuggestionsOfferRealFilesAndPickingOneIsOneChange() {
        QFETCH(bool, keysAtTheList);
        MakeFile(FDir->Path() / "game.exe");
        MakeFile(FDir->Path() / "gamma.txt");
        MakeFile(FDir->Path() / "other.exe");
        fs::create_directory(FDir->Path() / "games");
#ifndef Q_OS_WIN
        // Names the field could not hold: it cuts a text at a line break.
        MakeFile(FDir->Path() / "game\n.exe");
        MakeFile(FDir->Path() / "gam\r.exe");
#endif
        const QString typed = InTmp("%1/gam");
        QAbstractItemView* popup = TypeForSuggestions(typed, 3);
        const size_t typedChanges = FChanges.size();
        QCOMPARE(typedChanges, size_t(typed.size()));
        QStringList offered = Offered(popup);
        offered.sort();
        QCOMPARE(offered, (QStringList{"game.exe", "games", "gamma.txt"}));

        // Passing over suggestions is no change; picking one is one.
        QWidget* keys = keysAtTheList ? static_cast<QWidget*>(popup) : Line();
        QTest::keyClick(keys, Qt::Key_Down);
        QTest::keyClick(keys, Qt::Key_Down);
        QCOMPARE(popup->currentIndex().row(), 1);
        QCOMPARE(FEdit->Text(), typed);
        QCOMPARE(FChanges.size(), typedChanges);
        const QString current = popup->currentIndex().data().toString();
        QTest::keyClick(keys, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(FEdit->Text(), InTmp("%1/") + current);
        QCOMPARE(FChanges.size(), typedChanges + 1);
    }

    // The suggestions are made at the first key, not at start.
    void SuggestionsAreMadeAtTheFirstKey() {
        ShowActive();
        Line()->setFocus();
        QVERIFY(FWindow->findChildren<QCompleter*>().isEmpty());
        // Alt+Down opens the dialog and is not text, so it must not make the completer; the slash
        // typed below does.
        QTest::keyClick(Line(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(FRequests.size(), size_t(1));
        QVERIFY(FWindow->findChildren<QCompleter*>().isEmpty());
        QTest::keyClick(Line(), Qt::Key_Slash);
        QCOMPARE(FWindow->findChildren<QCompleter*>().size(), 1);
    }

    void EscapeClosesTheSuggestionsAndKeepsTheText() {
        MakeFile(FDir->Path() / "game.exe");
        QAbstractItemView* popup = TypeForSuggestions(InTmp("%1/gam"), 1);
        const size_t typedChanges = FChanges.size();
        // An entry is made current first, so Escape also has to drop that choice and not just
        // close the list.
        QTest::keyClick(Line(), Qt::Key_Down);
        QTest::keyClick(Line(), Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QCOMPARE(FEdit->Text(), InTmp("%1/gam"));
        QCOMPARE(FChanges.size(), typedChanges);
    }

    void SuggestionsAreClosedWhileAChangeIsHandled() {
        MakeFile(FDir->Path() / "game.exe");
        QAbstractItemView* popup = TypeForSuggestions(InTmp("%1/gam"), 1);
        // Starts as true, so the test fails if the Change handler never runs.
        bool listShownDuringChange = true;
        connect(FEdit, &TFileNameEdit::Change, this,
                [&] { listShownDuringChange = popup->isVisible(); });
        // The listing is already there and "game" still matches, so the list has a reason to show
        // again; it must not do so before the handlers of the change are done.
        QTest::keyClick(Line(), Qt::Key_E);
        QVERIFY(!listShownDuringChange);
        QCOMPARE(FChanges.back(), InTmp("%1/game"));
    }

    void SuggestionsStayDownWhileABoxIsUp() {
        MakeFile(FDir->Path() / "game.exe");
        QAbstractItemView* popup = TypeForSuggestions(InTmp("%1/gam"), 1);
        // A box brought up by a change; on a real desktop it takes the keyboard a moment after it
        // shows, and meanwhile the completer may bring its list up again, as it does itself once
        // a folder has been read.
        QDialog box(FWindow.get());
        box.setModal(true);
        box.setAttribute(Qt::WA_ShowWithoutActivating);
        box.show();
        popup->hide();
        FEdit->Completer()->complete();
        // The list may come up for a moment: what puts it down, and what could bring it up again,
        // are events posted by then.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!popup->isVisible());
        box.hide();
    }

    // A folder of a few thousand entries: each text is looked up among them, in name order,
    // and no entry costs an icon.
    void SuggestionsInAFolderOfManyEntries_data() {
        // The counts follow from the four-digit names: "f1" matches f1000 to f1999, 1,000 entries,
        // and "f274" matches f2740 to f2749, ten entries.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("every entry") << "f" << 3000 << "f0000.exe"
                                     << "f2999.exe";
        QTest::newRow("a thousand") << "f1" << 1000 << "f1000.exe"
                                    << "f1999.exe";
        QTest::newRow("ten") << "f274" << 10 << "f2740.exe"
                             << "f2749.exe";
        QTest::newRow("one") << "f2999" << 1 << "f2999.exe"
                             << "f2999.exe";
    }
    void SuggestionsInAFolderOfManyEntries() {
        QFETCH(QString, typed);
        QFETCH(int, offered);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QAbstractItemView* popup = TypeForSuggestions(
            QDir::toNativeSeparators(Native(ManyEntries()) + u'/' + typed), offered);
        QVERIFY(popup->isVisible());
        const QStringList names = Offered(popup);
        QCOMPARE(names.size(), offered);
        QCOMPARE(names.first(), first);
        QCOMPARE(names.last(), last);
        // The files were made in falling order, so a rising list means that the entries were
        // sorted.
        QVERIFY(std::is_sorted(names.begin(), names.end()));
        // The ends of the list stand for the rest: an invalid decoration means that no icon was
        // fetched. With one entry offered both indexes are 0.
        for (const int row : {0, offered - 1})
            QVERIFY(!popup->model()->index(row, 0).data(Qt::DecorationRole).isValid());
        QCOMPARE(FEdit->Text(), QDir::toNativeSeparators(Native(ManyEntries()) + u'/' + typed));
    }

    // The keys go on while a folder is being listed; its list comes once the listing is there,
    // for the text typed by then.
    void KeysGoOnWhileAFolderIsListed() {
        MakeFile(FDir->Path() / "game.exe");
        MakeFile(FDir->Path() / "gamma.exe");
        MakeFile(FDir->Path() / "other.exe");
        // Made after the files and before the first key, so the first listing of the folder is the
        // one that waits.
        THeldListing listing(Tmp());
        // Does not wait for a list, as none can come while the gate is closed.
        QAbstractItemView* popup = TypeIntoEmptyField(InTmp("%1/g"));
        QTest::keyClicks(Line(), QStringLiteral("ame"));
        // Nothing has gone through the gate yet, so the keys above were handled while the listing
        // was still held.
        QVERIFY(listing.Passed() == 0);
        QCOMPARE(FEdit->Text(), InTmp("%1/game"));
        QCOMPARE(FChanges.back(), InTmp("%1/game"));
        QVERIFY(!popup->isVisible());
        listing.Open();
        QTRY_VERIFY(popup->isVisible());
        // gamma.exe fits the "g" that started the listing but not the "game" typed by now, so it
        // must not be offered.
        QCOMPARE(Offered(popup), QStringList{"game.exe"});
    }

    // A folder is listed once while the text stays in it: keys that match nothing look among
    // the names already listed; it is listed again once it has changed.
    void AFolderIsListedOnceWhileTheTextStaysInIt() {
        MakeFile(FDir->Path() / "game.exe");
        const THeldListing counting{QString()};
        QAbstractItemView* popup = TypeAfter(InTmp("%1/"), QStringLiteral("g"));
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClicks(Line(), QStringLiteral("xyz"));
        for (int key = 0; key < 3; ++key)
            QTest::keyClick(Line(), Qt::Key_Backspace);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(Offered(popup), QStringList{"game.exe"});
        QCOMPARE(counting.Listed(), 1);

        // The new entry must change the folder's time as the field reads it, to the
        // millisecond, on a clock the file system may advance only every few milliseconds:
        // made once the clock is past the time listed.
        const QDateTime listedAt = FolderChangeTime(Tmp());
        QTRY_VERIFY(QDateTime::currentDateTimeUtc() > listedAt.toUTC().addMSecs(50));
        MakeFile(FDir->Path() / "gx.exe");
        // Beyond any clock's tick where the folder's time can be set (not under Wine).
        std::error_code unset;
        fs::last_write_time(FDir->Path(),
                            fs::last_write_time(FDir->Path()) + std::chrono::seconds(5), unset);
        QTRY_VERIFY(FolderChangeTime(Tmp()) != listedAt);
        QTest::keyClick(Line(), Qt::Key_X);
        QTRY_VERIFY(popup->isVisible() && Offered(popup) == QStringList{"gx.exe"});
    }

    // A listing that ends after the text has gone into another folder offers nothing of its
    // folder there; the folder the text is in by then is listed next, not before: one listing
    // is under way at a time.
    void AListingOvertakenByTheTextOffersNothing() {
        MakeFile(FDir->Path() / "game.exe");
        MakeFile(FDir->Path() / "sub" / "gold.exe");
        THeldListing listing(Tmp());
        QAbstractItemView* popup = TypeAfter(InTmp("%1/"), QStringLiteral("g"));
        QTRY_COMPARE(listing.Arrived(), 1);
        QTest::keyClick(Line(), Qt::Key_Backspace);
        QTest::keyClicks(Line(), InTmp("sub/g"));
        QVERIFY(!popup->isVisible());
        listing.Open();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(listing.Passed(), 1);
        QCOMPARE(listing.Listed(), 2);
        QCOMPARE(listing.BegunWhileOneWaits(), 0);
        QCOMPARE(Offered(popup), QStringList{"gold.exe"});
        QTest::keyClick(Line(), Qt::Key_Down);
        QTest::keyClick(Line(), Qt::Key_Return);
        QCOMPARE(FEdit->Text(), InTmp("%1/sub/gold.exe"));
    }

    // A box that comes while the list shows sets the list aside and takes the keyboard with its
    // OK button; a key typed meanwhile, at the list or at the field, goes nowhere; the list comes
    // back once the box has gone.
    void ABoxRaisedWithTheListUpTakesTheKeyboard() {
        MakeFile(FDir->Path() / "game.exe");
        QAbstractItemView* popup = TypeForSuggestions(InTmp("%1/gam"), 1);
        QVERIFY(popup->isVisible());
        // Connected after the typing, so the box comes for the last key and not for each letter of
        // the path. No box answerer is installed here, so it is the real box.
        connect(FEdit, &TFileNameEdit::Change, this, [this] {
            ShowMessageBox(FWindow.get(), QStringLiteral("up"), QStringLiteral("box"));
        });
        bool listAside = false;
        bool boxActive = false;
        QWidget* focused = nullptr;
        QWidget* ok = nullptr;
        QString textWhileUp;
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            // Checks the popup and Qt's own record of the active popup, since a popup still
            // registered there would go on receiving the keys.
            listAside = !popup->isVisible() && QApplication::activePopupWidget() == nullptr;
            boxActive = QTest::qWaitForWindowActive(box);
            ok = box->button(QMessageBox::Ok);
            focused = QApplication::focusWidget();
            // The keys are sent straight to each widget, whatever has the focus, so refusing them
            // has to be done by the field and its list.
            QTest::keyClick(popup, Qt::Key_Period);
            QTest::keyClick(Line(), Qt::Key_Period);
            textWhileUp = FEdit->Text();
            box->accept();
        });
        // Returns only after the box is closed, since the handler that shows it runs inside this
        // key press; the values set above are complete from here on.
        QTest::keyClick(Line(), Qt::Key_E);
        QVERIFY(listAside);
        QVERIFY(boxActive);
        QVERIFY(ok != nullptr);
        // Just the address is compared. The box may be gone by now, so neither pointer is
        // followed.
        QCOMPARE(focused, ok);
        QCOMPARE(textWhileUp, InTmp("%1/game"));
        QCOMPARE(FEdit->Text(), InTmp("%1/game"));
        // The list for the new text comes once the box has gone and the window has the keyboard
        // again (given back by the window manager on a desktop).
        ShowActive();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(Offered(popup), QStringList{"game.exe"});
    }

    void SuggestionsForARelativePathStayRelative() {
        MakeFile(FDir->Path() / "game.exe");
        QDir::setCurrent(Tmp());
        TypeForSuggestions(QStringLiteral("gam"), 1);
        QTest::keyClick(Line(), Qt::Key_Down);
        QTest::keyClick(Line(), Qt::Key_Return);
        // Picking completes the typed text and does not swap in the full path, though the listing
        // came from the current folder.
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
    }

    void AltDownOpensTheDialogWhileSuggestionsShow_data() {
        QTest::addColumn<bool>("keysAtTheList");
        QTest::newRow("keys at the field") << false;
        QTest::newRow("keys at the list") << true;
    }
    void AltDownOpensTheDialogWhileSuggestionsShow() {
        QFETCH(bool, keysAtTheList);
        MakeFile(FDir->Path() / "game.exe");
        QAbstractItemView* popup = TypeForSuggestions(InTmp("%1/gam"), 1);
        QWidget* keys = keysAtTheList ? static_cast<QWidget*>(popup) : Line();
        // An open list reacts to Down itself, so the Alt combination has to be caught at the list
        // as well as at the field. One request means that it is not handled twice.
        QTest::keyClick(keys, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(FRequests.size(), size_t(1));
        QVERIFY(!popup->isVisible());
        QCOMPARE(FEdit->Text(), InTmp("%1/gam"));
    }

    // --- hint, accessibility, tab order ---

    void HintShowsWhileDisabled() {
        const QString hint = QStringLiteral("You can drop or browse for your exe here!");
        FEdit->setToolTip(hint);
        FEdit->setEnabled(false);
        ShowActive();
        for (QWidget* part :
             {static_cast<QWidget*>(Line()), static_cast<QWidget*>(FEdit->Button())}) {
            // Clears the tooltip first, so the hint shown for the text part cannot pass for that
            // of the button.
            QToolTip::hideText();
            // Sent by hand in place of a resting mouse; the local point and the global one have to
            // name the same spot.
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
        // The two ways set different properties on the outer field, yet the queries below go to
        // its inner text part and expect the same answers.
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
        // The button keeps its own name and does not take over the one given to the field.
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Browse"));
    }

    // The field is one stop in the tab chain; its button is none.
    void TabMovesBetweenAButtonAndTheField() {
        // The window's tab chain has two stops, so Tab from the text part wraps round to the first
        // button. If the browse button were a stop too, the focus would land there first, in
        // either direction.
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
    return RunWindowTest<TFileNameEditTest>(argc, argv);
}

#include "FileNameEditTest.moc"
