// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/alfa_input.h"
#include "charts/chart_picture.h"
#include "analysis/design.h"
#include "ui/design_controller.h"
#include "ui/frequency_panel.h"
#include "ui/forms_window.h"
#include "ui/margins_panel.h"
#include "ui/parameter_file_watcher.h"
#include "charts/pole_map_chart.h"
#include "charts/response_chart.h"
#include "ui/response_overlay_controls.h"
#include "ui/stored_designs_panel.h"
#include "charts/zoomable_chart_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

// The window "Переходный процесс": the step response of one alfa's design
// (y, z2 and u with the limits ±u0), its metrics, the poles in the s-plane,
// the stability boundary and the check of the simulation; an alfa field and
// a slider over the sweep's own alfa values recompute it. The parameter file
// is read when the view opens and whenever it changes (saved by the editor or
// on disk), which recomputes at once; each request makes one design value
// (that read, the pattern in force, alfa, the switches) and hands it to every
// panel, the comparison and the report. The work runs off the window's thread
// and the latest request wins. Nothing of it goes to the main log.
// Beside the response, tabs show the Bode chart of the design and its margins
// along alfa; switches over the response overlay the clipped run and the
// spread of the plant.
// The window lays its parts out and wires them: the alfa input, the watcher
// of the parameter file, and the controller that owns the requests.
class JobProgress;
class ResponseWindow : public QWidget {
    Q_OBJECT

public:
    explicit ResponseWindow(QWidget* parent = nullptr);
    ~ResponseWindow() override;

    // Shows the design for alfa with the parameters of `file`, read now.
    void ShowDesign(const std::filesystem::path& file, float alfa);
    // The editor saved the parameters into `file`: recomputes with it.
    void ParametersSaved(const std::filesystem::path& file);

    // The alfa of the design shown last, and how many designs were shown.
    float ShownAlfa() const { return shownAlfa_; }
    int ShownCount() const { return shownCount_; }
    bool Busy() const;
    // Whether what is shown is the design of the alfa asked for last.
    bool ResultsCurrent() const { return resultsCurrent_; }
    // The sweep checks of the parameters in use, once computed.
    const modalsynth::analysis::SweepChecks* Checks() const { return checks_.get(); }
    // The parameters of the design shown last.
    const modalsynth::ModelParameters& ShownParameters() const { return shownModel_; }
    // The design asked for last, with the switches as they are now.
    std::optional<modalsynth::analysis::Design> RequestedDesign() const;

    ResponseChart& Response() { return *response_; }
    PoleMapChart& PoleMap() { return *poleMap_; }
    QMenu* ChartMenu() const { return chartMenu_; }
    QTabWidget* Tabs() const { return tabs_; }
    FrequencyPanel& Frequency() { return *frequency_; }
    MarginsPanel& Margins() { return *margins_; }
    ResponseOverlayControls& Overlays() { return *overlays_; }
    // The comparison of the pole patterns, once "Сравнить формы" opened it.
    FormsWindow* Forms() const { return formsWindow_; }
    JobProgress* ChecksProgress() const { return checksProgress_; }
    StoredDesignsPanel* Stored() const { return stored_; }
    QString ReportText() const { return report_->toPlainText(); }

signals:
    // "Отчёт…" (Ctrl+R): the report of the design asked for last.
    void ReportRequested(const modalsynth::analysis::Design& design);

public slots:
    void CopyChart();
    // "Запомнить": keeps the design shown, when it is current.
    void Remember();
    // Writes the response chart to `path`; an error box on failure.
    void SaveChart(const std::filesystem::path& path, PictureFormat format);

private:
    // Reads the parameter file once more: the snapshot of every request from now on.
    void WatchParameterFile();
    void ReadParameters();
    // Asks for the design of `alfa` and shows what is asked.
    void Request(float alfa);
    void Show(const RequestOutcome<DesignController::Result>& outcome);
    void ShowChecks(std::shared_ptr<const modalsynth::analysis::SweepChecks> checks);
    void SetResultsCurrent(bool current);
    void ShowStoredOverlays();
    void ReopenStored(const modalsynth::analysis::StoredDesign& design);

    std::filesystem::path parameterFile_;
    modalsynth::ModelParameters shownModel_{};
    float requestedAlfa_ = 0;
    ParameterFileWatcher watcher_;
    AlfaInput* alfa_;
    QLabel* parametersLine_;
    QLabel* u0LimitLine_;
    QPushButton* openLimit_;
    JobProgress* checksProgress_;  // the sweep checks' bar and stop button
    QLabel* eulerLine_;
    ZoomableChartView* responseView_;
    ZoomableChartView* poleView_;
    QCheckBox* dominantPoles_;
    std::unique_ptr<ResponseChart> response_;
    std::unique_ptr<PoleMapChart> poleMap_;
    QTabWidget* tabs_;
    ResponseOverlayControls* overlays_;
    FrequencyPanel* frequency_;
    MarginsPanel* margins_;
    QPlainTextEdit* report_;
    // The pole pattern of the design: the file's (index 0) or one chosen here.
    QComboBox* formChoice_;
    QPushButton* compareForms_;
    FormsWindow* formsWindow_ = nullptr;
    QPushButton* remember_;
    StoredDesignsPanel* stored_;
    std::optional<modalsynth::analysis::StoredDesign> shownDesign_;  // the design shown, ready to keep
    QLabel* status_;
    QMenu* chartMenu_;
    std::shared_ptr<const modalsynth::analysis::SweepChecks> checks_;
    float shownAlfa_ = 0;
    int shownCount_ = 0;
    bool resultsCurrent_ = true;
    // Last: its threads end before the rest goes.
    std::unique_ptr<DesignController> designs_;
};
