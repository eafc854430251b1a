// The file-name field and the file-open dialog: through its seam (the request the field
// makes, the choice it takes, the keys and the button that open it, a fault while it opens),
// and the real dialog.

#include "Application.h"
#include "FileNameEditFixture.h"
#include "HeldGate.h"
#include "MessageBox.h"
#include "ModalAnswer.h"
#include "WindowTestMain.h"
#include "controls/FileNamePath.h"
#include "dialogs/DialogStartCheck.h"
#include "dialogs/OpenFileDialog.h"
#include "seams/WindowSeams.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

namespace fs = std::filesystem;

namespace {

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

class TFileNameEditDialogTest : public TFileNameEditTest {
    Q_OBJECT

private slots:
    // --- the dialog, through its seam ---

    void FiltersBecomeQtNameFilters_data() {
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
        QTest::newRow("unquoted existing path with a space") << "%1/my client.exe"
                                                             << "%1"
                                                             << "%1/my client.exe";
        QTest::newRow("unquoted missing path ends at its first space") << "%1/new client.exe"
                                                                       << "%1"
                                                                       << "%1/new";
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
        for (const char* forbidden : {"<", ">", "\"", "?", "*", "|"})
            QTest::addRow("holds %s", forbidden)
                << QStringLiteral("%1/a%2b.exe").arg("%1", forbidden) << ""
                << "";
    }
    void DialogRequestFollowsTheFieldText() {
        QFETCH(QString, text);
        QFETCH(QString, startFolder);
        QFETCH(QString, fileName);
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
        QSKIP("only Windows keeps a path with a forward slash from the dialog");
#endif
        QFETCH(QString, separator);
        QFETCH(bool, handed);
        const QString folder = QDir::toNativeSeparators(Tmp());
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
        FAnswer = {true, chosen, AllFilter};
        FEdit->Browse();
        QCOMPARE(FEdit->Text(), chosen);
        QCOMPARE(FChanges, std::vector<QString>{chosen});
        QCOMPARE(FEdit->InitialDir(), InTmp("%1/sub"));
        QCOMPARE(FEdit->SelectedFilter(), AllFilter);

        FAnswer = {};
        FEdit->SetInitialText(QString());
        FEdit->Browse();
        QCOMPARE(LastRequest().StartFolder, InTmp("%1/sub"));
        QCOMPARE(LastRequest().FileName, chosen);
        QCOMPARE(LastRequest().SelectedFilter, AllFilter);
    }

    void CancelKeepsTheTextAndTheFilter() {
        FAnswer = {false, InTmp("%1/sub/x.exe"), AllFilter};
        FEdit->Browse();
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
        QCOMPARE(FEdit->InitialDir(), QString());
        FEdit->Browse();
        QCOMPARE(LastRequest().SelectedFilter, ExeFilter);
    }

    void DialogOpensFromTheButtonAndAltDown_data() {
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
        QCOMPARE(FRequests.size(), size_t(openings));
    }

    void FocusGoesBackToTheFieldWhenTheDialogCloses() {
        ShowActive();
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

    void FaultWhileTheDialogOpensIsShownAndTheTextKept() {
        std::vector<TShownBox> boxes;
        const TBoxAnswerer recorder([&boxes](const TShownBox& box) { boxes.push_back(box); });
        const TDialogAnswerer failing([](const TOpenFileRequest&) -> TOpenFileAnswer {
            throw EPlatformError("Dialog failed");
        });
        ShowActive();
        QTest::mouseClick(FEdit->Button(), Qt::LeftButton);
        QTest::keyClick(Line(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[1].Text, QStringLiteral("Dialog failed."));
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
        QVERIFY(FChanges.empty());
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
        QTest::keyClick(keys, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(FRequests.size(), size_t(1));
        QVERIFY(!popup->isVisible());
        QCOMPARE(FEdit->Text(), InTmp("%1/gam"));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TFileNameEditDialogTest>(argc, argv);
}

#include "FileNameEditDialogTest.moc"
