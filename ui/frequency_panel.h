// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/bode_chart.h"
#include "charts/chart_picture.h"
#include "analysis/design.h"
#include "ui/latest_request.h"
#include "analysis/loop_margins.h"
#include "analysis/frequency_response.h"

#include <QWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <memory>
#include <vector>

// The panel "Частотные характеристики": the Bode chart of the loop broken at
// the plant input for one alfa's design, its crossovers marked and its margins
// named, computed off the window's thread (the latest request wins). While
// what it shows is not the design asked for, its title says so.
class FrequencyPanel : public QWidget {
    Q_OBJECT

public:
    explicit FrequencyPanel(QWidget* parent = nullptr);
    ~FrequencyPanel() override;

    // The Bode chart of the design; the one shown so far stays, marked, until it comes.
    void Request(const modalsynth::analysis::Design& design);
    // The window's own verdict: what it shows is not what was asked for.
    void MarkNotCurrent(bool notCurrent);

    bool Busy() const { return runs_.Busy(); }
    bool Current() const { return !Busy() && !notCurrent_ && shownCount_ > 0; }
    int ShownCount() const { return shownCount_; }
    float ShownAlfa() const { return shownAlfa_; }
    BodeChart& Chart() { return *chart_; }
    QChartView* View() const { return view_; }
    void SaveChart(const std::filesystem::path& path, PictureFormat format);

    // What a run hands to the window's thread.
    struct Result {
        float alfa;
        modalsynth::analysis::LoopMargins margins;
        std::vector<modalsynth::analysis::FrequencyPoint> points;
    };

private:
    void Show(const RequestOutcome<Result>& outcome);
    void UpdateMark();

    QChartView* view_;
    std::unique_ptr<BodeChart> chart_;
    int shownCount_ = 0;
    float shownAlfa_ = 0;
    bool notCurrent_ = false;
    LatestRequest<Result> runs_;  // last: its thread ends before the rest goes
};
