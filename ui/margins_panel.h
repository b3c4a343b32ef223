#pragma once

#include "chart_picture.h"
#include "latest_job_runner.h"
#include "margins_chart.h"
#include "model_state.h"

#include <QLabel>
#include <QWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <memory>
#include <optional>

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

    // The parameters of `file` are `model` now.
    void Request(const std::filesystem::path& file, const modalsynth::ModelParameters& model);
    // The alfa of the design shown; `current` false: not the one asked for.
    void SetCurrentAlfa(std::optional<float> alfa, bool current = true);

    bool Busy() const { return pendingGeneration_ != shownGeneration_; }
    int ShownCount() const { return shownCount_; }
    MarginsChart& Chart() { return *chart_; }
    QChartView* View() const { return view_; }
    QString Note() const { return note_->text(); }
    void SaveChart(const std::filesystem::path& path, PictureFormat format);

private:
    struct Result;
    void Show(const Result& result);

    QChartView* view_;
    std::unique_ptr<MarginsChart> chart_;
    QLabel* note_;
    unsigned pendingGeneration_ = 0;
    unsigned shownGeneration_ = 0;
    int shownCount_ = 0;
    LatestJobRunner runner_;  // last: its thread ends before the rest goes
};
