#include "margins_panel.h"

#include "background_priority.h"
#include "chart_menu.h"
#include "exceptions.h"
#include "margins_along_alfa.h"
#include "null_sinks.h"
#include "swept_alfas.h"
#include "synthesis_engine.h"
#include "zoomable_chart_view.h"

#include <QVBoxLayout>

#include <stop_token>
#include <vector>

namespace {

const QString kBusyNote = QStringLiteral("расчет запасов…");

// Lets a sweep run until a stop is requested through the token.
class StopTokenEvents : public modalsynth::EventPump {
public:
    explicit StopTokenEvents(std::stop_token stop) : stop_(std::move(stop)) {}
    void Checkpoint() override {}
    bool StopRequested() const override { return stop_.stop_requested(); }

private:
    std::stop_token stop_;
};

// The optimum the sweep chooses from the file (read anew by the sweep, as a
// sweep does; a change of the file meanwhile brings a newer request). Empty
// when the sweep finds none or faults.
std::optional<float> SweepOptimum(const std::filesystem::path& file, std::stop_token stop)
{
    modalsynth::NullLog log;
    modalsynth::NullChart chart;
    StopTokenEvents events(stop);
    modalsynth::SynthesisEngine engine(file, log);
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

// What a job hands to the window's thread.
struct MarginsPanel::Result {
    unsigned generation;
    std::vector<modalsynth::analysis::AlfaMargins> margins;
    std::optional<float> optimum;
    bool grid;  // the sweep was too long: a grid of alfa values, no optimum
};

MarginsPanel::MarginsPanel(QWidget* parent) : QWidget(parent)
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

void MarginsPanel::Request(const std::filesystem::path& file, const modalsynth::ModelParameters& model)
{
    const unsigned generation = ++pendingGeneration_;
    note_->setText(kBusyNote);
    chart_->MarkNotCurrent(kBusyNote);
    runner_.Submit([this, generation, file, model](std::stop_token stop) {
        LowerThreadPriority();
        Result result{generation, {}, std::nullopt, false};
        std::vector<float> alfas = modalsynth::analysis::SweptAlfas(model, kMaxSweptAlfas + 1);
        result.grid = alfas.size() > kMaxSweptAlfas;
        if (result.grid)
            alfas = modalsynth::analysis::AlfaGrid(model);
        result.margins = modalsynth::analysis::MarginsAlongAlfa(model, alfas);
        if (stop.stop_requested())
            return;  // a newer request has come
        if (!result.grid)
            result.optimum = SweepOptimum(file, stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(this, [this, result] { Show(result); }, Qt::QueuedConnection);
    });
}

void MarginsPanel::Show(const Result& result)
{
    if (result.generation < shownGeneration_)
        return;
    shownGeneration_ = result.generation;
    ++shownCount_;
    chart_->Show(result.margins);
    chart_->SetOptimum(result.optimum);
    const QString note = result.grid ? QStringLiteral("перебор длиннее %1 значений: запасы на сетке из %2 значений alfa, "
                                                      "оптимум не ищется")
                                           .arg(kMaxSweptAlfas)
                                           .arg(result.margins.size())
                                     : QString();
    note_->setText(Busy() ? kBusyNote : note);
    chart_->MarkNotCurrent(Busy() ? kBusyNote : QString());
}

void MarginsPanel::SetCurrentAlfa(std::optional<float> alfa, bool current)
{
    chart_->SetCurrentAlfa(alfa ? std::optional<double>(*alfa) : std::nullopt, current);
}

void MarginsPanel::SaveChart(const std::filesystem::path& path, PictureFormat format)
{
    SaveChartPicture(this, view_, path, format);
}
