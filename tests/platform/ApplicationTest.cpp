// The application object's exception box and the message box, shown for real and through the
// answerer seam.

#include "Application.h"
#include "MessageBox.h"
#include "ModalAnswer.h"
#include "ScopedAnswerer.h"
#include "WindowTestMain.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// Feeds faults to the application object and checks which boxes they bring up. The fixture
// installs a recorder before each test row, so a box normally ends as an entry in FShown instead
// of on the screen. Tests of the real QMessageBox put an empty TBoxAnswerer over that recorder,
// and must schedule their answer first, because the call that shows the box returns only after it
// is answered. The faults travel through data columns as exception pointers or throwing functions,
// and these two declarations let QVariant, and so QFETCH, carry such types.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// An object whose event handler throws what it is given, for every user event it receives.
class TThrowingObject : public QObject {
public:
    explicit TThrowingObject(std::function<void()> thrower) : FThrower(std::move(thrower)) {}
    int Handled = 0;

protected:
    bool event(QEvent* event) override {
        // Other events go on to QObject, so the object's ordinary event handling stays intact.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the throw, so a delivery that ends in an exception still shows up in
        // Handled.
        ++Handled;
        FThrower();
        return true;
    }

private:
    std::function<void()> FThrower;
};

// A window whose first showing fails.
class TShowThrower : public QWidget {
protected:
    // Throws on each show event, since no state is kept between them, and does so from inside the
    // caller's show().
    void showEvent(QShowEvent*) override { throw EPlatformError("Show failed"); }
};

// What the real box showed when it was answered.
struct TSeenBox {
    // Stays false when no box was answered, which tells that case from a box with empty fields.
    bool Seen = false;
    QString Text;
    QString Caption;
    // The default is also a result that one test expects, so Seen has to be checked before this
    // field means anything.
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    qsizetype ButtonCount = 0;
    bool IsOkButton = false;
    bool Modal = false;
    // Kept for comparing addresses; the box's parent is not owned here.
    QWidget* Parent = nullptr;
};

// Has to be called before the box is brought up, and seen must outlive the answer because the
// handler writes through a reference. When a box is already up, passing it as other keeps the
// handler from taking that one for the next.
void AnswerNextBox(TSeenBox& seen, const QWidget* other = nullptr) {
    AnswerNextModal<QMessageBox>(
        [&seen](QMessageBox* box) {
            seen.Seen = true;
            seen.Text = box->text();
            seen.Caption = box->windowTitle();
            seen.Icon = box->icon();
            seen.ButtonCount = box->buttons().size();
            seen.IsOkButton = box->standardButton(box->buttons().value(0)) == QMessageBox::Ok;
            seen.Modal = box->isModal();
            seen.Parent = box->parentWidget();
            // The click comes last because it ends the box; the fields above are read while it is
            // still up.
            box->buttons().value(0)->click();
        },
        [other](QMessageBox* box) { return box != other; });
}

} // namespace

class TApplicationTest : public QObject {
    Q_OBJECT

private:
    // The recorded boxes in the order they came, emptied before each row so that sizes and indexes
    // start from zero.
    std::vector<TShownBox> FShown;
    // Records every box, until a test asks for the real one.
    std::optional<TBoxAnswerer> FRecorder;

    // The cast is unchecked and relies on the running application instance being a TApplication.
    TApplication& App() { return *static_cast<TApplication*>(QCoreApplication::instance()); }

private slots:
    void init() {
        FShown.clear();
        FRecorder.emplace([this](const TShownBox& box) { FShown.push_back(box); });
    }
    // The recorder's function holds this, so it is taken away after each row and init puts in a
    // fresh one.
    void cleanup() { FRecorder.reset(); }

