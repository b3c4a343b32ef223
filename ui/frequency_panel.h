#pragma once

#include "bode_chart.h"
#include "chart_picture.h"
#include "latest_job_runner.h"
#include "model_state.h"

#include <QWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <memory>

// The panel "Частотные характеристики": the Bode chart of the loop broken at
// the plant input for one alfa's design, its crossovers marked and its margins
// named, computed off the window's thread (the latest request wins). While
// what it shows is not the design asked for, its title says so.
class FrequencyPanel : public QWidget {
    Q_OBJECT

public:
    explicit FrequencyPanel(QWidget* parent = nullptr);
    ~FrequencyPanel() override;

    void Request(const modalsynth::ModelParameters& model, float alfa);
    // The window's own verdict: what it shows is not what was asked for.
    void MarkNotCurrent(bool notCurrent);

    bool Busy() const { return pendingGeneration_ != shownGeneration_; }
    bool Current() const { return !Busy() && !notCurrent_ && shownCount_ > 0; }
    int ShownCount() const { return shownCount_; }
    float ShownAlfa() const { return shownAlfa_; }
    BodeChart& Chart() { return *chart_; }
    QChartView* View() const { return view_; }
    void SaveChart(const std::filesystem::path& path, PictureFormat format);

private:
    struct Result;
    void Show(const Result& result);
    void UpdateMark();

    QChartView* view_;
    std::unique_ptr<BodeChart> chart_;
    unsigned pendingGeneration_ = 0;
    unsigned shownGeneration_ = 0;
    int shownCount_ = 0;
    float shownAlfa_ = 0;
    bool notCurrent_ = false;
    LatestJobRunner runner_;  // last: its thread ends before the rest goes
};
