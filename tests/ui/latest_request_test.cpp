// SPDX-License-Identifier: GPL-3.0-or-later
// The latest-request runner: only the latest outcome arrives, on the owner's
// thread; any exception of a job arrives as a failure with its reason; a
// cancelled or superseded job is asked to stop and delivers nothing.
#include "model/exceptions.h"
#include "ui/latest_request.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// Collects what a runner's callback receives. The vectors grow in step only in the test that fills
// both; the others record outcomes alone.
struct Delivered {
    std::vector<RequestOutcome<int>> outcomes;
    std::vector<bool> onOwnerThread;
};

// A job that runs until it is asked to stop, and says so.
auto WaitForStop(std::atomic<bool>& started, std::atomic<bool>& stopped)
{
    // The job holds references to both flags, so they must outlive it. It returns no value: it
    // spins until a stop is requested, and without a request it would run on. Setting stopped
    // before the throw lets a test tell that the request was seen.
    return [&started, &stopped](std::stop_token stop) -> int {
        started = true;
        while (!stop.stop_requested())
            QThread::yieldCurrentThread();
        stopped = true;
        throw modalsynth::RunCancelled{};
    };
}

}  // namespace

// The tests own their runners on the main thread. The QTRY macros run the event loop while they
// poll, which gives an outcome from a job's thread the chance to arrive; a plain QVERIFY or a
// yield loop processes no events.
class LatestRequestTest : public QObject {
    Q_OBJECT

private slots:
    void AnyExceptionOfAJobArrivesAsAFailureWithItsReason()
    {
        struct Case {
            const char* name;
            std::function<int(std::stop_token)> job;
            QString reason;
        };
        // An empty reason marks the case that must succeed. The int 42 covers a throw that no
        // handler for exception classes can match.
        const std::vector<Case> cases = {
            {"standard exception", [](std::stop_token) -> int { throw std::runtime_error("собственные значения не сошлись"); },
             QStringLiteral("собственные значения не сошлись")},
            {"the tool's fault", [](std::stop_token) -> int { throw modalsynth::EZeroDivide(); }, QStringLiteral("деление на ноль")},
            {"overflow", [](std::stop_token) -> int { throw modalsynth::EOverflow(); }, QStringLiteral("переполнение")},
            {"no memory", [](std::stop_token) -> int { throw std::bad_alloc(); }, QStringLiteral("не хватает памяти")},
            {"not an exception class", [](std::stop_token) -> int { throw 42; }, QStringLiteral("неизвестная ошибка")},
            {"a value", [](std::stop_token) { return 7; }, QString()},
        };
        for (const Case& c : cases) {
            Delivered delivered;
            // A fresh runner and a fresh record for each case, so the count of one outcome below
            // belongs to this case alone. The record is declared first and so outlives the
            // callback that refers to it.
            LatestRequest<int> runs([&](const RequestOutcome<int>& outcome) {
                delivered.outcomes.push_back(outcome);
                delivered.onOwnerThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            });
            runs.Submit(c.job);
            // The job may already have thrown by now, yet the request must still count as busy,
            // because its outcome has not been delivered.
            QVERIFY2(runs.Busy(), c.name);
            QTRY_VERIFY2(!runs.Busy(), c.name);
            QCOMPARE(delivered.outcomes.size(), std::size_t{1});
            QVERIFY2(delivered.onOwnerThread.front(), c.name);
            const RequestOutcome<int>& outcome = delivered.outcomes.front();
            QCOMPARE(outcome.failure, c.reason);
            // Exactly one side is filled: a value when the reason is empty, otherwise a failure
            // text and no value.
            QCOMPARE(bool(outcome.value), c.reason.isEmpty());
            if (outcome.value)
                QCOMPARE(*outcome.value, 7);
        }
    }

