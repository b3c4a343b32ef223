#include "frequency_panel.h"

#include "alfa_text.h"
#include "chart_menu.h"
#include "coefficients.h"
#include "frequency_response.h"
#include "number_text.h"
#include "plant_input_loop.h"
#include "zoomable_chart_view.h"

#include <QVBoxLayout>

#include <optional>

// What a job hands to the window's thread; no points when the coefficients faulted.
struct FrequencyPanel::Result {
    unsigned generation;
    float alfa;
    std::optional<modalsynth::analysis::LoopMargins> margins;
    std::vector<modalsynth::analysis::FrequencyPoint> points;
};

FrequencyPanel::FrequencyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frequencyPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ZoomableChartView(this);
    view_->setObjectName(QStringLiteral("bodeChart"));
    view_->setMinimumSize(520, 340);
    chart_ = std::make_unique<BodeChart>(view_->chart());
    layout->addWidget(view_);
    AttachChartMenu(this, view_, [this](const QString& extension) {
        return QStringLiteral("bode-alfa") + AlfaText(shownAlfa_) + '.' + extension;
    });
}

FrequencyPanel::~FrequencyPanel() = default;

void FrequencyPanel::Request(const modalsynth::ModelParameters& model, float alfa)
{
    const unsigned generation = ++pendingGeneration_;
    UpdateMark();
    runner_.Submit([this, generation, model, alfa](std::stop_token) {
        Result result{generation, alfa, std::nullopt, {}};
        try {
            modalsynth::Coefficients coefficients;
            modalsynth::ComputeCoefficientsInto(model, alfa, coefficients);
            const auto loop = modalsynth::analysis::PlantInputLoop(model, coefficients);
            result.margins = modalsynth::analysis::ComputeLoopMargins(loop.numerator, loop.denominator);
            result.points = modalsynth::analysis::FrequencyResponse(loop, *result.margins);
        } catch (const std::exception&) {
            // No design for this alfa: the window says why.
        }
        QMetaObject::invokeMethod(this, [this, result] { Show(result); }, Qt::QueuedConnection);
    });
}

void FrequencyPanel::Show(const Result& result)
{
    if (result.generation < shownGeneration_)
        return;
    shownGeneration_ = result.generation;
    if (result.margins) {
        ++shownCount_;
        shownAlfa_ = result.alfa;
        chart_->Show(result.points, *result.margins, AlfaText(result.alfa, modalsynth::DecimalSeparator()));
    }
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
