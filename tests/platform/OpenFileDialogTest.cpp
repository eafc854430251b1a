// The program's own file-open dialog on a real window, over real files: what it lists through
// each filter, how it is moved through folders, what it gives back, and that it answers while a
// folder's listing is held.

#include "dialogs/OpenFileDialog.h"
#include "FileDialog.h"
#include "HeldListing.h"
#include "ModalAnswer.h"
#include "ScopedAnswerer.h"
#include "TestFiles.h"
#include "WindowTestMain.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The tests compare the answer's SelectedFilter with these whole strings, so the caption counts as
// much as the pattern in brackets.
const QString ExeFilter = QStringLiteral("Vask Game Executables (*.exe)");
const QString AllFilter = QStringLiteral("All files (*.*) (*)");
// Folder rows end in this, which sets the folder "sub" apart from a file of the same name; the
// lookups by row text need it too.
const QString Separator = QString(QDir::separator());

// Paths are compared as text, so the expected ones get the platform's separators first.
QString Native(const fs::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path.string()));
}

// Found by object name, like the other controls here. The callers use the result unchecked, so the
// name must stay the same in the dialog.
QListView* EntryList(TOpenFileDialog* dialog) {
    return dialog->findChild<QListView*>("entries");
}

QLineEdit* NameBox(TOpenFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>("fileName");
}

// Reads the model, not the view, so rows scrolled out of sight count too. The order is the
// model's, which makes comparisons with the result check sorting as well.
QStringList Rows(TOpenFileDialog* dialog) {
    QStringList rows;
    const QAbstractItemModel* model = EntryList(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString());
    return rows;
}

// Gives the first row whose text matches exactly, or an invalid index if there is none.
QModelIndex RowNamed(TOpenFileDialog* dialog, const QString& text) {
    const QAbstractItemModel* model = EntryList(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == text)
            return model->index(row, 0);
    return {};
}

// The events go to the viewport, which is where an item view takes its mouse input and whose
// coordinates visualRect uses.
void DoubleClickRow(TOpenFileDialog* dialog, const QString& text) {
    QListView* list = EntryList(dialog);
    // The view lays its rows out at its next turn of the event loop.
    list->doItemsLayout();
    const QPoint row = list->visualRect(RowNamed(dialog, text)).center();
    // The view accepts a double click only on the row that was pressed before it, so a plain click
    // has to come first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
}

// What a screen reader reads for a control: its name, or for one named by its label (Qt's combo
// box on Linux is named by the item it shows), the label's.
QString SpokenFor(QWidget* control) {
    // Without an accessible interface the result is empty, which no expected name equals.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (accessible == nullptr)
        return {};
    // Returns in its first round: the first label found wins, and a control without a label falls
    // through to its own name.
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        return label->text(QAccessible::Name);
    return accessible->text(QAccessible::Name);
}

// Making the row current first decides what the key acts on; the key itself goes to the list, not
// to the dialog.
void KeyOnRow(TOpenFileDialog* dialog, const QString& text, Qt::Key key) {
    QListView* list = EntryList(dialog);
    list->setFocus();
    list->setCurrentIndex(RowNamed(dialog, text));
    QTest::keyClick(list, key);
}

void TypeAndReturn(TOpenFileDialog* dialog, const QString& text) {
    QLineEdit* box = NameBox(dialog);
    box->setFocus();
    // With everything selected, the typed text replaces what the box held instead of being added
    // to it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Keeps the event loop running while it waits, so a listing can arrive meanwhile; gives false if
// the wait times out.
bool WaitUntilListed(TOpenFileDialog* dialog) {
    return QTest::qWaitFor([dialog] { return dialog->IsListed(); });
}

// Searches the application's top-level widgets, so it can also find the dialog after it has
// closed, as long as the object still exists.
TOpenFileDialog* ProgramDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TOpenFileDialog*>(window))
            return dialog;
    return nullptr;
}

} // namespace