    // The last character decides: one that sorts after the full stop (U+002E) gets a full stop
    // added. "Error 42" ends in U+0032 and becomes "Error 42.", while "half-" ends in U+002D and
    // stays. An empty message has no last character and stays empty.
    void ExceptionTextAddsAFullStopAfterCharactersThatSortAfterIt_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Could not create the form"
                                << "Could not create the form.";
        QTest::newRow("digit") << "Error 42"
                               << "Error 42.";
        QTest::newRow("slash, just after the full stop") << "a/"
                                                         << "a/.";
        QTest::newRow("letter beyond ASCII") << "Größe"
                                             << "Größe.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation mark") << "Stop!"
                                          << "Stop!";
        QTest::newRow("closing parenthesis") << "failed (disk)"
                                             << "failed (disk)";
        QTest::newRow("hyphen, just before the full stop") << "half-"
                                                           << "half-";
        QTest::newRow("comma") << "one,"
                               << "one,";
        QTest::newRow("trailing space") << "spaced "
                                        << "spaced ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void ExceptionTextAddsAFullStopAfterCharactersThatSortAfterIt() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::ExceptionText(message), shown);
    }

    // make_exception_ptr wraps a value without a visible throw, so the rows can hold faults of
    // unrelated types in one column.
    void ShowExceptionShowsEachKindOfFaultInTheStopBox_data() {
        QTest::addColumn<std::exception_ptr>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("platform error")
            << std::make_exception_ptr(EPlatformError("Resource not found"))
            << "Resource not found.";
        QTest::newRow("standard exception")
            << std::make_exception_ptr(std::logic_error("bad index")) << "bad index.";
        QTest::newRow("message in UTF-8")
            << std::make_exception_ptr(EPlatformError("Datei »game.exe« fehlt"))
            << "Datei »game.exe« fehlt.";
        // An int carries no message, and the empty text gets no full stop, yet one box is still
        // expected.
        QTest::newRow("foreign type: empty message") << std::make_exception_ptr(42) << "";
        // A null pointer is not taken as "nothing to show": the shared test body expects one box
        // for this row too.
        QTest::newRow("no fault at all") << std::exception_ptr() << "";
    }
    void ShowExceptionShowsEachKindOfFaultInTheStopBox() {
        QFETCH(std::exception_ptr, fault);
        QFETCH(QString, text);
        App().ShowException(fault);
        // QCOMPARE returns from the test on failure, so this check also guards the indexing of
        // FShown below.
        QCOMPARE(FShown.size(), size_t(1));
        QCOMPARE(FShown[0].Text, text);
        QCOMPARE(FShown[0].Caption, ProgramTitle);
        QCOMPARE(FShown[0].Icon, bxStop);
    }

    void ShowExceptionDropsAnAbortSilently() {
        App().ShowException(std::make_exception_ptr(EAbort()));
        QVERIFY(FShown.empty());
    }

    void CaptionFollowsTheTitle() {
        App().SetTitle(QStringLiteral("Another title"));
        App().ShowException(std::make_exception_ptr(EPlatformError("x")));
        // The title is put back before the comparison, because a failing comparison leaves the
        // function at once and later tests expect ProgramTitle.
        App().SetTitle(ProgramTitle);
        QCOMPARE(FShown.at(0).Caption, QStringLiteral("Another title"));
    }

    // A fault thrown by an event handler reaches the box and the loop goes on delivering events.
    void LoopGoesOnAfterAThrowingHandler_data() {
        QTest::addColumn<std::function<void()>>("thrower");
        // Boxes per event. Two events are posted, so the foreign type expects 2 * 1 = 2 boxes and
        // the abort 2 * 0 = 0.
        QTest::addColumn<int>("boxes");
        QTest::newRow("platform error")
            << std::function<void()>([] { throw EPlatformError("Handler failed"); }) << 1;
        QTest::newRow("foreign type") << std::function<void()>([] { throw 7; }) << 1;
        QTest::newRow("abort") << std::function<void()>([] { throw EAbort(); }) << 0;
    }
    void LoopGoesOnAfterAThrowingHandler() {
        QFETCH(std::function<void()>, thrower);
        QFETCH(int, boxes);
        TThrowingObject thrower1(thrower);
        QEventLoop loop;
        bool reachedAfterwards = false;
        // postEvent takes ownership of the events and queues them until the loop runs. The second
        // one shows that delivery goes on after the first has thrown.
        QCoreApplication::postEvent(&thrower1, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&thrower1, new QEvent(QEvent::User));
        QTimer::singleShot(0, &loop, [&] {
            reachedAfterwards = true;
            loop.quit();
        });
        // A time limit. If this timer ends the loop, reachedAfterwards is still false and the test
        // fails instead of hanging.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(thrower1.Handled, 2);
        QVERIFY(reachedAfterwards);
        QCOMPARE(FShown.size(), size_t(2 * boxes));
        // The abort row leaves FShown empty, so there is no first box to look at.
        if (boxes > 0) {
            QCOMPARE(FShown[0].Caption, ProgramTitle);
            QCOMPARE(FShown[0].Icon, bxStop);
        }
    }

    void ThrowingSlotIsShownAndTheLoopGoesOn() {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [] { throw std::runtime_error("Slot failed"); });
        // Ends the loop after the throwing slot has had its turn, which works only if the loop
        // survived the exception.
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(FShown.size(), size_t(1));
        QCOMPARE(FShown[0].Text, QStringLiteral("Slot failed."));
    }

    void RunGuardedShowsWhatTheHandlerThrowsAndReturns_data() {
        QTest::addColumn<std::function<void()>>("thrower");
        // One text per expected box. A list holding one empty string means a box without text, as
        // for the thrown int; an empty list means no box.
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("platform error")
            << std::function<void()>([] { throw EPlatformError("Handler failed"); })
            << QStringList{"Handler failed."};
        QTest::newRow("foreign type") << std::function<void()>([] { throw 7; }) << QStringList{""};
        QTest::newRow("abort") << std::function<void()>([] { throw EAbort(); }) << QStringList{};
        QTest::newRow("no fault") << std::function<void()>([] {}) << QStringList{};
    }
    void RunGuardedShowsWhatTheHandlerThrowsAndReturns() {
        QFETCH(std::function<void()>, thrower);
        QFETCH(QStringList, texts);
        int runs = 0;
        RunGuarded([&] {
            ++runs;
            thrower();
        });
        // Reaching this line already shows that RunGuarded let no exception out; the count shows
        // that it ran the handler once and did not retry.
        QCOMPARE(runs, 1);
        QStringList shown;
        for (const TShownBox& box : FShown) {
            shown << box.Text;
            QCOMPARE(box.Icon, bxStop);
            QCOMPARE(box.Caption, ProgramTitle);
        }
        QCOMPARE(shown, texts);
    }

    // The second text ends without a full stop and is recorded that way: the full stop belongs to
    // the exception path, not to ShowMessageBox. The first call gives no icon and gets bxNoIcon.
    void AnswererSeesEachBoxExactly() {
        ShowMessageBox(nullptr, QStringLiteral("File version looks okay."),
                       QStringLiteral("Success!"));
        ShowMessageBox(nullptr, QStringLiteral("second <b>box</b>"), QString(), bxStop);
        QCOMPARE(FShown.size(), size_t(2));
        QCOMPARE(FShown[0].Text, QStringLiteral("File version looks okay."));
        QCOMPARE(FShown[0].Caption, QStringLiteral("Success!"));
        QCOMPARE(FShown[0].Icon, bxNoIcon);
        QCOMPARE(FShown[1].Text, QStringLiteral("second <b>box</b>"));
        QCOMPARE(FShown[1].Icon, bxStop);
    }

    void RealBoxIsModalWithOneOkButtonAndNoIcon() {
        // An answerer without a function covers the recorder while it is in scope, so the real box
        // appears.
        const TBoxAnswerer realBox;
        QWidget owner;
        owner.show();
        TSeenBox seen;
        AnswerNextBox(seen);
        ShowMessageBox(&owner, QStringLiteral("Could not open game.exe file."),
                       QStringLiteral("Error!"));
        QVERIFY(seen.Seen);
        QCOMPARE(seen.Text, QStringLiteral("Could not open game.exe file."));
        QCOMPARE(seen.Caption, QStringLiteral("Error!"));
        QCOMPARE(seen.Icon, QMessageBox::NoIcon);
        QCOMPARE(seen.ButtonCount, qsizetype(1));
        QVERIFY(seen.IsOkButton);
        QVERIFY(seen.Modal);
        QCOMPARE(seen.Parent, &owner);
    }

    // Markup in a message is shown as written, not rendered.
    void RealBoxShowsItsTextAsPlainText() {
        const TBoxAnswerer realBox;
        // Starts as false, so the test also fails when the handler never meets a box.
        bool plain = false;
        AnswerNextModal<QMessageBox>([&plain](QMessageBox* box) {
            plain = box->textFormat() == Qt::PlainText;
            box->buttons().value(0)->click();
        });
        ShowMessageBox(nullptr, QStringLiteral("<b>x</b>"), QStringLiteral("c"));
        QVERIFY(plain);
    }

    void RealExceptionBoxHasTheStopIcon() {
        const TBoxAnswerer realBox;
        TSeenBox seen;
        AnswerNextBox(seen);
        App().ShowException(std::make_exception_ptr(EPlatformError("Out of resources")));
        QVERIFY(seen.Seen);
        QCOMPARE(seen.Text, QStringLiteral("Out of resources."));
        QCOMPARE(seen.Caption, ProgramTitle);
        // Shows that bxStop turns into the critical icon on the real box.
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QCOMPARE(seen.ButtonCount, qsizetype(1));
    }

    // A fault while the first window is built or first shown ends the program after the box,
    // without the message loop; one in a guarded handler (as FormCreate is run) lets it go on.
    void FaultAtStartEndsTheProgramAfterTheBox_data() {
        QTest::addColumn<std::function<void()>>("start");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("loopRan");
        QTest::newRow("thrown by the start")
            << std::function<void()>([] { throw EPlatformError("Form failed"); })
            << QStringList{"Form failed."} << false;
        QTest::newRow("thrown while the window is first shown") << std::function<void()>([] {
            // Static, so the window outlives the exception and the start function, and can still
            // be found and hidden at the end of the test.
            static TShowThrower window;
            window.show();
        }) << QStringList{"Show failed."} << false;
        // RunGuarded deals with the fault itself, so Run sees a start that returned normally and
        // goes on to its loop.
        QTest::newRow("in a guarded handler")
            << std::function<void()>([] { RunGuarded([] { throw EPlatformError("Handler"); }); })
            << QStringList{"Handler."} << true;
        QTest::newRow("none") << std::function<void()>([] {}) << QStringList{} << true;
    }
    void FaultAtStartEndsTheProgramAfterTheBox() {
        QFETCH(std::function<void()>, start);
        QFETCH(QStringList, texts);
        QFETCH(bool, loopRan);
        bool ran = false;
        // Set up before Run and fired only by a running event loop, so ran tells whether Run got
        // that far. The quit is what makes Run return in those rows.
        QTimer::singleShot(0, [&ran] {
            ran = true;
            QCoreApplication::quit();
        });
        QCOMPARE(App().Run(start), 0);
        QStringList shown;
        for (const TShownBox& box : FShown)
            shown << box.Text;
        QCOMPARE(shown, texts);
        if (!texts.isEmpty())
            QCOMPARE(FShown.back().Icon, bxStop);
        QCOMPARE(ran, loopRan);
        // A fault after the start is shown and the program goes on.
        TThrowingObject thrower([] { throw EPlatformError("Later"); });
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the box is recorded when the call returns.
        QEvent later(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &later);
        QCOMPARE(FShown.back().Text, QStringLiteral("Later."));
        // The static window would otherwise stay among the visible windows of later rows. The
        // class has no Q_OBJECT macro, hence dynamic_cast and not qobject_cast.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (dynamic_cast<TShowThrower*>(window))
                window->hide();
    }

    // A fault while a real exception box is up is shown in a box of its own, and both close.
    void FaultWhileTheBoxIsUpGetsItsOwnBox() {
        const TBoxAnswerer realBox;
        TSeenBox inner;
        TThrowingObject thrower([] { throw EPlatformError("Second fault"); });
        // Runs while the first box is up. It arranges the answer to a second box, queues the event
        // whose handler throws, and leaves the first box open for 200 ms so that its loop can
        // deliver the event and the second box can be answered.
        AnswerNextModal<QMessageBox>([&](QMessageBox* outer) {
            AnswerNextBox(inner, outer);
            QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
            QTimer::singleShot(200, outer, [outer] { outer->buttons().value(0)->click(); });
        });
        App().ShowException(std::make_exception_ptr(EPlatformError("First fault")));
        QVERIFY(inner.Seen);
        QCOMPARE(inner.Text, QStringLiteral("Second fault."));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TApplicationTest>(argc, argv);
}

#include "ApplicationTest.moc"
