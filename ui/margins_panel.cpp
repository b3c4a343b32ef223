// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/margins_panel.h"

#include "ui/chart_menu.h"
#include "model/step_response.h"
#include "engine/null_sinks.h"
#include "engine/stop_token_events.h"
#include "analysis/swept_alfas.h"
#include "engine/synthesis_engine.h"
#include "charts/zoomable_chart_view.h"

#include <QVBoxLayout>

#include <stop_token>
#include <vector>

namespace {

const QString kBusyNote = QStringLiteral("расчет запасов…");

// The optimum the sweep chooses on the design's snapshot with its pattern.
// Empty when the sweep finds none or faults.
std::optional<float> SweepOptimum(const modalsynth::analysis::Design& design, std::stop_token stop)
{
    modalsynth::NullLog log;
    modalsynth::NullChart chart;
    modalsynth::StopTokenEvents events(stop);
    modalsynth::SynthesisEngine engine(design.snapshot->file, log);
    modalsynth::analysis::UseDesignParameters(engine, design);
    try {
        engine.SweepCommand(chart, events);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!engine.sweepOptimum)
        return std::nullopt;
    return engine.sweepOptimum->alfa;
}

}  // namespace

MarginsPanel::MarginsPanel(QWidget* parent)
    : QWidget(parent),
      runs_([this](const RequestOutcome<Result>& outcome) { Show(outcome); }, RequestThread::Priority::Background)
{
    setObjectName(QStringLiteral("marginsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ZoomableChartView(this);
    view_->setObjectName(QStringLiteral("marginsChart"));
    view_->setMinimumSize(520, 340);
    chart_ = std::make_unique<MarginsChart>(view_->chart());
    layout->addWidget(view_, 1);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("marginsNote"));
    layout->addWidget(note_);
    AttachChartMenu(this, view_, [](const QString& extension) { return QStringLiteral("margins-alfa.") + extension; });
}

MarginsPanel::~MarginsPanel() = default;

void MarginsPanel::Request(const modalsynth::analysis::Design& design)
{
    note_->setText(kBusyNote);
    chart_->MarkNotCurrent(kBusyNote);
    runs_.Submit([design](std::stop_token stop) {
        Result result{{}, std::nullopt, false};
        std::vector<float> alfas = modalsynth::analysis::SweptAlfas(design.model, kMaxSweptAlfas + 1);
        result.grid = alfas.size() > kMaxSweptAlfas;
        if (result.grid)
            alfas = modalsynth::analysis::AlfaGrid(design.model);
        result.margins = modalsynth::analysis::MarginsAlongAlfa(design.model, alfas,
                                                                 modalsynth::AvailableCores(), stop);
        if (!result.grid)
            result.optimum = SweepOptimum(design, stop);
        if (stop.stop_requested())
            throw modalsynth::RunCancelled{};
        return result;
    });
}

void MarginsPanel::Show(const RequestOutcome<Result>& outcome)
{
    ++shownCount_;
    if (!outcome.value) {
        note_->setText(QStringLiteral("Запасы не вычислены: ") + outcome.failure);
        chart_->MarkNotCurrent(note_->text());
        return;
    }
    const Result& result = *outcome.value;
    chart_->Show(result.margins);
    chart_->SetOptimum(result.optimum);
    note_->setText(result.grid ? QStringLiteral("перебор длиннее %1 значений: запасы на сетке из %2 значений alfa, "
                                                "оптимум не ищется")
                                     .arg(kMaxSweptAlfas)
                                     .arg(result.margins.size())
                               : QString());
    chart_->MarkNotCurrent(QString());
}

void MarginsPanel::SetCurrentAlfa(std::optional<float> alfa, bool current)
{
    chart_->SetCurrentAlfa(alfa ? std::optional<double>(*alfa) : std::nullopt, current);
}

void MarginsPanel::SaveChart(const std::filesystem::path& path, PictureFormat format)
{
    SaveChartPicture(this, view_, path, format);
}