// Each test gets a fresh folder and parent window from init, opens the dialog through RunDialog
// and works it in the act callback. The callbacks only collect values; the checks follow once the
// dialog has closed, because a failing QVERIFY or QCOMPARE returns from the function it stands in
// and inside a callback would leave only that callback.
class TOpenFileDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTempDir> FDir;
    std::unique_ptr<QWidget> FWindow;
    std::unique_ptr<TDialogAnswerer> FRealDialog;

    QString Tmp() const { return Native(FDir->Path()); }
    // Qt Test runs a test's _data function before init, when there is no folder yet. Data rows
    // therefore write "%1" for it, and the test body fills it in here: with the folder /tmp/x,
    // "%1/b.txt" becomes /tmp/x/b.txt, with backslashes on Windows.
    QString InTmp(const QString& text) const {
        return QDir::toNativeSeparators(QString(text).replace("%1", Tmp()));
    }

    // Opens the real dialog on a folder, waits until it is up and has listed it, hands it to
    // act, and cancels it if act left it open.
    TOpenFileAnswer RunDialog(const QString& folder, const QString& filter,
                              std::function<void(TOpenFileDialog*)> act) {
        // Has to be set up before the call below, which does not return until the dialog is
        // closed.
        AnswerNextModal<TOpenFileDialog>([act](TOpenFileDialog* dialog) {
            // If either wait fails, act is skipped and the test's variables keep their initial
            // values. A held folder must also come to count as listed, or
            // AnswersWhileAListingIsHeld would never reach its act.
            if (QTest::qWaitForWindowActive(dialog) && WaitUntilListed(dialog))
                act(dialog);
            // A dialog left open would keep RunOpenFileDialog from returning; one that act has
            // already closed keeps its answer.
            if (dialog->isVisible())
                dialog->reject();
        });
        return RunOpenFileDialog(FWindow.get(),
                                 {"Browse", {ExeFilter, AllFilter}, filter, folder, {}});
    }

