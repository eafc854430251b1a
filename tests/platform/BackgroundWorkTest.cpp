// The window's workers: a kept thread roused ahead of its work, a work beside one that is held,
// the end as Ended and WaitFor report it, and a fault brought back.

#include "threads/BackgroundWork.h"
#include "WindowTestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Far beyond any work here, and short of the ten seconds after which an idle kept thread would
// take a forgotten work on its own.
constexpr auto Bound = std::chrono::seconds(5);

// Leaves kept threads idle: that many works held until all have started, then let go.
void LeaveIdleKeptThreads(int count) {
    auto started = std::make_shared<std::atomic<int>>(0);
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    std::vector<std::unique_ptr<TBackgroundWork>> works;
    for (int index = 0; index < count; ++index)
        works.push_back(std::make_unique<TBackgroundWork>(
            [started, open] {
                ++*started;
                open.wait();
            },
            nullptr, wtKept));
    while (*started < count)
        std::this_thread::yield();
    gate->set_value();
    for (const auto& work : works)
        QVERIFY(work->WaitFor(Bound));
}

// Most often the roused thread watches by the end of this, and the works handed next reach it
// while it watches; where it does not yet, they take the plain road, which the test holds too.
void GiveTheRousedThreadItsWake() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(40);
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

} // namespace

class TBackgroundWorkTest : public QObject {
    Q_OBJECT
private slots:
    void RousedThreadTakesTheWork() {
        LeaveIdleKeptThreads(1);
        RouseKeptThread();
        auto ran = std::make_shared<std::atomic<bool>>(false);
        const TBackgroundWork work([ran] { *ran = true; }, nullptr, wtKept);
        QVERIFY(work.WaitFor(Bound));
        QVERIFY(*ran);
        QVERIFY(work.HasEnded());
        QVERIFY(!work.Fault());
    }

    // A roused thread that takes a work which then stalls never keeps the next work waiting.
    void WorkBesideAHeldOneEndsWhileAThreadWatches() {
        LeaveIdleKeptThreads(2);
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> open = gate->get_future().share();
        RouseKeptThread();
        GiveTheRousedThreadItsWake();
        const TBackgroundWork held([open] { open.wait(); }, nullptr, wtKept);
        const TBackgroundWork next([] {}, nullptr, wtKept);
        QVERIFY(next.WaitFor(Bound));
        QVERIFY(!held.HasEnded());
        gate->set_value();
        QVERIFY(held.WaitFor(Bound));
    }

    void EndedFindsTheWorkEnded() {
        TBackgroundWork work([] {}, nullptr, wtKept);
        bool endedAtEnded = false;
        connect(&work, &TBackgroundWork::Ended, this,
                [&] { endedAtEnded = work.HasEnded() && !work.Fault(); });
        QSignalSpy ended(&work, &TBackgroundWork::Ended);
        QVERIFY(ended.wait(int(std::chrono::milliseconds(Bound).count())));
        QVERIFY(endedAtEnded);
    }

    void FaultComesBackOnceEnded() {
        const TBackgroundWork work([] { throw std::runtime_error("Stalled"); }, nullptr, wtKept);
        QVERIFY(work.WaitFor(Bound));
        QVERIFY(work.Fault());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(work.Fault()));
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TBackgroundWorkTest>(argc, argv);
}

#include "BackgroundWorkTest.moc"
