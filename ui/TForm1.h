// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/kept_series.h"
#include "ui/memo_log.h"
#include "ui/message_presenter.h"
#include "charts/modal_chart.h"
#include "ui/parameter_editor.h"
#include "params/parameter_location.h"
#include "ui/queued_output.h"
#include "ui/report_saver.h"
#include "ui/response_window.h"
#include "ui/sweep_checks_runner.h"
#include "ui/unread_values_bar.h"
#include "engine/synthesis_engine.h"

#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace Ui {
class TForm1;
}

// The main window: the chart, the two command buttons, the input field for the
// degree of stability and the log pane. It owns the synthesis engine and runs
// its commands from the button handlers: the coefficient command at once, the
// sweep on a thread of its own, whose log lines and chart points reach the
// window in batches. One command runs at a time.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // `presenter` shows the message and error boxes; the real boxes when null.
    // `editorDialogs` makes the dialogs of the parameter editor; the real ones when null.
    explicit TForm1(modalsynth::ParameterLocation parameters, QWidget* parent = nullptr,
                    std::unique_ptr<MessagePresenter> presenter = nullptr,
                    std::function<std::unique_ptr<EditorDialogs>()> editorDialogs = nullptr);
    ~TForm1() override;

    ModalChart& Chart() { return *chart_; }
    QMenu* PopupMenu1() const { return popupMenu1_; }
    bool SweepRunning() const { return sweepRunning_; }
    const modalsynth::ParameterLocation& Parameters() const { return parameters_; }
    // The parameter editor, once it has been opened.
    ParameterEditor* Editor() const { return editor_; }
    // The window "Переходный процесс", once it has been opened.
    ResponseWindow* Response() const { return response_; }
    // "Отчёт…" of the chart's menu and of the window "Переходный процесс".
    ReportSaver* Reports() const { return reports_; }
    // The bar over the log naming the parameter file's values not read.
    UnreadValuesBar& UnreadValues() { return *unreadBar_; }
    // The checks of the last sweep (the exact u0 limit, the Euler check).
    SweepChecksRunner& SweepChecks() { return sweepChecks_; }
    // The swept alfa nearest to `alfa`, of the last sweep's points.
    std::optional<float> NearestSweptAlfa(double alfa) const;

public slots:
    // Starts the sweep; while one runs, the button reads "Остановить" and stops it.
    void Button1Click();
    void Button2Click();
    void Chart1ContextPopup(const QPoint& mousePos);
    void N1Click();
    void N2Click();
    // Opens the window "Параметры", or brings it up when it is open.
    void OpenParameterEditor();
    // Opens the window "Переходный процесс" at `alfa`, or else at the typed
    // alfa after "Рассчитать параметры", the optimum after a sweep, alfa1.
    void OpenResponseWindow(std::optional<float> alfa = std::nullopt);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs one handler; a failure goes to the error box and the window goes on.
    template <typename Handler>
    void RunHandler(Handler&& handler);
    void ShowError(std::exception_ptr error);
    void StartSweep();
    // On the window's thread, once the sweep's thread has ended, with what its points say about u0.
    void FinishSweep(std::exception_ptr fault, const modalsynth::analysis::SweepSummary& summary);
    void StopSweep();
    // The log below the chart, and below the unread values' bar when it shows.
    void LayOutLog();
    class SweepPump;

    std::unique_ptr<Ui::TForm1> ui_;
    modalsynth::ParameterLocation parameters_;
    std::function<std::unique_ptr<EditorDialogs>()> editorDialogs_;
    QPointer<ParameterEditor> editor_;
    QPointer<ResponseWindow> response_;
    // Where the window "Переходный процесс" starts.
    std::optional<float> designAlfa_;
    // The alfa values of the last sweep's points: alfa1 growing by alfastep.
    struct SweptAlfas {
        float alfa1 = 0, alfastep = 0;
        std::size_t count = 0;
    } swept_;
    std::unique_ptr<MessagePresenter> presenter_;
    MemoLog log_;
    std::unique_ptr<ModalChart> chart_;
    // The exact u0 limit and the Euler check of the last sweep, for the chart.
    SweepChecksRunner sweepChecks_;
    // The engine's log and the sweep's chart, from whichever thread.
    QueuedOutput output_;
    // The sweep's way to output_, keeping its umax points for the checks.
    modalsynth::KeptSeries sweptUmax_{output_, modalsynth::kSweepControlSeries};
    modalsynth::SynthesisEngine engine_;
    QMenu* popupMenu1_;
    ReportSaver* reports_;
    QShortcut* stopShortcut_;
    UnreadValuesBar* unreadBar_ = nullptr;
    // Stored layout: what stays fixed while the window is resized.
    int chartHeight_;
    int memoTop_;
    int memoBottomMargin_;
    bool sweepRunning_ = false;
    std::atomic<bool> stopRequested_ = false;
    bool closePending_ = false;
    // Where the focus was when the sweep started: disabling a button moves it.
    QPointer<QWidget> focusBeforeSweep_;
    QString button1Caption_;
    // Runs the sweep; joined when it has ended, and at the latest by the destructor.
    std::thread sweep_;
};
