// SPDX-License-Identifier: GPL-3.0-or-later
// What the user waits for in the window: a sweep of N alfa values from the
// click to the last log line and the last frame, through the real window on
// Qt's offscreen platform, against the engine's sweep alone; how soon Esc
// stops a sweep of long runs; the chart's cost per point; the peak memory a
// 10^5-point sweep adds.
#include "ui/TForm1.h"
#include "bench/bench_ratios.h"
#include "engine/chart_recorder.h"
#include "engine/null_sinks.h"
#include "ui/response_window.h"
#include "engine/synthesis_engine.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QSlider>
#include <QtTest/QtTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace {

using namespace modalsynth;

constexpr int kSizes[] = {1000, 10000, 100000};

const std::filesystem::path kSweepFile = std::filesystem::temp_directory_path() / "modalsynth-window-bench.txt";

// Writes the shipped file with tfinite=1 and a step giving `count` alfa values;
// every sweep reads it anew.
const std::filesystem::path& SweepFile(int count)
{
    const std::filesystem::path& file = kSweepFile;
    std::ofstream(file) << "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                           "[alfa]\nalfa1=5\nalfa2=15\nalfastep=" << 10.0 / count << "\n[Model]\nfactor=10\ntfinite=1\n";
    return file;
}

// The engine alone, as the command line runs it.
void BM_engine_sweep(benchmark::State& state)
{
    NullLog log;
    NullEvents events;
    SynthesisEngine engine(SweepFile(static_cast<int>(state.range(0))), log);
    for (auto _ : state) {
        ChartRecorder chart;
        engine.SweepCommand(chart, events);
    }
}

