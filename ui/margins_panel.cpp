// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/margins_panel.h"

#include "ui/chart_menu.h"
#include "model/step_response.h"
#include "engine/null_sinks.h"
#include "engine/stop_token_events.h"
#include "analysis/swept_alfas.h"
#include "engine/synthesis_engine.h"
#include "charts/zoomable_chart_view.h"
#include "ui/job_progress.h"

#include <QVBoxLayout>

#include <algorithm>
#include <stop_token>
#include <vector>

namespace {

const QString kBusyNote = QStringLiteral("расчет запасов…");

// Stops the sweep with the token and counts its steps.
class CountingEvents : public modalsynth::StopTokenEvents {
public:
    CountingEvents(std::stop_token stop, RequestProgress& progress)
        : StopTokenEvents(std::move(stop)), progress_(progress) {}
    // Runs on the worker's thread and counts on from where the margins left `done`.
    void Checkpoint() override { ++progress_.done; }

private:
    RequestProgress& progress_;
};

// The optimum the sweep chooses on the design's snapshot with its pattern.
// Empty when the sweep finds none or faults.
std::optional<float> SweepOptimum(const modalsynth::analysis::Design& design, std::stop_token stop,
                                  RequestProgress& progress)
{
    modalsynth::NullLog log;
    modalsynth::NullChart chart;
    CountingEvents events(stop, progress);
    // The engine, its log and its chart live only for this call, so the sweep shares no engine
    // with the window.
    modalsynth::SynthesisEngine engine(design.snapshot->file, log);
    modalsynth::analysis::UseDesignParameters(engine, design);
    try {
        engine.SweepCommand(chart, events);
    } catch (const std::exception&) {
        // A fault in the sweep costs only the optimum: the margins computed before it are still
        // delivered. A stop may end the sweep as well, which is why the caller looks at the token
        // again afterwards.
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
    // Cancel comes first: it makes the request no longer busy and drops its outcome, so Show
    // cannot overwrite the note set next.
    progress_ = AttachJobProgress(this, runs_, [this] {
        runs_.Cancel();
        note_->setText(QStringLiteral("расчет запасов остановлен"));
        chart_->MarkNotCurrent(note_->text());
    });
    layout->addWidget(progress_);
    AttachChartMenu(this, view_, [](const QString& extension) { return QStringLiteral("margins-alfa.") + extension; });
}

MarginsPanel::~MarginsPanel() = default;

void MarginsPanel::Request(const modalsynth::analysis::Design& design)
{
    note_->setText(kBusyNote);
    chart_->MarkNotCurrent(kBusyNote);
    // The job keeps its own copy of the design, since the caller's may be gone before the worker
    // is done with it.
    runs_.Submit([design](std::stop_token stop, RequestProgress& progress) {
        Result result{{}, std::nullopt, false};
        // Asking for one value over the limit tells a sweep of exactly kMaxSweptAlfas values,
        // which is taken whole, from a longer one, which goes to the grid.
        std::vector<float> alfas = modalsynth::analysis::SweptAlfas(design.model, kMaxSweptAlfas + 1);
        result.grid = alfas.size() > kMaxSweptAlfas;
        if (result.grid)
            alfas = modalsynth::analysis::AlfaGrid(design.model);
        // The margins, then the sweep's steps; the margins in parts, to count them.
        progress.total = alfas.size() * (result.grid ? 1 : 2);
        constexpr std::size_t kParts = 10;
        // Rounded up, so there are at most ten parts: 25 alfas give (25 + 9) / 10 = 3 to a part,
        // eight full parts and a last one of 1. With 4 alfas each is its own part. An empty list
        // would give 0, and the max keeps the step at 1.
        const std::size_t part = std::max<std::size_t>(1, (alfas.size() + kParts - 1) / kParts);
        for (std::size_t first = 0; first < alfas.size(); first += part) {
            // The end is capped for the last part: with 25 alfas and parts of 3 it starts at 24
            // and ends at 25, not 27.
            const std::vector<float> some(alfas.begin() + static_cast<std::ptrdiff_t>(first),
                                          alfas.begin() + static_cast<std::ptrdiff_t>(std::min(alfas.size(), first + part)));
            const std::vector<modalsynth::analysis::AlfaMargins> margins =
                modalsynth::analysis::MarginsAlongAlfa(design.model, some, modalsynth::AvailableCores(), stop);
            result.margins.insert(result.margins.end(), margins.begin(), margins.end());
            // Counted after each part, so without a grid 25 alfas bring the bar to 25 of 50 and
            // the sweep's checkpoints supply the rest. With a grid the margins alone fill it.
            progress.done += some.size();
        }
        // On the grid the sweep is left out, as it would go through the long list that the grid
        // stands in for.
        if (!result.grid)
            result.optimum = SweepOptimum(design, stop, progress);
        // A stop may have cut short the margins or the sweep, so what was gathered may be
        // incomplete. Throwing discards it, and LatestRequest delivers nothing.
        if (stop.stop_requested())
            throw modalsynth::RunCancelled{};
        return result;
    });
    // This must follow Submit: the progress bar asks whether the runner is busy and hides itself
    // if it is not.
    progress_->Started();
}

void MarginsPanel::Show(const RequestOutcome<Result>& outcome)
{
    // Counts every outcome delivered, failures included, unlike FrequencyPanel, which counts only
    // the charts it has drawn. A cancelled request does not get here.
    ++shownCount_;
    // On failure the curves are not replaced; the chart is marked with the same reason as the
    // note.
    if (!outcome.value) {
        note_->setText(QStringLiteral("Запасы не вычислены: ") + outcome.failure);
        chart_->MarkNotCurrent(note_->text());
        return;
    }
    const Result& result = *outcome.value;
    chart_->Show(result.margins);
    chart_->SetOptimum(result.optimum);
    // The note explains why a long sweep has no optimum. When the sweep ran but found none, the
    // note is left empty.
    note_->setText(result.grid ? QStringLiteral("перебор длиннее %1 значений: запасы на сетке из %2 значений alfa, "
                                                "оптимум не ищется")
                                     .arg(kMaxSweptAlfas)
                                     .arg(result.margins.size())
                               : QString());
    chart_->MarkNotCurrent(QString());
}

void MarginsPanel::SetCurrentAlfa(std::optional<float> alfa, bool current)
{
    // Only passes the alfa on to the chart and starts no request, since the margins already span
    // the swept values or the grid. An empty alfa stays empty.
    chart_->SetCurrentAlfa(alfa ? std::optional<double>(*alfa) : std::nullopt, current);
}

void MarginsPanel::SaveChart(const std::filesystem::path& path, PictureFormat format)
{
    SaveChartPicture(this, view_, path, format);
}
