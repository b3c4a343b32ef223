// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real main window on Qt's offscreen platform.
#include "ui/TForm1.h"
#include "engine/chart_recorder.h"
#include "model/exceptions.h"
#include "params/file_store.h"
#include "ui/given_parameter_file.h"
#include "ui/user_guide.h"
#include "model/step_response.h"
#include "tests/support/test_support.h"
#include "tests/ui/scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest/QtTest>

namespace {

using modalsynth::test::TempDir;

// Records the boxes instead of showing them.
class RecordingPresenter : public MessagePresenter {
public:
    // The presenter keeps references, not copies, so both lists must outlive it. A test reads its
    // own lists after the window has written to them through the presenter.
    explicit RecordingPresenter(QStringList& messages, QStringList& errors) : messages_(messages), errors_(errors) {}
    void ShowMessage(const std::string& text) override { messages_ << QString::fromStdString(text); }
    void ShowError(const std::string& text) override { errors_ << QString::fromStdString(text); }

private:
    QStringList& messages_;
    QStringList& errors_;
};

// Ku, a2 and a1 are all 1, so the expected results can be worked out by hand. The other parameters
// are absent, and the window has to supply them itself.
const std::string kUnitPlant = "[Data]\nKu=1\n[L1P]\na2=1\na1=1\n";

// How long a test waits at most for a sweep to end, also on a loaded machine.
constexpr int kSweepTimeoutMs = 300000;

// Takes the file URLs the window asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices looks this slot up by its name as a string, so renaming it or changing its
    // QUrl argument breaks the tests at run time, not at compile time.
    void Open(const QUrl& url) { urls << url; }
};

// Counts the pixels of an image that have exactly the given colour.
int CountPixels(const QImage& image, QColor colour)
{
    // Each comparison adds 0 or 1. Only exact matches count, so a pixel blended at the edge of a
    // smoothed line is left out, and the callers ask for a minimum rather than an exact number.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

}  // namespace