// Lets the window's events run until its sweep has ended.
void WaitForSweepEnd(const TForm1& form)
{
    while (form.SweepRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The click on "Построить график" until the last line is logged and the
// last frame is painted.
void BM_window_sweep(benchmark::State& state)
{
    TForm1 form(SweepFile(static_cast<int>(state.range(0))));
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.Button1Click();
        WaitForSweepEnd(form);
        form.repaint();
    }
    state.counters["points"] = static_cast<double>(form.Chart().PointCount(0));
}

// Esc during a sweep of runs 2*10^7 passes long, once the sweep is under way
// (its "Выполняю расчет..." line shown), until the window is ready for the
// next command.
void BM_window_escape_stop(benchmark::State& state)
{
    const std::filesystem::path& file = kSweepFile;
    std::ofstream(file) << "[Data]\nx1=1\nKu=1\npart=0.01\nu0=1e30\n[L1P]\na2=1\na1=1\n"
                           "[alfa]\nalfa1=1\nalfa2=1000\nalfastep=1\n[Model]\nfactor=100\ntfinite=2000\n";
    TForm1 form(file);
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        state.SkipWithError("the window did not become active");
        return;
    }
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    double worst = 0;
    for (auto _ : state) {
        memo->clear();
        form.Button1Click();
        while (!memo->toPlainText().contains(QStringLiteral("Выполняю расчет...")))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(&form, Qt::Key_Escape);
        WaitForSweepEnd(form);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}

// The chart alone: N points into each of three series, a frame drawn every
// 5000 points (about what a sweep at the engine's speed gives per frame) and
// at the end.
void BM_chart_points(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    QChartView view;
    ModalChart chart(view.chart());
    view.resize(742, 337);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        for (int series = 0; series < 3; ++series)
            chart.ClearSeries(series);
        for (int i = 0; i < count; ++i) {
            const double alfa = 5 + i * (10.0 / count);
            chart.AddPoint(0, alfa, 1 / alfa + (i % 97) * 1e-4, kColourBlue);
            chart.AddPoint(1, alfa, alfa * alfa, kColourGreen);
            chart.AddPoint(2, alfa, 10, kColourRed);
            if (i % 5000 == 4999 || i == count - 1) {
                chart.Publish();
                view.viewport()->repaint();
            }
        }
    }
    state.counters["per_point"] = benchmark::Counter(static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Waits for the window "Переходный процесс" to show its next design.
void WaitForDesign(ResponseWindow& window, int shown)
{
    while (window.ShownCount() <= shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The shipped file with a step of 0.01: 1000 swept alfa values for the slider.
std::filesystem::path SliderFile()
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "modalsynth-slider-bench.txt";
    std::ofstream(file) << "[Data]\nx1=1\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                           "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.01\n[Model]\nfactor=10\ntfinite=5\n";
    return file;
}

// Moving the slider: the file read anew, one response of the shipped file
// (5000 passes) recomputed with its metrics and poles, and the window redrawn.
// `prepare` sets the view up once its first design is shown.
void SlideThroughDesigns(benchmark::State& state, const std::function<void(ResponseWindow&)>& prepare)
{
    ResponseWindow window;
    window.show();
    window.ShowDesign(SliderFile(), 13);
    WaitForDesign(window, 0);
    prepare(window);
    auto* slider = window.findChild<QSlider*>("alfaSlider");
    int step = 0;
    for (auto _ : state) {
        const int shown = window.ShownCount();
        slider->setValue(step = (step + 37) % 1000);
        WaitForDesign(window, shown);
        window.repaint();
    }
}

void BM_response_slider(benchmark::State& state)
{
    SlideThroughDesigns(state, [](ResponseWindow&) {});
}

// The same with the switches "Ограничение u (±u0)" and "Разброс ±p %" on (their
// runs follow on their own threads) and the tab of range(0) in front: 0 the
// response, 1 the Bode chart, 2 the margins along alfa. The time is until the
// nominal response is shown and the window redrawn, once the margins along
// alfa (which change only with the parameters) are there.
void BM_response_slider_with_panels(benchmark::State& state)
{
    SlideThroughDesigns(state, [&state](ResponseWindow& window) {
        window.findChild<QCheckBox*>("clipSwitch")->setChecked(true);
        window.findChild<QCheckBox*>("spreadSwitch")->setChecked(true);
        window.Tabs()->setCurrentIndex(static_cast<int>(state.range(0)));
        // The margins along alfa change only with the parameters: computed once.
        while (window.Margins().Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    });
}

// The same with the Butterworth pattern chosen in the design view.
void BM_response_slider_butterworth(benchmark::State& state)
{
    SlideThroughDesigns(state, [](ResponseWindow& window) {
        auto* choice = window.findChild<QComboBox*>("formChoice");
        const int shown = window.ShownCount();
        choice->setCurrentIndex(choice->findText(QStringLiteral("Баттерворта")));
        WaitForDesign(window, shown);
    });
}

// A run of 10^6 passes: how long until it shows, and the longest the
// window's event loop had to wait meanwhile (counter max_event_gap_ms).
void BM_response_long_run(benchmark::State& state)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "modalsynth-long-run-bench.txt";
    // tfinite = 1000 with dt = 0.001: 10^6 passes.
    std::ofstream(file) << "[Data]\nx1=0\nf0=0.5\nKu=2\nKf=1\npart=0.01\nu0=10\n[L1P]\na2=0.01\na1=0.2\n"
                           "[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.5\n[Model]\nfactor=10\ntfinite=1000\n";
    ResponseWindow window;
    window.show();
    QApplication::processEvents();
    double worstGap = 0;
    for (auto _ : state) {
        const int shown = window.ShownCount();
        window.ShowDesign(file, 13);
        auto last = std::chrono::steady_clock::now();
        while (window.ShownCount() <= shown) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const auto now = std::chrono::steady_clock::now();
            worstGap = std::max(worstGap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
    }
    state.counters["max_event_gap_ms"] = worstGap;
}

BENCHMARK(BM_response_slider)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_response_slider_with_panels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_response_slider_butterworth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_response_long_run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_engine_sweep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_window_sweep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_window_escape_stop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_chart_points)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A value in kB from /proc/self/status.
long StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// The peak resident memory a 10^5-point window sweep adds to a window that
// has already swept once (so fonts and caches are in place).
void PrintSweepPeakMemory()
{
    TForm1 form(SweepFile(100));
    form.show();
    form.Button1Click();
    WaitForSweepEnd(form);
    form.repaint();
    SweepFile(100000);
    const long before = StatusKilobytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    form.Button1Click();
    WaitForSweepEnd(form);
    form.repaint();
    std::printf("peak memory added by a 10^5-point window sweep: %.1f MB\n",
                static_cast<double>(StatusKilobytes("VmHWM") - before) / 1024);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::map<std::string, double> seconds = RunBenchmarks(&argc, argv);
    for (int count : kSizes) {
        const std::string label = "window / engine, N=" + std::to_string(count);
        const std::string arg = "/" + std::to_string(count) + "/real_time";
        PrintRatio(seconds, label.c_str(), "BM_window_sweep" + arg, "BM_engine_sweep" + arg);
    }
    PrintRatio(seconds, "chart cost per point, N=10^5 / N=10^3", "BM_chart_points/100000/real_time",
               "BM_chart_points/1000/real_time", 1000.0 / 100000.0);
    PrintSweepPeakMemory();
    std::filesystem::remove(kSweepFile);
}
