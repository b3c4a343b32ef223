// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chart_picture.h"
#include "analysis/design.h"
#include "ui/latest_request.h"
#include "analysis/margins_along_alfa.h"
#include "charts/margins_chart.h"
#include "ui/job_progress.h"

#include <QLabel>
#include <QWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

// The panel "Запасы по alfa": gain margin, phase margin and Ms against alfa
// over the sweep's alfa values, the optimum of the sweep and the current alfa
// marked. The margins and the optimum depend on the parameters only: they
// are computed off the window's thread when the parameters change (the latest
// request wins), with a busy mark meanwhile; the current alfa moves at once.
class MarginsPanel : public QWidget {
    Q_OBJECT

public:
    // Beyond this many swept values the margins take a grid of 400 alfa
    // values and the optimum is not sought.
    static constexpr std::size_t kMaxSweptAlfas = 4000;

    explicit MarginsPanel(QWidget* parent = nullptr);
    ~MarginsPanel() override;

    // The margins of the design's parameters and pattern, and the optimum of
    // the sweep on its snapshot with that pattern.
    void Request(const modalsynth::analysis::Design& design);
    // The alfa of the design shown; `current` false: not the one asked for.
    void SetCurrentAlfa(std::optional<float> alfa, bool current = true);

    bool Busy() const { return runs_.Busy(); }
    int ShownCount() const { return shownCount_; }
    MarginsChart& Chart() { return *chart_; }
    JobProgress* Progress() const { return progress_; }
    QChartView* View() const { return view_; }
    QString Note() const { return note_->text(); }
    void SaveChart(const std::filesystem::path& path, PictureFormat format);

    // What a run hands to the window's thread.
    struct Result {
        std::vector<modalsynth::analysis::AlfaMargins> margins;
        std::optional<float> optimum;
        bool grid;  // the sweep was too long: a grid of alfa values, no optimum
    };

private:
    void Show(const RequestOutcome<Result>& outcome);

    QChartView* view_;
    std::unique_ptr<MarginsChart> chart_;
    QLabel* note_;
    JobProgress* progress_;  // the job's bar and stop button
    int shownCount_ = 0;
    LatestRequest<Result> runs_;  // last: its thread ends before the rest goes
};
