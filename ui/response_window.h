#pragma once

#include "chart_picture.h"
#include "design_analysis.h"
#include "latest_job_runner.h"
#include "pole_map_chart.h"
#include "response_chart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <memory>

// The window "Переходный процесс": the step response of one alfa's design
// (y, z2 and u with the limits ±u0), its metrics, the poles in the s-plane,
// the stability boundary and the check of the simulation; an alfa field and
// a slider over [alfa1, alfa2) recompute it. The work runs off the window's
// thread and the latest alfa wins. Nothing of it goes to the main log.
class ResponseWindow : public QWidget {
    Q_OBJECT

public:
    explicit ResponseWindow(QWidget* parent = nullptr);
    ~ResponseWindow() override;

    // Shows the design for alfa with these parameters.
    void ShowDesign(const modalsynth::ModelParameters& model, float alfa);

    // The alfa of the design shown last, and how many designs were shown.
    float ShownAlfa() const { return shownAlfa_; }
    int ShownCount() const { return shownCount_; }
    bool Busy() const { return pendingGeneration_ != shownGeneration_; }

    ResponseChart& Response() { return *response_; }
    PoleMapChart& PoleMap() { return *poleMap_; }
    QMenu* ChartMenu() const { return chartMenu_; }
    QString ReportText() const { return report_->toPlainText(); }

public slots:
    void CopyChart();
    // Writes the response chart to `path`; an error box on failure.
    void SaveChart(const std::filesystem::path& path, PictureFormat format);

protected:
    // The mouse wheel over the pole map zooms it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Result;
    void Request(float alfa);
    void Show(const Result& result);
    void TypedAlfa();

    modalsynth::ModelParameters model_{};
    QLineEdit* alfaEdit_;
    QSlider* slider_;
    QLabel* range_;
    QChartView* responseView_;
    QChartView* poleView_;
    QCheckBox* dominantPoles_;
    std::unique_ptr<ResponseChart> response_;
    std::unique_ptr<PoleMapChart> poleMap_;
    QPlainTextEdit* report_;
    QLabel* status_;
    QMenu* chartMenu_;
    unsigned pendingGeneration_ = 0;
    unsigned shownGeneration_ = 0;
    float shownAlfa_ = 0;
    int shownCount_ = 0;
    LatestJobRunner runner_;  // last: its thread ends before the rest goes
};
