// The path suggestions of the file-name field: real files offered and picked, the list made at
// the first key, closed and kept down when it must be, folders listed one at a time and once
// while the text stays in them, and a box that comes while the list shows.

#include "FileNameEditFixture.h"
#include "HeldListing.h"
#include "MessageBox.h"
#include "ModalAnswer.h"
#include "OfferedEntries.h"
#include "WindowTestMain.h"
#include "threads/FolderEntries.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <chrono>

namespace fs = std::filesystem;

class TFileNameEditSuggestionTest : public TFileNameEditTest {
    Q_OBJECT

private:
    // A folder of 3,000 entries, f0000.exe to f2999.exe (made in reverse order), and g.exe;
    // made once for every row that needs it, since making it costs more than any row.
    std::unique_ptr<TTempDir> FManyEntries;
    const fs::path& ManyEntries() {
        if (!FManyEntries) {
            FManyEntries = std::make_unique<TTempDir>();
            for (int index = 2999; index >= 0; --index)
                MakeFile(FManyEntries->Path() /
                         QStringLiteral("f%1.exe").arg(index, 4, 10, QChar(u'0')).toStdString());
            MakeFile(FManyEntries->Path() / "g.exe");
        }
        return FManyEntries->Path();
    }

private slots:
    void cleanupTestCase() { FManyEntries.reset(); }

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
        QTest::keyClick(Line(), Qt::Key_Down);
        QTest::keyClick(Line(), Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QCOMPARE(FEdit->Text(), InTmp("%1/gam"));
        QCOMPARE(FChanges.size(), typedChanges);
    }

    void SuggestionsAreClosedWhileAChangeIsHandled() {
        MakeFile(FDir->Path() / "game.exe");
        QAbstractItemView* popup = TypeForSuggestions(InTmp("%1/gam"), 1);
        bool listShownDuringChange = true;
        connect(FEdit, &TFileNameEdit::Change, this,
                [&] { listShownDuringChange = popup->isVisible(); });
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
        QVERIFY(std::is_sorted(names.begin(), names.end()));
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
        THeldListing listing(Tmp());
        QAbstractItemView* popup = TypeIntoEmptyField(InTmp("%1/g"));
        QTest::keyClicks(Line(), QStringLiteral("ame"));
        QVERIFY(listing.Passed() == 0);
        QCOMPARE(FEdit->Text(), InTmp("%1/game"));
        QCOMPARE(FChanges.back(), InTmp("%1/game"));
        QVERIFY(!popup->isVisible());
        listing.Open();
        QTRY_VERIFY(popup->isVisible());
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
        connect(FEdit, &TFileNameEdit::Change, this, [this] {
            ShowMessageBox(FWindow.get(), QStringLiteral("up"), QStringLiteral("box"));
        });
        bool listAside = false;
        bool boxActive = false;
        QWidget* focused = nullptr;
        QWidget* ok = nullptr;
        QString textWhileUp;
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            listAside = !popup->isVisible() && QApplication::activePopupWidget() == nullptr;
            boxActive = QTest::qWaitForWindowActive(box);
            ok = box->button(QMessageBox::Ok);
            focused = QApplication::focusWidget();
            QTest::keyClick(popup, Qt::Key_Period);
            QTest::keyClick(Line(), Qt::Key_Period);
            textWhileUp = FEdit->Text();
            box->accept();
        });
        QTest::keyClick(Line(), Qt::Key_E);
        QVERIFY(listAside);
        QVERIFY(boxActive);
        QVERIFY(ok != nullptr);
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
        QCOMPARE(FEdit->Text(), QStringLiteral("game.exe"));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TFileNameEditSuggestionTest>(argc, argv);
}

#include "FileNameEditSuggestionTest.moc"