// Qt Test runs the private slots as tests in the order of their declaration, apart from cleanup
// and the function ending in _data. The plain private functions are helpers and do not run by
// themselves. A test first fills the shared members through Open or by hand, then drives the
// window through real key and mouse events or its public methods, and reads the outcome from the
// log pane, the chart, the recorded boxes, the dialog script or the file on disk.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // The folder holds the parameter file the window works on, so it has to exist before the
    // window and stay until the window is gone.
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TForm1> form;
    QStringList messages;
    QStringList errors;
    // Holds both the answers a test prepares and the questions and errors the dialogs report back.
    // Tests change it while an editor is already open and expect the change to count, so the
    // dialogs have to work on this very object.
    ScriptedDialogs::Script script;

    // Starts a test from a known state: a fresh folder with one parameter file, empty records and
    // an empty script. These are reset before the window is built, because the window receives the
    // file's path, the presenter and the dialog factory in its constructor.
    void Open(const std::string& parameters)
    {
        dir = std::make_unique<TempDir>();
        messages.clear();
        errors.clear();
        script = {};
        // The presenter is handed over once, while the dialogs come from a factory, which can be
        // called again whenever dialogs are needed. The factory captures this test object, so the
        // window must not outlive it.
        form = std::make_unique<TForm1>(dir->Write("modalsynth.txt", parameters), nullptr,
                                        std::make_unique<RecordingPresenter>(messages, errors),
                                        [this] { return std::make_unique<ScriptedDialogs>(script); });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Finds a descendant by object name and type. A missing one ends the whole program through
    // qFatal, so callers can use the result without a null check. The names are part of the
    // window's contract with these tests.
    template <typename T>
    T* Child(const char* name) const
    {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr)
            qFatal("no child %s", name);
        return child;
    }
    QStringList MemoLines() const
    {
        const QString text = Child<QPlainTextEdit>("Memo1")->toPlainText();
        // Splitting an empty string would give a list with one empty entry, so an empty pane would
        // count as one line. With this case apart, "a\nb" gives 2 lines and an empty pane gives 0.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // Sends the shortcut to the main window and returns the editor it opened, or null if none did.
    // An editor that is not exposed in time gives just a warning, so a test that depends on it
    // should check the pointer.
    ParameterEditor* OpenEditorWithCtrlP()
    {
        QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
        ParameterEditor* editor = form->Editor();
        if (editor != nullptr && !QTest::qWaitForWindowExposed(editor))
            qWarning("the parameter editor was not exposed");
        return editor;
    }
    void Type(ParameterEditor* editor, const char* key, const QString& text)
    {
        auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("edit_") + key);
        // The selected old text is replaced by the first key typed: "12" over "10" gives "12", not
        // "1012". With an empty text no key is sent and the old value stays.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Click(ParameterEditor* editor, const char* button)
    {
        QTest::mouseClick(editor->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Clicks "Построить график" and waits until the sweep it started has ended.
    bool Sweep()
    {
        // The click handler runs before mouseClick returns, so SweepRunning is already true when
        // the wait starts. Otherwise the wait would end at once with the sweep still to come.
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        return SweepEnded();
    }
    // True means no more than that no sweep is running; one that failed at the start counts as
    // ended too, so tests check the errors separately. The wait processes events, which lets the
    // window take in results meanwhile.
    bool SweepEnded() const
    {
        return QTest::qWaitFor([this] { return !form->SweepRunning(); }, kSweepTimeoutMs);
    }
    void Calculate(const QString& typed)
    {
        // Sets the whole text without key events, so an empty string clears the field. The
        // calculation is finished when the click returns, and tests read the log straight after.
        Child<QLineEdit>("Edit1")->setText(typed);
        QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
    }

private slots:
    // Qt Test calls this after each test and each data row, also when a check has failed. The
    // window goes first, since it still refers to the file in the folder and to the message lists.
    void cleanup()
    {
        form.reset();
        dir.reset();
    }

    // The checks of a sweep arrive after it; a new sweep drops those of the
    // one before, which would otherwise paint over its chart while it runs.
    // The first sweep runs 3 values of 2000 s and its u0 limit about 14 more
    // (bisection between 12.5 and 13); the second runs 2600 values of 60 s.
    void aNewSweepDropsTheChecksOfTheSweepBefore()
    {
        const std::string plant = "[Data]\nx1=1\nKu=2\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n";
        Open(plant + "[alfa]\nalfa1=12.5\nalfa2=14\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=2000\n");
        int arrived = 0;
        bool arrivedDuringSweep = false;
        // Connected before the first sweep, so that a late delivery from it would be counted too.
        // The flag keeps its value once set, so one arrival during a sweep is enough to fail the
        // test.
        connect(&form->SweepChecks(), &SweepChecksRunner::Ready, form.get(), [&] {
            ++arrived;
            arrivedDuringSweep = arrivedDuringSweep || form->SweepRunning();
        });
        QVERIFY(Sweep());
        // The upper limit itself is not swept: from 12.5 to 14 in steps of 0.5 gives 12.5, 13 and
        // 13.5, hence 3 points.
        QCOMPARE(form->Chart().PointCount(0), 3);
        // A condition for the test to mean something: if the first checks were already done, there
        // would be nothing left for the second sweep to drop.
        QVERIFY(form->SweepChecks().Busy());
        // The window reads the file again for the next sweep, so rewriting it is enough to change
        // the range. From 5 to 18 in steps of 0.005 are 13 / 0.005 = 2600 values.
        modalsynth::WriteFileAtomically(form->Parameters().file,
                                        plant + "[alfa]\nalfa1=5\nalfa2=18\nalfastep=0.005\n[Model]\nfactor=10\ntfinite=60\n");
        QVERIFY(Sweep());
        // The checks come after the sweep, so the end of the sweep is not enough; their runner has
        // to become idle before the arrivals are counted.
        QTRY_VERIFY_WITH_TIMEOUT(!form->SweepChecks().Busy(), kSweepTimeoutMs);
        QVERIFY(!arrivedDuringSweep);
        // One arrival for two sweeps: that of the second. A count of 2 would mean the dropped
        // checks were delivered after all.
        QCOMPARE(arrived, 1);
        QVERIFY(form->Chart().PointCount(0) > 3);
    }

    void startsWithTheStoredLayout()
    {
        Open(kUnitPlant);
        QCOMPARE(form->windowTitle(), QStringLiteral("Модальный метод ситеза"));
        QCOMPARE(kApplicationTitle, QStringLiteral("Модальный метод синтеза"));
        QCOMPARE(form->pos(), QPoint(252, 362));
        QCOMPARE(form->size(), QSize(742, 607));
        // The chart takes the full width and ends at 337, above the row of buttons at 344. The
        // pane starts at 384 and reaches the lower edge: 384 + 223 = 607.
        QCOMPARE(Child<QWidget>("Chart1")->geometry(), QRect(0, 0, 742, 337));
        QCOMPARE(Child<QWidget>("Button1")->geometry(), QRect(8, 344, 137, 25));
        QCOMPARE(Child<QWidget>("Button2")->geometry(), QRect(152, 344, 145, 25));
        QCOMPARE(Child<QWidget>("Edit1")->geometry(), QRect(304, 344, 121, 21));
        QCOMPARE(Child<QWidget>("Memo1")->geometry(), QRect(0, 384, 742, 223));
        QCOMPARE(Child<QPushButton>("Button1")->text(), QStringLiteral("Построить график"));
        QCOMPARE(Child<QPushButton>("Button2")->text(), QStringLiteral("Рассчитать параметры"));
        QVERIFY(Child<QLineEdit>("Edit1")->text().isEmpty());
        QVERIFY(MemoLines().isEmpty());
        for (int i = 0; i < ModalChart::kSeriesCount; ++i)
            QCOMPARE(form->Chart().Series(i)->count(), 0);
        // Qt reports a focus widget only for an active window, so the test waits for activation
        // before it asks which child has the focus.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>("Button1"));
        QCOMPARE(Child<QWidget>("Chart1")->focusPolicy(), Qt::NoFocus);
    }

    void chartHasItsTitlesAxesAndSeries()
    {
        Open(kUnitPlant);
        ModalChart& chart = form->Chart();
        QVERIFY(chart.AxisBottom()->titleText() == QStringLiteral("alfa"));
        QVERIFY(chart.AxisLeft()->titleText() == QStringLiteral("e(alfa)"));
        QVERIFY(chart.AxisRight()->titleText() == QStringLiteral("u(alfa)"));
        const QStringList names{"Series1", "Series2", "Series3", "Series4"};
        for (int i = 0; i < ModalChart::kSeriesCount; ++i) {
            QCOMPARE(chart.Series(i)->name(), names[i]);
            QVERIFY(!chart.Series(i)->pointsVisible());
            // Series2 and Series3 are measured on the right axis, Series1 and Series4 on the left.
            // A series attached to the wrong axis would still be drawn, but at the wrong scale.
            const bool right = i == 1 || i == 2;
            QVERIFY(chart.Series(i)->attachedAxes().contains(right ? chart.AxisRight() : chart.AxisLeft()));
        }
        QVERIFY(!chart.Series(0)->chart()->legend()->isVisible());
    }

    void realBoxesCarryTheApplicationTitle()
    {
        struct Seen {
            QString title, text;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            bool modal = false;
        };
        // A box blocks its caller until it is answered, so show() cannot return by itself. The
        // timer fires inside the box's own event loop every 20 ms, reads the box and presses OK,
        // which lets show() return and hands back what was seen.
        auto showAndClose = [this](auto show) {
            Seen seen;
            QTimer closer;  // looks for the box until it is up, then answers it
            connect(&closer, &QTimer::timeout, this, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr)
                    return;
                // The timer stops before the click and the properties are copied before it too, as
                // the box may be gone once it is answered.
                closer.stop();
                seen = {box->windowTitle(), box->text(), box->icon(), box->isModal()};
                box->button(QMessageBox::Ok)->click();
            });
            closer.start(20);
            show();
            return seen;
        };
        BoxPresenter boxes;
        const Seen message = showAndClose([&] { boxes.ShowMessage("Надо указать степень устойчивости"); });
        QCOMPARE(message.title, kApplicationTitle);
        QCOMPARE(message.text, QStringLiteral("Надо указать степень устойчивости"));
        // NoIcon is also the starting value of Seen, so this line alone would pass without a box.
        // The title and text compared above prove that one was seen.
        QCOMPARE(message.icon, QMessageBox::NoIcon);
        QVERIFY(message.modal);
        const Seen error = showAndClose([&] { boxes.ShowError("Floating point overflow."); });
        QCOMPARE(error.title, kApplicationTitle);
        QCOMPARE(error.text, QStringLiteral("Floating point overflow."));
        QCOMPARE(error.icon, QMessageBox::Critical);
    }

    void enterAndEscapeInTheFieldRunNothing()
    {
        Open(kUnitPlant);
        auto* edit = Child<QLineEdit>("Edit1");
        edit->setFocus();
        // With a valid number in the field, a calculation started by mistake would write to the
        // log, and so be noticed. Return and Enter are tried apart because Qt gives the main key
        // and the keypad key different codes.
        QTest::keyClicks(edit, "2");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(MemoLines().isEmpty());
        QVERIFY(messages.isEmpty());
        QVERIFY(form->isVisible());
    }

    void coefficientCommandWritesTheLog()
    {
        Open(kUnitPlant);
        // The expected numbers agree with (s+2)^3 = s^3 + 6s^2 + 12s + 8 for a plant with all
        // coefficients 1: Ke = 8, b2 = (6-1)/8 = 0.625 and b1 = (12-1)/8 = 1.375.
        Calculate(QStringLiteral("2"));
        const QStringList lines = MemoLines();
        // Four lines repeat the input data and the fifth carries the result. Other tests count on
        // this split: 4 lines mean that the command ended before a result.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Расчет будет выполнен для следующих исходных данных:"));
        QCOMPARE(lines[4], QStringLiteral("Для степени устойчивости alfa=2.00000 Ke=8.00000 b2=0.62500 b1=1.37500"));
        QVERIFY(messages.isEmpty());
        QVERIFY(errors.isEmpty());
    }

    void emptyFieldShowsTheMessageAfterTheEcho()
    {
        Open(kUnitPlant);
        // The input is echoed before the field is examined, so the four lines appear even though
        // nothing is calculated. The hint goes out as a message, not as an error.
        Calculate(QString());
        QCOMPARE(messages, QStringList{QStringLiteral("Надо указать степень устойчивости")});
        QVERIFY(errors.isEmpty());
        QCOMPARE(MemoLines().size(), 4);
    }

    void faultShowsTheErrorBoxAndTheWindowGoesOn()
    {
        Open(kUnitPlant);
        // With alfa = 0 the gain Ke becomes 0 and the following division by it faults. The echo
        // written before the fault stays in the log.
        Calculate(QStringLiteral("0"));
        QCOMPARE(errors, QStringList{QStringLiteral("Floating point division by zero.")});
        QCOMPARE(MemoLines().size(), 4);
        Calculate(QStringLiteral("2"));
        // The 4 lines of the failed command and the 5 of the good one make 9: a fault neither
        // clears the log nor stops later commands from working.
        QCOMPARE(MemoLines().size(), 9);
        QVERIFY(MemoLines().last().startsWith(QStringLiteral("Для степени устойчивости alfa=2.00000")));
    }

    void overflowIsAnErrorNotTheMessage()
    {
        Open(kUnitPlant);
        // The largest float is about 3.4e38, so 1e39 is a readable number that does not fit. It
        // must not be treated like an empty field, which gets the hint instead.
        Calculate(QStringLiteral("1e39"));
        QCOMPARE(errors, QStringList{QStringLiteral("Floating point overflow.")});
        QVERIFY(messages.isEmpty());
    }

    void logLinesGoBelowTextTypedIntoThePane()
    {
        Open(kUnitPlant);
        auto* memo = Child<QPlainTextEdit>("Memo1");
        memo->setPlainText(QStringLiteral("заметка"));
        QTextCursor start(memo->document());
        start.setPosition(0);
        memo->setTextCursor(start);
        Calculate(QStringLiteral("2"));
        const QStringList lines = MemoLines();
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("заметка"));
        // characterCount also counts the closing paragraph mark, so the last position a cursor can
        // take is one less. The cursor has to end there with nothing selected.
        QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
        QVERIFY(!memo->textCursor().hasSelection());
    }

    void resizingStretchesTheChartAndTheLog()
    {
        Open(kUnitPlant);
        form->resize(900, 700);
        // The new size may arrive through the event loop, so the comparison is repeated until it
        // holds. The children are looked at only afterwards.
        QTRY_COMPARE(form->size(), QSize(900, 700));
        QCOMPARE(Child<QWidget>("Chart1")->geometry(), QRect(0, 0, 900, 337));
        // The chart keeps its height of 337 and the pane takes what is left below 384: 700 - 384 =
        // 316 here, and 500 - 384 = 116 for the smaller window. Buttons and field do not move.
        QCOMPARE(Child<QWidget>("Memo1")->geometry(), QRect(0, 384, 900, 316));
        QCOMPARE(Child<QWidget>("Button1")->geometry(), QRect(8, 344, 137, 25));
        QCOMPARE(Child<QWidget>("Edit1")->geometry(), QRect(304, 344, 121, 21));
        form->resize(600, 500);
        QTRY_COMPARE(form->size(), QSize(600, 500));
        QCOMPARE(Child<QWidget>("Chart1")->geometry(), QRect(0, 0, 600, 337));
        QCOMPARE(Child<QWidget>("Memo1")->geometry(), QRect(0, 384, 600, 116));
    }

    void sweepPlotsTheCurvesAndWritesTheLog()
    {
        Open(modalsynth::test::kExampleFile);
        QVERIFY(Sweep());
        QVERIFY(errors.isEmpty());
        ModalChart& chart = form->Chart();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(chart.Series(i)->count(), 20);
        // The fourth series stays empty in a sweep, though it exists and has its axis.
        QCOMPARE(chart.Series(3)->count(), 0);
        QCOMPARE(chart.Series(0)->color(), QColor(0, 0, 255));
        QCOMPARE(chart.Series(1)->color(), QColor(0, 128, 0));
        QCOMPARE(chart.Series(2)->color(), QColor(255, 0, 0));
        QCOMPARE(chart.Series(2)->at(0), QPointF(5, 10));
        // The right axis must reach at least the last point of Series2, the 20th value, or the
        // curve would leave the chart.
        QVERIFY(chart.AxisRight()->max() >= chart.Series(1)->at(19).y());
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>("Button1"));  // back where it was
        QCOMPARE(MemoLines().last(),
                 QStringLiteral("Для оптимальной степени устойчивости alfaопт=13.00000 Ke=10.98500 "
                                "b2=0.0086481562 b1=0.1852526218"));
    }

    void sweepStopsOnRequest_data()
    {
        // The column name has to match the variable name in QFETCH. The test runs once for each
        // row, with cleanup in between, so each way of stopping gets a new window.
        QTest::addColumn<QString>("how");
        QTest::newRow("stop_button") << "button";
        QTest::newRow("escape_key") << "escape";
        QTest::newRow("close_request") << "close";
    }

    void sweepStopsOnRequest()
    {
        QFETCH(QString, how);
        // Runs of about 2*10^6 passes each: the stop comes during the first ones.
        Open("[Data]\nx1=1\nKu=1\npart=0.01\nu0=1e30\n[L1P]\na2=1\na1=1\n"
             "[alfa]\nalfa1=1\nalfa2=100\nalfastep=1\n[Model]\nfactor=100\ntfinite=200\n");
        auto* button1 = Child<QPushButton>("Button1");
        auto* button2 = Child<QPushButton>("Button2");
        QString captionDuringSweep;
        // Both start with the opposite of what is expected later, so a probe that never looked at
        // the buttons cannot pass the checks.
        bool button1Enabled = false, button2Enabled = true;
        QTimer probe;
        // With an interval of 0 the timer fires whenever the event loop is idle. It waits for a
        // running sweep, notes the state of the buttons and then asks once for the stop; the
        // filled caption keeps it from acting again.
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!form->SweepRunning() || !captionDuringSweep.isEmpty())
                return;
            captionDuringSweep = button1->text();
            button1Enabled = button1->isEnabled();
            button2Enabled = button2->isEnabled();
            if (how == "button")
                QTest::mouseClick(button1, Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                form->close();
        });
        probe.start(0);
        QTest::mouseClick(button1, Qt::LeftButton);
        // Waits first for the probe to have acted and then for the sweep to end. The order
        // matters, because SweepEnded alone could not tell a stopped sweep from one the probe
        // never saw.
        QVERIFY(QTest::qWaitFor([&] { return !captionDuringSweep.isEmpty(); }, kSweepTimeoutMs));
        QVERIFY(SweepEnded());
        probe.stop();
        QCOMPARE(captionDuringSweep, QStringLiteral("Остановить"));
        QVERIFY(button1Enabled);
        QVERIFY(!button2Enabled);
        QVERIFY(errors.isEmpty());
        const QStringList lines = MemoLines();
        // indexOf gives the first match, or -1 if the line is missing. Index 5 puts the stop line
        // sixth, directly after the five opening lines of the log.
        const qsizetype stop = lines.indexOf(QString::fromStdString(modalsynth::kUserStopMessage));
        QVERIFY2(stop == 5, qPrintable(lines.join('\n')));
        // Then the closing lines, or the line that there is no optimum.
        QVERIFY(lines.last().startsWith(QStringLiteral("Для оптимальной степени устойчивости")) ||
                lines.last() == QString::fromStdString(modalsynth::kNoOptimumMessage));
        QCOMPARE(button1->text(), QStringLiteral("Построить график"));
        QVERIFY(button1->isEnabled());
        QVERIFY(button2->isEnabled());
        // A close request during a sweep does both: it stops the sweep and leaves the window
        // closed. The button and Esc stop the sweep and keep the window open.
        QCOMPARE(form->isVisible(), how != "close");
    }

    void longSweepKeepsEveryExtremeOnTheChart()
    {
        // 10^4 alfa values, checked against the points the engine computes.
        const std::string file = "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                                 "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.001\n[Model]\nfactor=10\ntfinite=1\n";
        Open(file);
        QVERIFY(Sweep());
        QVERIFY(errors.isEmpty());
        modalsynth::test::CapturedLog log;
        modalsynth::ChartRecorder recorded;
        modalsynth::test::CountingPump events;
        // The same file goes through the engine directly, without a window. Its complete lines and
        // points are the reference for what the window logs and draws.
        modalsynth::SynthesisEngine(dir->Path() / "modalsynth.txt", log).SweepCommand(recorded, events);
        // The first four lines, the echo of the input, are left out on both sides. From "Выполняю
        // расчет..." on, the two logs must agree line by line.
        QCOMPARE(MemoLines().mid(4), [&] {
            QStringList lines;
            for (const std::string& line : log.lines)
                lines << QString::fromStdString(line);
            return lines.mid(4);
        }());
        for (int i = 0; i < 3; ++i) {
            const auto& points = recorded.Series(i);
            QVERIFY(points.size() > 9000);
            // PointCount counts all the points received, while the series holds just those kept
            // for drawing. So the first must equal the engine's count and the second must stay
            // under the limit.
            QCOMPARE(form->Chart().PointCount(i), points.size());
            const QList<QPointF> drawn = form->Chart().Series(i)->points();
            // The limit leaves room for two points per bucket and two more. The checks below
            // demand the points that must survive thinning: the lowest, the highest, the first and
            // the last.
            QVERIFY(drawn.size() <= 2 * qsizetype(ThinnedCurve::kMaxBuckets) + 2);
            // For equal values minmax_element returns the first of the lowest and the last of the
            // highest, and those very points have to be among the drawn ones.
            const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                         [](auto& a, auto& b) { return a.y < b.y; });
            QVERIFY(drawn.contains(QPointF(low->x, low->y)));
            QVERIFY(drawn.contains(QPointF(high->x, high->y)));
            QCOMPARE(drawn.first(), QPointF(points.front().x, points.front().y));
            QCOMPARE(drawn.last(), QPointF(points.back().x, points.back().y));
        }
    }

    void windowKeepsRunningDuringALongRun()
    {
        // One alfa whose run takes about 2*10^7 passes: the window's events
        // must keep running while the workers compute it.
        Open("[Data]\nx1=0\nKu=1\npart=0.01\nu0=1e30\n[L1P]\na2=1\na1=1\n"
             "[alfa]\nalfa1=1\nalfa2=1.5\nalfastep=1\n[Model]\nfactor=100\ntfinite=2000\n");
        int ticksBeforeThePoint = 0;
        QTimer ticker;
        // Counts the ticks until the first point is drawn. If the run blocked the window's thread,
        // the 5 ms timer could not fire before the point arrived, and the count would stay near 0.
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (form->Chart().Series(0)->count() == 0)
                ++ticksBeforeThePoint;
        });
        ticker.start(5);
        QVERIFY(Sweep());
        ticker.stop();
        QVERIFY(errors.isEmpty());
        // From 1 to 1.5 in steps of 1 there is a single value, so the whole sweep is one long run
        // and no gap between two values could let the events through.
        QCOMPARE(form->Chart().Series(0)->count(), 1);
        QVERIFY2(ticksBeforeThePoint >= 3, qPrintable(QString::number(ticksBeforeThePoint)));
    }

    void sweepGoesOnWhileMenusAndWindowsAreOpen()
    {
        // 10^3 alfa values: first undisturbed, then with everything opened
        // during the sweep; the second gives the same lines and points.
        Open("[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
             "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.01\n[Model]\nfactor=10\ntfinite=1\n");
        QVERIFY(Sweep());
        // The first sweep serves as the reference. Log and points are copied here, since the pane
        // is cleared next and the second sweep draws on the same chart.
        const QStringList undisturbed = MemoLines();
        QList<QPointF> points[3];
        for (int i = 0; i < 3; ++i)
            points[i] = form->Chart().Series(i)->points();
        Child<QPlainTextEdit>("Memo1")->clear();

        // The context menu stays open until the sweep has ended behind it
        // (or, should the sweep wait for the menu, until the time is up).
        QMenu* menu = form->PopupMenu1();
        bool endedWithTheMenuOpen = false;
        QElapsedTimer waited;
        QTimer watcher;
        // Closes the menu from inside, as the request that opens it does not return before the
        // menu is closed. It records whether the sweep was over while the menu still stood open,
        // which is what the test wants to know.
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (!menu->isVisible())
                return;
            endedWithTheMenuOpen = !form->SweepRunning();
            if (endedWithTheMenuOpen || waited.elapsed() > kSweepTimeoutMs)
                menu->close();
        });
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        // The click returns with the sweep under way, so the editor and the response window below
        // do open during it.
        QVERIFY(form->SweepRunning());
        form->OpenParameterEditor();
        form->OpenResponseWindow();
        // Called directly because the disabled button would swallow a mouse click. The handler
        // itself has to refuse; otherwise its echo would appear among the sweep's lines and the
        // comparison of the logs would fail.
        form->Button2Click();  // refused while the sweep runs
        QVERIFY(form->SweepRunning());
        // Timer and clock start before the request is sent. Once the menu is open, this function
        // goes no further until the watcher has closed it.
        watcher.start(5);
        waited.start();
        QWidget* chartView = Child<QChartView>("Chart1")->viewport();
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(100, 120), chartView->mapToGlobal(QPoint(100, 120)));
        QApplication::sendEvent(chartView, &request);
        watcher.stop();
        QVERIFY(endedWithTheMenuOpen);
        QVERIFY(form->Editor() != nullptr && form->Editor()->isVisible());
        QVERIFY(form->Response() != nullptr && form->Response()->isVisible());
        // Equal logs and equal points show that nothing opened in between added a line, lost a
        // point or changed the order.
        QCOMPARE(MemoLines(), undisturbed);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(form->Chart().Series(i)->points(), points[i]);
        QCOMPARE(Child<QPushButton>("Button1")->text(), QStringLiteral("Построить график"));
        QVERIFY(Child<QPushButton>("Button2")->isEnabled());
        QVERIFY(errors.isEmpty());
    }

    void sweepLogArrivesInBatchesWhileItRuns()
    {
        // About 4*10^6 short runs, a minute's work: the echo and the first
        // points show long before the sweep would end, with no event loop of
        // its own; Esc then stops it.
        Open("[Data]\nx1=1\nKu=1\npart=0.01\nu0=1e30\n[L1P]\na2=1\na1=1\n"
             "[alfa]\nalfa1=1\nalfa2=5\nalfastep=1e-6\n[Model]\nfactor=10\ntfinite=1\n");
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(MemoLines().contains(QStringLiteral("Выполняю расчет...")), kSweepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(form->Chart().PointCount(0) > 0, kSweepTimeoutMs);
        // The point of the test: lines and points are already shown and the sweep is still
        // running, so they were not held back until its end.
        QVERIFY(form->SweepRunning());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(SweepEnded());
        QVERIFY(MemoLines().contains(QString::fromStdString(modalsynth::kUserStopMessage)));
        QVERIFY(errors.isEmpty());
    }

    void failuresInTheWindowsHandlersGoToTheErrorBox()
    {
        // A value beyond the float range faults every read of the file.
        Open("[Data]\nx1=1e39\n");
        // The response window and the sweep both read the file, and both meet the same fault. Each
        // has to report it once, which makes 2 errors in all.
        form->OpenResponseWindow();
        QCOMPARE(errors, QStringList{QStringLiteral("Floating point overflow.")});
        // Sweep returns true even though the command failed, as no sweep is running afterwards.
        // The failure shows in the error list alone.
        QVERIFY(Sweep());
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors[1], QStringLiteral("Floating point overflow."));
        QVERIFY(Child<QPushButton>("Button2")->isEnabled());
        QVERIFY(form->isVisible());
    }

    void givenParameterFileThatCannotBeReadIsNamed()
    {
        namespace fs = std::filesystem;
        TempDir place;
        const fs::path readable = place.Write("p.txt", kUnitPlant);
        // nullopt means there is nothing to complain about. A missing file belongs here as well,
        // while a folder in the file's place gets a text with its path and the reason.
        QCOMPARE(GivenParameterFileProblem(readable), std::nullopt);
        QCOMPARE(GivenParameterFileProblem(place.Path() / "missing.txt"), std::nullopt);  // the first save creates it
        const std::optional<std::string> folder = GivenParameterFileProblem(place.Path());
        QVERIFY(folder.has_value());
        QVERIFY(folder->find("«" + place.Path().string() + "»") != std::string::npos);
        QVERIFY(folder->find("это папка") != std::string::npos);
        // Root reads anything: the unreadable file is tried without root's rights.
        fs::permissions(readable, fs::perms::none);
        // The outcome comes back as a number: 0 if the text names both the file and the missing
        // right to read it, otherwise 1. The checking macros stay outside, where a failure can end
        // the test.
        const int unreadable = modalsynth::test::RunWithoutRootRights([&] {
            const std::optional<std::string> problem = GivenParameterFileProblem(readable);
            return problem && problem->find(readable.string()) != std::string::npos &&
                           problem->find("нет прав на чтение") != std::string::npos
                       ? 0
                       : 1;
        });
        QCOMPARE(unreadable, 0);
    }

    void editorSaysThatAMissingFileIsCreatedBySaving()
    {
        // Open would write the file, so the window is built by hand around a path at which nothing
        // exists yet.
        dir = std::make_unique<TempDir>();
        const std::filesystem::path missing = dir->Path() / "новый.txt";
        form = std::make_unique<TForm1>(missing, nullptr, std::make_unique<RecordingPresenter>(messages, errors),
                                        [this] { return std::make_unique<ScriptedDialogs>(script); });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->OpenParameterEditor();
        ParameterEditor* editor = form->Editor();
        QVERIFY(editor != nullptr);
        QVERIFY(editor->findChild<QLabel*>("fileLabel")->text().contains(QStringLiteral("файла ещё нет")));
        Click(editor, "saveButton");
        // ReadWholeFile gives an empty optional for a file it cannot read, so a value proves that
        // the save has created the file. The label must then drop its remark without the editor
        // being reopened.
        QVERIFY(modalsynth::ReadWholeFile(missing).has_value());
        QVERIFY(!editor->findChild<QLabel*>("fileLabel")->text().contains(QStringLiteral("файла ещё нет")));
    }

    void sweepFaultReenablesTheButtons()
    {
        // A negative factor makes the run fail because its time does not move on. Parameters and
        // range are otherwise usable, so the fault comes from the sweep itself and not from
        // reading the file.
        Open("[Data]\nKu=1\n[L1P]\na2=1\na1=1\n[alfa]\nalfa1=2\nalfa2=4\nalfastep=1\n[Model]\nfactor=-10\n");
        QVERIFY(Sweep());
        QCOMPARE(errors, QStringList{QString::fromStdString(modalsynth::kStalledTimeMessage) + "."});
        QVERIFY(Child<QPushButton>("Button1")->isEnabled());
        QVERIFY(Child<QPushButton>("Button2")->isEnabled());
        // The log ends with the line that announces the calculation: after a fault there are no
        // closing lines about an optimum, and the reason goes to the error box.
        QCOMPARE(MemoLines().last(), QStringLiteral("Выполняю расчет..."));
    }

    void contextMenuOpensOnTheChartOnly()
    {
        Open(kUnitPlant);
        QMenu* menu = form->PopupMenu1();
        // The 7 entries are 2 copies, 1 separator and 4 items. Other tests fetch items by these
        // positions, such as index 3 for the response window, so a new entry in between affects
        // them too.
        QCOMPARE(menu->actions().size(), 7);  // the two copies, then a separator and the items below it
        QVERIFY(menu->actions()[2]->isSeparator());
        QCOMPARE(menu->actions()[3]->text(), QStringLiteral("Переходный процесс…"));
        QCOMPARE(menu->actions()[4]->text(), QStringLiteral("Параметры…"));
        QCOMPARE(menu->actions()[5]->text(), QStringLiteral("Отчёт…"));
        QCOMPARE(menu->actions()[6]->text(), QStringLiteral("Справка"));
        QCOMPARE(menu->actions()[0]->objectName(), QStringLiteral("N1"));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Скопировать график в буфер"));
        QCOMPARE(menu->actions()[1]->objectName(), QStringLiteral("N2"));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Скопировать окно в буфер"));

        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        QPoint openedAt;
        // Set up before the request, which does not return while the menu is open. The position
        // (-1, -1) stands for a menu that was not visible, so the comparison below would fail.
        QTimer::singleShot(50, this, [&] {
            openedAt = menu->isVisible() ? menu->pos() : QPoint(-1, -1);
            menu->close();
        });
        // Mouse requests reach the chart through its viewport, as on the screen.
        QWidget* chartView = Child<QChartView>("Chart1")->viewport();
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(100, 120), chartView->mapToGlobal(QPoint(100, 120)));
        QApplication::sendEvent(chartView, &request);
        QCOMPARE(openedAt, chartView->mapToGlobal(QPoint(100, 120)));  // at the pointer
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));  // closed without a choice

        // Elsewhere in the window the chart's menu does not open.
        bool openedElsewhere = false;
        // Connected after the first opening, so that one does not set the flag. From here on, a
        // single opening of the menu is a failure.
        connect(menu, &QMenu::aboutToShow, this, [&] { openedElsewhere = true; });
        auto* button = Child<QWidget>("Button2");
        QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &elsewhere);
        QVERIFY(!openedElsewhere);
    }

    void editedParametersTakeEffectWhenSaved()
    {
        // Numbers such as 1e-2 and the comment at the top are there to show whether saving leaves
        // untouched entries as they were written. A rewrite of the whole file would turn them into
        // another spelling.
        const std::string file = "; shipped example\n[Data]\nx1=1\nKu=2\npart=1e-2\nu0=10\n[L1P]\na2=1e-2\na1=2e-1\n"
                                 "[alfa]\nalfa1=5\nalfa2=15\nalfastep=5e-1\n[Model]\nfactor=10\ntfinite=5\n";
        Open(file);
        ParameterEditor* editor = OpenEditorWithCtrlP();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Параметры"));
        QVERIFY(editor->findChild<QLabel*>("fileLabel")->text().contains(QString::fromStdString((dir->Path() / "modalsynth.txt").string())));
        QCOMPARE(editor->findChild<QLineEdit*>("edit_u0")->text(), QStringLiteral("10"));
        Type(editor, "u0", "12");
        Type(editor, "alfastep", "1");
        // Typed but not saved: the commands still read the file.
        Calculate(QStringLiteral("2"));
        // The log still shows u0=10.000, because commands read the file and not the fields. f0 and
        // Kf do not occur in the file and appear with 0.100.
        QCOMPARE(MemoLines()[1], QStringLiteral("x1=1.000 f0=0.100 Ku=2.000 Kf=0.100 part=0.010 u0=10.000 a2=0.010 a1=0.200"));
        Click(editor, "saveButton");
        QVERIFY(script.errors.isEmpty());
        // Only the two edited values differ: u0 is now 12 and alfastep is 1. Comment, order and
        // the spelling of the others are kept.
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "modalsynth.txt"),
                 "; shipped example\n[Data]\nx1=1\nKu=2\npart=1e-2\nu0=12\n[L1P]\na2=1e-2\na1=2e-1\n"
                 "[alfa]\nalfa1=5\nalfa2=15\nalfastep=1\n[Model]\nfactor=10\ntfinite=5\n");
        QVERIFY(Sweep());
        QVERIFY(MemoLines().contains(QStringLiteral("x1=1.000 f0=0.100 Ku=2.000 Kf=0.100 part=0.010 u0=12.000 a2=0.010 a1=0.200")));
        // With the step of 1 in force the sweep takes 10 values from 5, the limit of 15 excluded.
        // The old step of 0.5 would have given 20.
        QCOMPARE(form->Chart().PointCount(0), 10u);  // 5, 6, ..., 14
        // One window: opening again brings up the same one.
        QCOMPARE(OpenEditorWithCtrlP(), editor);
    }

    void invalidFieldIsMarkedAndSaveRefused()
    {
        Open(kUnitPlant);
        ParameterEditor* editor = OpenEditorWithCtrlP();
        Type(editor, "factor", "2.5");
        auto* problem = editor->findChild<QLabel*>("problem_factor");
        // isVisibleTo asks whether the label would show when the editor does, so the answer does
        // not depend on the editor's own state on the screen.
        QVERIFY(problem->isVisibleTo(editor));
        QCOMPARE(problem->text(), QStringLiteral("целый параметр, а записано дробное число"));
        // One field with a problem blocks the whole save. The dialog names the field and repeats
        // the text of its label, and the file stays as it was.
        Click(editor, "saveButton");
        QCOMPARE(script.errors, QStringList{QStringLiteral("Нельзя сохранить: factor: целый параметр, а записано дробное число")});
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "modalsynth.txt"), kUnitPlant);
        Type(editor, "factor", "20");
        QVERIFY(!problem->isVisibleTo(editor));
    }

    void valuesWithTheOtherSeparatorAreMarkedAndRewritten()
    {
        // Checked before anything is opened: on a machine without this locale the test is skipped
        // instead of failing.
        if (const std::string why = modalsynth::test::MissingLocale(modalsynth::test::kCommaLocale); !why.empty())
            QSKIP(why.c_str());
        // Sets the decimal comma before the window reads the file, so the point in 0.01 is now the
        // other separator. The object must live until the end of the test, since the fields and
        // the save depend on the setting.
        modalsynth::test::ScopedNumericLocale comma(modalsynth::test::kCommaLocale);
        Open("[Data]\npart=0.01\nu0=10\n");
        ParameterEditor* editor = OpenEditorWithCtrlP();
        auto* notice = editor->findChild<QLabel*>("fileNotice");
        QVERIFY(notice->isVisibleTo(editor));
        QVERIFY(notice->text().contains(QStringLiteral("part")));
        QVERIFY(editor->findChild<QLabel*>("problem_part")->isVisibleTo(editor));
        // a2 is not in the file, so the editor fills in its own value, and writes it with the
        // separator now in force.
        QCOMPARE(editor->findChild<QLineEdit*>("edit_a2")->text(), QStringLiteral("0,1"));
        Click(editor, "rewriteButton");
        QCOMPARE(editor->findChild<QLineEdit*>("edit_part")->text(), QStringLiteral("0,01"));
        QVERIFY(!editor->findChild<QPushButton*>("rewriteButton")->isVisibleTo(editor));
        Click(editor, "saveButton");
        // Just the value with a separator changes, from 0.01 to 0,01. The whole number 10 reads
        // the same either way and is left alone.
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "modalsynth.txt"), "[Data]\npart=0,01\nu0=10\n");
        QVERIFY(!notice->isVisibleTo(editor));
    }

    void fileChangedOnDiskIsNotLostSilently()
    {
        Open(kUnitPlant);
        ParameterEditor* editor = OpenEditorWithCtrlP();
        Type(editor, "Ku", "3");
        // Changes the file behind the open editor: u0 is new there, while the editor holds an edit
        // of Ku. Both changes have to survive the save.
        dir->Write("modalsynth.txt", "[Data]\nKu=1\nu0=7\n[L1P]\na2=1\na1=1\n");
        Click(editor, "reloadButton");  // asked; "no" keeps the edits
        QCOMPARE(script.questions.size(), 1);
        QVERIFY(script.questions[0].contains(QStringLiteral("изменился на диске")));
        QCOMPARE(editor->findChild<QLineEdit*>("edit_Ku")->text(), QStringLiteral("3"));
        script.answers = {true};
        Click(editor, "saveButton");  // asked again; "yes" writes the edit into the new file
        QCOMPARE(script.questions.size(), 2);
        // Ku=3 comes from the editor and u0=7 from the disk. Writing back the text read at the
        // opening would have lost the second.
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "modalsynth.txt"), "[Data]\nKu=3\nu0=7\n[L1P]\na2=1\na1=1\n");
    }

    void unwritableFileOffersAnotherPlace()
    {
        Open(kUnitPlant);
        // Root may write anywhere, but nobody can write a file below a plain file.
        dir->Write("plain-file", "x");
        const std::filesystem::path blocked = dir->Path() / "plain-file" / "modalsynth.txt";
        const std::filesystem::path elsewhere = dir->Path() / "другая папка" / "мои параметры.txt";
        ParameterEditor* editor = OpenEditorWithCtrlP();
        Type(editor, "u0", "5");
        // With no path prepared in the script, this stands for a user who leaves the file dialog
        // without a choice.
        editor->SaveAs();  // no place chosen: nothing happens
        QVERIFY(script.questions.isEmpty());
        // The save fails; the user is told why and offered another place.
        script.savePaths = {blocked, elsewhere};
        script.answers = {true};
        editor->SaveAs();
        QCOMPARE(script.questions.size(), 1);
        QVERIFY(script.questions[0].contains(QString::fromStdString(blocked.string())));
        // The file had no u0, so the save adds the line to its section, after Ku, instead of
        // replacing one.
        QCOMPARE(modalsynth::ReadWholeFile(elsewhere), "[Data]\nKu=1\nu0=5\n[L1P]\na2=1\na1=1\n");
        QCOMPARE(editor->findChild<QLineEdit*>("edit_u0")->text(), QStringLiteral("5"));
        // The window reads the file saved there from now on.
        QCOMPARE(form->Parameters().file, elsewhere);
        Calculate(QStringLiteral("2"));
        QVERIFY(MemoLines()[1].contains(QStringLiteral("u0=5.000")));
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "modalsynth.txt"), kUnitPlant);
    }

    void closingTheEditorWithUnsavedEditsAsks()
    {
        Open(kUnitPlant);
        ParameterEditor* editor = OpenEditorWithCtrlP();
        QVERIFY(editor != nullptr);
        Type(editor, "Ku", QStringLiteral("3"));
        // Cancel keeps the window and the edit.
        script.unsavedChoices = {EditorDialogs::UnsavedChoice::Cancel};
        // close() returns false when the window refuses to close. Cancel has to lead to that, or
        // the edit would be lost together with the editor.
        QVERIFY(!editor->close());
        QCOMPARE(script.questions.size(), 1);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->findChild<QLineEdit*>("edit_Ku")->text(), QStringLiteral("3"));
        // So does the main window's close, cancelled.
        script.unsavedChoices = {EditorDialogs::UnsavedChoice::Cancel};
        // Closing the main window has to ask about the editor's edits as well, and a Cancel there
        // keeps both windows open.
        QVERIFY(!form->close());
        QCOMPARE(script.questions.size(), 2);
        QVERIFY(form->isVisible());
        QVERIFY(editor->isVisible());
        // Discard closes it; the file is untouched and a new editor shows it.
        script.unsavedChoices = {EditorDialogs::UnsavedChoice::Discard};
        QVERIFY(editor->close());
        // The closed editor does not have to be gone at once, so the test lets events run until
        // the window no longer holds one. What opens next is then a new editor that has read the
        // file again.
        QTRY_VERIFY(form->Editor() == nullptr);
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "modalsynth.txt"), kUnitPlant);
        form->OpenParameterEditor();
        editor = form->Editor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->findChild<QLineEdit*>("edit_Ku")->text(), QStringLiteral("1"));
        // Save writes the edit and closes.
        Type(editor, "Ku", QStringLiteral("3"));
        script.unsavedChoices = {EditorDialogs::UnsavedChoice::Save};
        QVERIFY(editor->close());
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "modalsynth.txt"), "[Data]\nKu=3\n[L1P]\na2=1\na1=1\n");
        // Without edits nothing is asked.
        const qsizetype asked = script.questions.size();
        form->OpenParameterEditor();
        editor = form->Editor();
        QVERIFY(editor != nullptr);
        QVERIFY(editor->close());
        QCOMPARE(script.questions.size(), asked);
    }

    void reloadWithUnsavedEditsAsks()
    {
        Open(kUnitPlant);
        ParameterEditor* editor = OpenEditorWithCtrlP();
        // u0 is not in this file, so the value shown is the one the editor supplies. It is taken
        // from the field, which keeps the test free of that number.
        const QString inFile = editor->findChild<QLineEdit*>("edit_u0")->text();
        Type(editor, "u0", QStringLiteral("7"));
        // The first answer, "no", leaves the 7 in the field; the second, "yes", brings back the
        // earlier value. Both clicks ask, because the edit is still unsaved at the second.
        script.answers = {false};
        Click(editor, "reloadButton");
        QCOMPARE(script.questions.size(), 1);
        QCOMPARE(editor->findChild<QLineEdit*>("edit_u0")->text(), QStringLiteral("7"));
        script.answers = {true};
        Click(editor, "reloadButton");
        QCOMPARE(script.questions.size(), 2);
        QCOMPARE(editor->findChild<QLineEdit*>("edit_u0")->text(), inFile);
    }

    void editorFieldsStayInPlaceWhenAReasonAppears()
    {
        Open(kUnitPlant);
        ParameterEditor* editor = OpenEditorWithCtrlP();
        QVERIFY(editor != nullptr);
        QApplication::processEvents();
        // Collects the frame of the editor and those of its direct fields and buttons. Labels are
        // left out, as they are the ones meant to change. Comparing the lists shows any shift of a
        // position or size.
        auto geometries = [editor] {
            QList<QRect> rects{editor->geometry()};
            for (QWidget* child : editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (qobject_cast<QLineEdit*>(child) != nullptr || qobject_cast<QPushButton*>(child) != nullptr)
                    rects << child->geometry();
            return rects;
        };
        // Events were processed first, so that the layout has settled before it is measured.
        // Otherwise a late first layout would look like a shift caused by the reasons.
        const QList<QRect> before = geometries();
        // A reason under a field near the top, a very long one, and the
        // other separator, which also offers the rewrite button.
        Type(editor, "x1", QStringLiteral("abc"));
        Type(editor, "a2", QStringLiteral("1") + QString(200, QLatin1Char('9')) + QStringLiteral("e99999"));
        Type(editor, "alfa1", QStringLiteral("0,5"));
        QApplication::processEvents();
        QVERIFY(editor->findChild<QLabel*>("problem_x1")->isVisibleTo(editor));
        QVERIFY(editor->findChild<QLabel*>("problem_a2")->isVisibleTo(editor));
        QVERIFY(editor->findChild<QLineEdit*>("edit_x1")->styleSheet().contains(QStringLiteral("#d00000")));
        QCOMPARE(geometries(), before);
        // And back.
        Type(editor, "x1", QStringLiteral("1"));
        QApplication::processEvents();
        QVERIFY(!editor->findChild<QLabel*>("problem_x1")->isVisibleTo(editor));
        // x1 is valid again while a2 and alfa1 are still marked, so the fields have to stay in
        // place with some reasons shown and others gone.
        QCOMPARE(geometries(), before);
    }

    void responseWindowOpensAtTheOptimumAndLeavesTheMainWindowAlone()
    {
        Open(modalsynth::test::kExampleFile);
        QVERIFY(Sweep());
        const QStringList logAfterSweep = MemoLines();
        QList<QPointF> points[3];
        for (int i = 0; i < 3; ++i)
            points[i] = form->Chart().Series(i)->points();
        // The optimum is marked on the e curve.
        const QList<QPointF> marker = form->Chart().OptimumMarker()->points();
        QCOMPARE(marker.size(), 1);
        // The sweep of the example file has its optimum at alfa = 13. The marker must be one of
        // the swept points, not a place between two of them.
        QCOMPARE(marker[0].x(), 13.0);
        QVERIFY(points[0].contains(marker[0]));

        QAction* item = form->PopupMenu1()->actions()[3];
        QCOMPARE(item->text(), QStringLiteral("Переходный процесс…"));
        item->trigger();
        ResponseWindow* response = form->Response();
        QVERIFY(response != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(response));
        QCOMPARE(response->windowTitle(), QStringLiteral("Переходный процесс"));
        // The response is computed in the background, so the window shows it a little after it has
        // opened. The count of responses shown tells when the first one is there.
        QTRY_COMPARE(response->ShownCount(), 1);
        // The field of the main window is empty and a sweep has been made, so the window starts at
        // the optimum. A later test covers the start from a typed value.
        QCOMPARE(response->ShownAlfa(), 13.0f);
        QVERIFY(response->ReportText().contains(QStringLiteral("-11.3666 ± 1.0245j")));
        QVERIFY(response->Response().Series(ResponseChart::kY)->count() > 100);

        // The slider recomputes; the latest value wins.
        auto* slider = response->findChild<QSlider*>("alfaSlider");
        // The slider indexes the swept alfa values 5, 5.5, ..., 14.5.
        for (int step : {2, 6, 10})
            slider->setValue(step);
        // The three positions stand for 6, 8 and 10 and are set without a pause. Once the window
        // is no longer busy it must show the last, whatever became of the two before it.
        QTRY_VERIFY(!response->Busy());
        QCOMPARE(response->ShownAlfa(), 10.0f);  // 5 + 0.5 * 10
        QCOMPARE(response->findChild<QLineEdit*>("alfaEdit")->text(), QStringLiteral("10"));

        // Typed into the field and confirmed with Enter.
        auto* field = response->findChild<QLineEdit*>("alfaEdit");
        field->setText(QStringLiteral("7.5"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(response->ShownAlfa(), 7.5f);

        // A double click on the sweep chart opens the nearest swept alfa.
        QChartView* view = Child<QChartView>("Chart1");
        // Turns a place on the chart into a pixel for the double click. 6.1 lies 0.1 from the
        // swept 6 and 0.4 from 6.5, so rounding to whole pixels does not change which value is
        // nearest.
        const QPointF at = view->chart()->mapToPosition(QPointF(6.1, 0.3), form->Chart().Series(0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QTRY_COMPARE(response->ShownAlfa(), 6.0f);

        // The chart saves as PNG and SVG.
        response->SaveChart(dir->Path() / "r.png", PictureFormat::Png);
        response->SaveChart(dir->Path() / "r.svg", PictureFormat::Svg);
        // A PNG file begins with one other byte and then the letters "PNG", so three characters
        // are taken from position 1.
        QCOMPARE(modalsynth::ReadWholeFile(dir->Path() / "r.png")->substr(1, 3), "PNG");
        QVERIFY(modalsynth::ReadWholeFile(dir->Path() / "r.svg")->find("<svg") != std::string::npos);
        // Puts text on the clipboard first, so that an image found afterwards can only come from
        // the copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        response->CopyChart();
        QVERIFY(!QGuiApplication::clipboard()->image().isNull());

        // Nothing of it reached the main window.
        QCOMPARE(MemoLines(), logAfterSweep);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(form->Chart().Series(i)->points(), points[i]);
        QVERIFY(errors.isEmpty());
    }

    void responseWindowStartsAtTheTypedAlfa()
    {
        Open(modalsynth::test::kExampleFile);
        // Leaves 8 in the field and 5 lines in the log. The response window has to take its alfa
        // from the field, and the unchanged 5 lines at the end show that it writes nothing to this
        // log.
        Calculate(QStringLiteral("8"));
        form->OpenResponseWindow();
        QTRY_COMPARE(form->Response()->ShownCount(), 1);
        QCOMPARE(form->Response()->ShownAlfa(), 8.0f);
        QCOMPARE(MemoLines().size(), 5);
    }

    void chartCopyReplacesTheClipboardWithTheChart()
    {
        Open(modalsynth::test::kExampleFile);
        QVERIFY(Sweep());
        QGuiApplication::clipboard()->setText(QStringLiteral("old text"));
        // Covered or hidden on the screen, the chart is still drawn afresh.
        Child<QWidget>("Chart1")->hide();
        form->N1Click();
        Child<QWidget>("Chart1")->show();
        const QImage image = QGuiApplication::clipboard()->image();
        // The picture has the size of the chart, 742 by 337, and not that of the window. After the
        // window is widened to 900 the copy must follow.
        QCOMPARE(image.size(), QSize(742, 337));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());
        // These are the colours of the three curves. More than 50 exact pixels of each show that
        // the curves are in the picture, not just axes and titles.
        QVERIFY(CountPixels(image, QColor(0, 0, 255)) > 50);
        QVERIFY(CountPixels(image, QColor(0, 128, 0)) > 50);
        QVERIFY(CountPixels(image, QColor(255, 0, 0)) > 50);
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));

        form->resize(900, 607);
        QTRY_COMPARE(Child<QWidget>("Chart1")->width(), 900);
        form->N1Click();
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(900, 337));
        QVERIFY(errors.isEmpty());
    }

    void windowCopyShowsTheClientArea()
    {
        Open(kUnitPlant);
        Calculate(QStringLiteral("3"));
        // Typed but not calculated, so the copy has to show the window as it is at this moment and
        // not as it was after the last command.
        Child<QLineEdit>("Edit1")->setText(QStringLiteral("12,5"));
        QGuiApplication::clipboard()->setText(QStringLiteral("old text"));
        form->N2Click();
        const QImage copy = QGuiApplication::clipboard()->image();
        QCOMPARE(copy.size(), QSize(742, 607));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());
        const QImage expected = form->grab().toImage();
        // Images in different pixel formats do not compare as equal even if they look the same, so
        // both are brought to one format first.
        QCOMPARE(copy.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
        // The typed text shows: the field differs from an empty one.
        const QRect field = Child<QWidget>("Edit1")->geometry();
        Child<QLineEdit>("Edit1")->clear();
        // The same part of the window without the text. If the copy matched it, the typed text
        // would be missing from the copy, which a comparison of two equally wrong pictures could
        // not show.
        const QImage emptyField = form->grab().toImage().copy(field);
        QVERIFY(copy.copy(field).convertToFormat(QImage::Format_RGB32) != emptyField.convertToFormat(QImage::Format_RGB32));
    }

    void userGuideOpensWithF1AndFromTheLastMenuItem()
    {
#ifndef MODALSYNTH_GUIDE_BUILT
        QSKIP("built without the user guide");
#endif
        Open(kUnitPlant);
        UrlRecorder browser;
        // From here on, opening a file URL calls the recorder's slot instead of starting a
        // browser. The handler has to be removed before the recorder, a local object, goes out of
        // scope.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
        // The build tree's guide, beside this program as beside the window.
        const std::filesystem::path page =
            std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() /
            "share/doc/modalsynth/ru/index.html";
        QVERIFY2(std::filesystem::is_regular_file(page), page.c_str());
        QTest::keyClick(form.get(), Qt::Key_F1);
        form->PopupMenu1()->actions().last()->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const QUrl expected = QUrl::fromLocalFile(QString::fromStdString(page.string()));
        // One URL from F1 and one from the last menu item, both for the same page.
        QCOMPARE(browser.urls, (QList<QUrl>{expected, expected}));
        QVERIFY(errors.isEmpty());
    }

    // The design view, the comparison of the patterns and the editor open the
    // same guide with F1; the view's chart menu keeps its items.
    void userGuideOpensWithF1InTheOtherWindows()
    {
#ifndef MODALSYNTH_GUIDE_BUILT
        QSKIP("built without the user guide");
#endif
        Open(kUnitPlant);
        form->OpenParameterEditor();
        form->OpenResponseWindow(7.5f);
        ResponseWindow* response = form->Response();
        // The comparison is opened from a response that is already there, so its first computation
        // is awaited, with a longer limit than the usual one.
        QTRY_COMPARE_WITH_TIMEOUT(response->ShownCount(), 1, 120000);
        response->findChild<QPushButton*>(QStringLiteral("compareForms"))->click();
        QTRY_VERIFY(response->Forms() != nullptr);
        UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
        const QList<QWidget*> windows{form->Editor(), response, response->Forms()};
        // A shortcut belongs to the active window, so each one is brought to the front and awaited
        // before the key is sent. The list of three equal URLs then stands for one from each
        // window.
        for (QWidget* window : windows) {
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_F1);
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const std::filesystem::path page =
            std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() /
            "share/doc/modalsynth/ru/index.html";
        const QUrl expected = QUrl::fromLocalFile(QString::fromStdString(page.string()));
        QCOMPARE(browser.urls, (QList<QUrl>{expected, expected, expected}));
        QVERIFY(errors.isEmpty());
        for (QWidget* window : windows) {
            QAction* guide = window->findChild<QAction*>(QStringLiteral("GuideItem"));
            QVERIFY(guide != nullptr);
            QCOMPARE(guide->text(), QStringLiteral("Справка"));
        }
        // The guide is reached through an action of the window itself; the chart's menu still ends
        // with the report.
        QCOMPARE(response->ChartMenu()->actions().last()->text(), QStringLiteral("Отчёт…"));
    }

    void userGuidePagesAreBesideTheProgramThenInstalled()
    {
        // The path need not exist, as only names are worked out here: the program and its bin
        // folder are dropped from /opt/m/bin/modalsynth, and the rest is added to /opt/m.
        const std::vector<std::filesystem::path> pages = UserGuidePages(std::filesystem::path("/opt/m/bin/modalsynth"));
        QCOMPARE(pages.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(pages[0].string()), QStringLiteral("/opt/m/share/doc/modalsynth/ru/index.html"));
        QVERIFY(pages[1].is_absolute());
        QVERIFY(pages[1].string().ends_with("/share/doc/modalsynth/ru/index.html"));
        // Without a known program path there is no place beside it to look, so just the installed
        // page remains.
        QVERIFY(UserGuidePages(std::nullopt) == std::vector{pages[1]});
    }

    void missingUserGuideIsSaidInRussianWithThePlacesLookedAt()
    {
        TempDir folder;
        UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
        QStringList shown, failed;
        RecordingPresenter presenter(shown, failed);
        const std::filesystem::path first = folder.Path() / "a/index.html";
        // The written file serves to get at the folder: its parent path plus "b" is the second
        // place. The file itself is not among the places looked at, so it must not be opened.
        const std::filesystem::path second = folder.Write("index.html", "x").parent_path() / "b";
        std::filesystem::create_directory(second);  // a folder is no page
        // The first place does not exist and the second is a folder, so neither counts as a page.
        // One error has to name both, in the order given, and no URL may be opened.
        OpenUserGuide({first, second}, presenter);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(browser.urls.isEmpty());
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed[0].startsWith(QStringLiteral("Руководство пользователя не найдено (искали «") +
                                      QString::fromStdString(first.string()) + QStringLiteral("», «") +
                                      QString::fromStdString(second.string()) + QStringLiteral("»)")),
                 qPrintable(failed[0]));
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the tests. The moc output is
// included after it because the classes with Q_OBJECT are defined in this source file and must be
// known by then.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