private slots:
    // One folder with a file in it, one file that ExeFilter passes and one that only AllFilter
    // passes. The expected rows below all rest on this set.
    void init() {
        FDir = std::make_unique<TTempDir>();
        fs::create_directory(FDir->Path() / "sub");
        MakePatternFile(FDir->Path() / "sub" / "inner.exe", 16);
        MakePatternFile(FDir->Path() / "a.exe", 16);
        MakePatternFile(FDir->Path() / "b.txt", 16);
        FWindow = std::make_unique<QWidget>();
        FWindow->show();
        FRealDialog = std::make_unique<TDialogAnswerer>();
    }

    // Lets go in the reverse order of init, so the folder outlasts the window whose dialog lists
    // it.
    void cleanup() {
        FRealDialog.reset();
        FWindow.reset();
        FDir.reset();
    }

    void ShowsFoldersAndTheFilesTheFilterPasses_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        // Folders come first and are listed under either filter; only b.txt depends on the choice.
        QTest::newRow("executables") << ExeFilter << QStringList{"sub" + Separator, "a.exe"};
        QTest::newRow("all files") << AllFilter << QStringList{"sub" + Separator, "a.exe", "b.txt"};
    }
    void ShowsFoldersAndTheFilesTheFilterPasses() {
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        QStringList shown;
        RunDialog(Tmp(), filter, [&](TOpenFileDialog* dialog) { shown = Rows(dialog); });
        QCOMPARE(shown, rows);
    }

    // Another filter chosen in the dialog shows its files at once and is the one given back.
    void TheFilterChosenInTheDialogIsGivenBack() {
        QStringList shown;
        const TOpenFileAnswer answer = RunDialog(Tmp(), ExeFilter, [&](TOpenFileDialog* dialog) {
            auto* filters = dialog->findChild<QComboBox*>("fileType");
            filters->setFocus();
            // One step down from ExeFilter reaches AllFilter, the next in the list RunDialog
            // passes.
            QTest::keyClick(filters, Qt::Key_Down);
            // Read without waiting: the new filter must take effect within the key press itself.
            shown = Rows(dialog);
            TypeAndReturn(dialog, "b.txt");
        });
        QCOMPARE(shown, (QStringList{"sub" + Separator, "a.exe", "b.txt"}));
        QVERIFY(answer.Accepted);
        QCOMPARE(answer.Path, InTmp("%1/b.txt"));
        QCOMPARE(answer.SelectedFilter, AllFilter);
    }

    // The start and folder columns are names inside the temporary folder, an empty one meaning
    // that folder itself. The action column is a keyword that the test body turns into input.
    void MovesThroughFoldersAsUsersExpect_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("rows");
        const QStringList inSub{"inner.exe"};
        const QStringList inTmp{"sub" + Separator, "a.exe"};
        QTest::newRow("double click on a folder") << ""
                                                  << "double click"
                                                  << "sub" << inSub;
        QTest::newRow("Return on a folder") << ""
                                            << "return"
                                            << "sub" << inSub;
        QTest::newRow("a folder's name typed") << ""
                                               << "type sub"
                                               << "sub" << inSub;
        QTest::newRow("a path typed with a separator") << ""
                                                       << "type path"
                                                       << "sub" << inSub;
        QTest::newRow("Up") << "sub"
                            << "up"
                            << "" << inTmp;
        QTest::newRow("Backspace in the list") << "sub"
                                               << "backspace"
                                               << "" << inTmp;
    }
    void MovesThroughFoldersAsUsersExpect() {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, folder);
        QFETCH(QStringList, rows);
        const auto inTmp = [this](const QString& name) {
            return name.isEmpty() ? Tmp() : InTmp("%1/" + name);
        };
        QString shownFolder;
        QStringList shown;
        // Starts as false, so the test also fails when act never ran.
        bool stayedOpen = false;
        RunDialog(inTmp(start), ExeFilter, [&](TOpenFileDialog* dialog) {
            if (action == "double click")
                DoubleClickRow(dialog, "sub" + Separator);
            else if (action == "return")
                KeyOnRow(dialog, "sub" + Separator, Qt::Key_Return);
            else if (action == "type sub")
                TypeAndReturn(dialog, "sub");
            else if (action == "type path")
                TypeAndReturn(dialog, InTmp("%1/sub/"));
            else if (action == "up")
                QTest::mouseClick(dialog->findChild<QToolButton*>("up"), Qt::LeftButton);
            else if (action == "backspace")
                KeyOnRow(dialog, "inner.exe", Qt::Key_Backspace);
            // Going into a folder must not accept the dialog with that folder as its answer.
            stayedOpen = dialog->isVisible();
            // The move may have started a new listing; reading the rows before it is done could
            // show too few.
            WaitUntilListed(dialog);
            shownFolder = dialog->Folder();
            shown = Rows(dialog);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(shownFolder, inTmp(folder));
        QCOMPARE(shown, rows);
    }

    // The chosen file need not exist, nor its folder.
    void GivesTheFileChosen_data() {
        // Paths hold "%1" for the temporary folder, which does not exist yet when these rows are
        // made.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("double click on a file") << "double click"
                                                << "%1/a.exe";
        QTest::newRow("Return on a file") << "return"
                                          << "%1/a.exe";
        QTest::newRow("a file picked, then Return") << "pick"
                                                    << "%1/a.exe";
        QTest::newRow("a name that does not exist yet") << "type new.exe"
                                                        << "%1/new.exe";
        QTest::newRow("a path into a folder that does not exist") << "type missing"
                                                                  << "%1/missing/x.exe";
    }
    void GivesTheFileChosen() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        const TOpenFileAnswer answer = RunDialog(Tmp(), ExeFilter, [&](TOpenFileDialog* dialog) {
            if (action == "double click") {
                DoubleClickRow(dialog, "a.exe");
            } else if (action == "return") {
                KeyOnRow(dialog, "a.exe", Qt::Key_Return);
            } else if (action == "pick") {
                // Space only picks the row. The Return that follows goes to the name box, so the
                // file is given back only if picking it put its name there.
                KeyOnRow(dialog, "a.exe", Qt::Key_Space);
                NameBox(dialog)->setFocus();
                QTest::keyClick(NameBox(dialog), Qt::Key_Return);
            } else if (action == "type new.exe") {
                TypeAndReturn(dialog, "new.exe");
            } else {
                // Takes every action not named above, which in the data is just "type missing".
                TypeAndReturn(dialog, InTmp("%1/missing/x.exe"));
            }
        });
        QVERIFY(answer.Accepted);
        QCOMPARE(answer.Path, InTmp(path));
        QCOMPARE(answer.SelectedFilter, ExeFilter);
    }

    void EscapeGivesNothing() {
        const TOpenFileAnswer answer = RunDialog(Tmp(), ExeFilter, [](TOpenFileDialog* dialog) {
            // With a valid name already in the box, the test shows that Escape drops it rather
            // than accepting it.
            NameBox(dialog)->setText("a.exe");
            QTest::keyClick(EntryList(dialog), Qt::Key_Escape);
        });
        QVERIFY(!answer.Accepted);
    }

    // While a folder's listing is held, the dialog opens, says so after a moment, and takes a
    // name; opened again meanwhile, it starts no second listing: a folder that hangs holds one
    // thread.
    void AnswersWhileAListingIsHeld() {
        // Must be in place before the dialog opens, so that the very first listing of this folder
        // is caught.
        THeldListing listing(Tmp());
        QString state;
        QStringList shown;
        TOpenFileAnswer answer = RunDialog(Tmp(), ExeFilter, [&](TOpenFileDialog* dialog) {
            state = dialog->findChild<QLabel*>("folderState")->text();
            shown = Rows(dialog);
            // The file does not exist and no rows have arrived, so the name has to be accepted
            // without the listing.
            TypeAndReturn(dialog, "new.exe");
        });
        QCOMPARE(state, QStringLiteral("This folder does not answer."));
        QCOMPARE(shown, QStringList());
        QVERIFY(answer.Accepted);
        QCOMPARE(answer.Path, InTmp("%1/new.exe"));

        // Second opening while the first listing is still held; the count of one below shows that
        // it joined that listing.
        answer = RunDialog(Tmp(), ExeFilter, [](TOpenFileDialog* dialog) { dialog->reject(); });
        QVERIFY(!answer.Accepted);
        QCOMPARE(listing.Arrived(), 1);

        // Once the listing is let through, the same folder must show its rows again, so the
        // earlier silence may not stick to it.
        listing.Open();
        answer = RunDialog(Tmp(), ExeFilter, [&](TOpenFileDialog* dialog) {
            shown = Rows(dialog);
            dialog->reject();
        });
        QCOMPARE(shown, (QStringList{"sub" + Separator, "a.exe"}));
    }

    // What a folder showed is let go when the dialog closes.
    void KeepsNoRowsOnceClosed() {
        // Enough files to make leftover rows matter. With ExeFilter the count is 2000 plus a.exe
        // and the folder sub, 2002 in all; b.txt is filtered out.
        for (int index = 0; index < 2000; ++index)
            MakePatternFile(FDir->Path() / QStringLiteral("f%1.exe").arg(index).toStdString(), 1);
        int rowsShown = 0;
        RunDialog(Tmp(), ExeFilter, [&](TOpenFileDialog* dialog) {
            rowsShown = EntryList(dialog)->model()->rowCount();
        });
        QCOMPARE(rowsShown, 2002);
        // The dialog object is expected to outlive its closing, so its model can still be asked
        // for rows.
        TOpenFileDialog* dialog = ProgramDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(EntryList(dialog)->model()->rowCount(), 0);
    }

    // The control column holds object names for findChild. The names ending in a colon are the
    // text of a visible label, which SpokenFor prefers to the control's own name.
    void ControlsHaveAccessibleNames_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder") << "folder"
                                << "Folder";
        QTest::newRow("up") << "up"
                            << "Up one folder";
        QTest::newRow("entries") << "entries"
                                 << "Folder contents";
        QTest::newRow("file name") << "fileName"
                                   << "File name:";
        QTest::newRow("file type") << "fileType"
                                   << "Files of type:";
    }
    void ControlsHaveAccessibleNames() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QString spoken;
        RunDialog(Tmp(), ExeFilter, [&](TOpenFileDialog* dialog) {
            spoken = SpokenFor(dialog->findChild<QWidget*>(control));
        });
        QCOMPARE(spoken, name);
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TOpenFileDialogTest>(argc, argv);
}

#include "OpenFileDialogTest.moc"
