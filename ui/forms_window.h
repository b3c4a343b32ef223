// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design.h"
#include "analysis/forms_comparison.h"
#include "ui/latest_request.h"
#include "charts/wrapped_legend.h"
#include "ui/job_progress.h"

#include <QLabel>
#include <QTableWidget>
#include <QWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <filesystem>
#include <memory>
#include <vector>

// The window "Сравнение форм": every pole pattern on the parameter file side
// by side (the table of the comparison with the best value of each column
// marked) and the step responses of all patterns at their u0-limit alfa on
// one chart, y on the left axis, u against ±u0 on the right. It computes off
// the window's thread for the design handed to it (the design view hands a
// new one when the file changes); the latest request wins, and while it
// computes the table and the chart say they are not current.
class FormsWindow : public QWidget {
    Q_OBJECT

public:
    explicit FormsWindow(QWidget* parent = nullptr);
    ~FormsWindow() override;

    // Compares the patterns on the design's snapshot.
    void Compare(const modalsynth::analysis::Design& design);

    bool Busy() const { return runs_.Busy(); }
    JobProgress* Progress() const { return progress_; }
    int ShownCount() const { return shownCount_; }
    // The rows shown last.
    const std::vector<modalsynth::analysis::FormRow>& Rows() const { return rows_; }
    QTableWidget* Table() const { return table_; }
    QChart* Chart() const { return chartView_->chart(); }

    // What a run hands to the window's thread.
    struct Result {
        std::vector<modalsynth::analysis::FormRow> rows;
        modalsynth::ModelParameters model;
    };

private:
    void Show(const RequestOutcome<Result>& outcome);
    void SetCurrent(bool current);

    std::filesystem::path file_;
    QLabel* status_;
    JobProgress* progress_;  // the comparison's bar and stop button
    QTableWidget* table_;
    QChartView* chartView_;
    WrappedLegend* legend_;
    std::vector<modalsynth::analysis::FormRow> rows_;
    int shownCount_ = 0;
    LatestRequest<Result> runs_;  // last: its thread ends before the rest goes
};
