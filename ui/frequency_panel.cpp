// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frequency_panel.h"

#include "charts/alfa_text.h"
#include "ui/chart_menu.h"
#include "model/coefficients.h"
#include "analysis/frequency_response.h"
#include "params/number_text.h"
#include "analysis/plant_input_loop.h"
#include "charts/zoomable_chart_view.h"

#include <QVBoxLayout>


// `runs_` is built here, before `chart_` exists, but its callback runs only once a request
// delivers, and the first request can come only after construction.
FrequencyPanel::FrequencyPanel(QWidget* parent)
    : QWidget(parent), runs_([this](const RequestOutcome<Result>& outcome) { Show(outcome); })
{
    setObjectName(QStringLiteral("frequencyPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ZoomableChartView(this);
    view_->setObjectName(QStringLiteral("bodeChart"));
    view_->setMinimumSize(520, 340);
    chart_ = std::make_unique<BodeChart>(view_->chart());
    layout->addWidget(view_);
    // The suggested file name is put together when the menu asks for it, so it carries the alfa of
    // the chart on view, not that of a request still running.
    AttachChartMenu(this, view_, [this](const QString& extension) {
        return QStringLiteral("bode-alfa") + AlfaText(shownAlfa_) + '.' + extension;
    });
}

FrequencyPanel::~FrequencyPanel() = default;

void FrequencyPanel::Request(const modalsynth::analysis::Design& design)
{
    // The job holds its own model and alfa, so it does not depend on `design` still existing when
    // the worker gets to it.
    runs_.Submit([model = design.model, alfa = design.alfa](std::stop_token stop) {
        modalsynth::Coefficients coefficients;
        modalsynth::ComputeCoefficientsInto(model, alfa, coefficients);
        const auto loop = modalsynth::analysis::PlantInputLoop(model, coefficients);
        Result result{alfa, modalsynth::analysis::ComputeLoopMargins(loop.numerator, loop.denominator), {}};
        // A last look at the stop before the frequency response, which needs the margins.
        // RunCancelled makes LatestRequest deliver nothing; any other exception would arrive as a
        // failure.
        if (stop.stop_requested())
            throw modalsynth::RunCancelled{};
        result.points = modalsynth::analysis::FrequencyResponse(loop, result.margins);
        return result;
    });
    // Submit has already raised the generation, so Busy() is true here and the old chart is marked
    // at once.
    UpdateMark();
}

// A design without coefficients keeps the chart shown before, marked: the
// window says why.
void FrequencyPanel::Show(const RequestOutcome<Result>& outcome)
{
    if (outcome.value) {
        ++shownCount_;
        shownAlfa_ = outcome.value->alfa;
        chart_->Show(outcome.value->points, outcome.value->margins,
                     AlfaText(outcome.value->alfa, modalsynth::DecimalSeparator()));
    }
    // LatestRequest records the delivery before it calls Show, so Busy() is false by now and only
    // the window's own verdict can keep the mark.
    UpdateMark();
}

void FrequencyPanel::MarkNotCurrent(bool notCurrent)
{
    notCurrent_ = notCurrent;
    UpdateMark();
}

void FrequencyPanel::UpdateMark()
{
    chart_->MarkNotCurrent(notCurrent_ || Busy());
}

void FrequencyPanel::SaveChart(const std::filesystem::path& path, PictureFormat format)
{
    SaveChartPicture(this, view_, path, format);
}