    void ANewerRequestStopsTheRunningJobAndOnlyItsOutcomeArrives()
    {
        Delivered delivered;
        LatestRequest<int> runs([&](const RequestOutcome<int>& outcome) { delivered.outcomes.push_back(outcome); });
        std::atomic<bool> started = false, stopped = false;
        const unsigned first = runs.Submit(WaitForStop(started, stopped));
        // The first job must be running before it is superseded; replaced earlier, it might not
        // start at all and stopped would stay false.
        QTRY_VERIFY(started);
        // A job that completes but is superseded before it arrives is dropped too.
        const unsigned second = runs.Submit([](std::stop_token) { return 1; });
        // No event is processed between these submissions, so even a second job that has finished
        // cannot hand over its 1 first.
        const unsigned third = runs.Submit([](std::stop_token) { return 2; });
        // Submit returns the request's generation, which grows with each request; the outcome
        // carries it too, so the two can be matched.
        QVERIFY(first < second && second < third);
        QTRY_VERIFY(!runs.Busy());
        // Checked once, without polling: by the time the third outcome has arrived, the first job
        // must have seen its stop request.
        QVERIFY(stopped);
        QCOMPARE(delivered.outcomes.size(), std::size_t{1});
        QCOMPARE(delivered.outcomes.front().generation, third);
        QCOMPARE(*delivered.outcomes.front().value, 2);
    }

    void CancelStopsTheJobAndNothingArrives()
    {
        Delivered delivered;
        LatestRequest<int> runs([&](const RequestOutcome<int>& outcome) { delivered.outcomes.push_back(outcome); });
        std::atomic<bool> started = false, stopped = false;
        runs.Submit(WaitForStop(started, stopped));
        QTRY_VERIFY(started);
        runs.Cancel();
        // Busy must fall at once with the cancel, while the job itself may take a little longer to
        // notice, hence the polling on the next line.
        QVERIFY(!runs.Busy());
        QTRY_VERIFY(stopped);
        // A job that finishes about when the cancel comes; no event is
        // processed meanwhile, so its outcome cannot have arrived before.
        std::atomic<bool> done = false;
        runs.Submit([&done](std::stop_token) {
            done = true;
            return 3;
        });
        // Yields rather than using QTRY_VERIFY, which would run the event loop and could deliver
        // the 3 before the cancel.
        while (!done)
            QThread::yieldCurrentThread();
        runs.Cancel();
        // Gives an outcome that was already queued its chance to arrive, so the empty list below
        // means it was dropped and not merely late.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(delivered.outcomes.empty());
    }

    void AJobSaysHowFarItHasComeAndEachRequestCountsAfresh()
    {
        LatestRequest<int> runs([](const RequestOutcome<int>&) {});
        std::atomic<bool> counted = false, stopped = false;
        runs.Submit([&](std::stop_token stop, RequestProgress& progress) -> int {
            progress.total = 10;
            progress.done = 4;
            // Set after both counts, so a test that sees counted also sees 10 and 4.
            counted = true;
            while (!stop.stop_requested())
                QThread::yieldCurrentThread();
            stopped = true;
            throw modalsynth::RunCancelled{};
        });
        QTRY_VERIFY(counted);
        QCOMPARE(runs.Progress()->total.load(), std::size_t{10});
        QCOMPARE(runs.Progress()->done.load(), std::size_t{4});
        // The next request starts from nothing, whatever the old job still writes.
        std::atomic<bool> ran = false;
        runs.Submit([&ran](std::stop_token) {
            ran = true;
            return 1;
        });
        // Read straight after Submit, when the old job may still be looping. Zeros here mean the
        // new request does not show the old one's 10 and 4.
        QCOMPARE(runs.Progress()->total.load(), std::size_t{0});
        QCOMPARE(runs.Progress()->done.load(), std::size_t{0});
        QTRY_VERIFY(!runs.Busy());
        QVERIFY(stopped && ran);
    }

    void TheOwnerGoingStopsTheRunningJob()
    {
        // The flags stand outside the inner block because the job may still write to them while
        // the runner is being destroyed.
        std::atomic<bool> started = false, stopped = false;
        bool delivered = false;
        {
            LatestRequest<int> runs([&](const RequestOutcome<int>&) { delivered = true; });
            runs.Submit(WaitForStop(started, stopped));
            QTRY_VERIFY(started);
        }
        // Not polled: the destructor must have waited for the job to end, since otherwise the job
        // could write to flags that are gone.
        QVERIFY(stopped);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }
};

// The runner needs an application object and its event loop but no widgets, so a QCoreApplication
// is enough.
QTEST_GUILESS_MAIN(LatestRequestTest)
#include "latest_request_test.moc"
