#include "response_overlay_controls.h"

#include "background_priority.h"
#include "clipped_response.h"
#include "plant_spread.h"
#include "report_text.h"
#include "step_response.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString Lines(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    return text.join('\n');
}

// The clipped run's y and u, thinned for drawing.
class ClippedCurves : public modalsynth::analysis::TrajectorySink {
public:
    void Row(const modalsynth::analysis::TrajectoryRow& row) override
    {
        y.Add({row.t, row.y});
        u.Add({row.t, row.u});
    }
    ThinnedCurve y, u;
};

}  // namespace

struct ResponseOverlayControls::ClippedResult {
    unsigned generation;
    std::shared_ptr<const ClippedCurves> curves;  // empty when the coefficients faulted
    QString text;
};

struct ResponseOverlayControls::SpreadResult {
    unsigned generation;
    std::shared_ptr<const modalsynth::analysis::SpreadReport> report;  // empty on a fault
    QString text;
};

ResponseOverlayControls::ResponseOverlayControls(ResponseChart& chart, QWidget* parent)
    : QWidget(parent), overlays_(chart)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* switches = new QHBoxLayout;
    clip_ = new QCheckBox(QStringLiteral("Ограничение u (±u0)"), this);
    clip_->setObjectName(QStringLiteral("clipSwitch"));
    spreadSwitch_ = new QCheckBox(QStringLiteral("Разброс ±p %"), this);
    spreadSwitch_->setObjectName(QStringLiteral("spreadSwitch"));
    percent_ = new QDoubleSpinBox(this);
    percent_->setObjectName(QStringLiteral("spreadPercent"));
    percent_->setRange(0, 99.9);
    percent_->setDecimals(1);
    percent_->setValue(modalsynth::analysis::kDefaultSpreadPercent);
    percent_->setPrefix(QStringLiteral("p = "));
    percent_->setSuffix(QStringLiteral(" %"));
    busy_ = new QLabel(this);
    busy_->setObjectName(QStringLiteral("overlayBusy"));
    switches->addWidget(clip_);
    switches->addWidget(spreadSwitch_);
    switches->addWidget(percent_);
    switches->addWidget(busy_, 1);
    layout->addLayout(switches);
    figures_ = new QPlainTextEdit(this);
    figures_->setObjectName(QStringLiteral("overlayFigures"));
    figures_->setReadOnly(true);
    figures_->setVisible(false);
    figures_->setMaximumHeight(140);
    layout->addWidget(figures_);

    connect(clip_, &QCheckBox::toggled, this, [this] { RequestClipped(); });
    connect(spreadSwitch_, &QCheckBox::toggled, this, [this] { RequestSpread(); });
    connect(percent_, &QDoubleSpinBox::valueChanged, this, [this] { RequestSpread(); });
}

ResponseOverlayControls::~ResponseOverlayControls() = default;

void ResponseOverlayControls::Withdraw()
{
    model_.reset();
    WithdrawClipped();
    WithdrawSpread();
}

void ResponseOverlayControls::Request(const modalsynth::ModelParameters& model, float alfa)
{
    model_ = model;
    alfa_ = alfa;
    RequestClipped();
    RequestSpread();
}

// Takes the clipped overlay away and stops its run; busy while switched on.
void ResponseOverlayControls::WithdrawClipped()
{
    ++clipped_.pending;
    clippedRunner_.Cancel();
    if (!clip_->isChecked())
        clipped_.shown = clipped_.pending;
    overlays_.HideClipped();
    clippedText_.clear();
    UpdateTexts();
}

void ResponseOverlayControls::WithdrawSpread()
{
    ++spread_.pending;
    spreadRunner_.Cancel();
    if (!spreadSwitch_->isChecked())
        spread_.shown = spread_.pending;
    overlays_.HideEnvelope();
    spreadText_.clear();
    UpdateTexts();
}

void ResponseOverlayControls::RequestClipped()
{
    WithdrawClipped();
    if (!clip_->isChecked() || !model_)
        return;
    const unsigned generation = clipped_.pending;
    clippedRunner_.Submit([this, generation, model = *model_, alfa = alfa_](std::stop_token stop) {
        LowerThreadPriority();
        ClippedResult result{generation, nullptr, {}};
        auto curves = std::make_shared<ClippedCurves>();
        try {
            const auto report = modalsynth::analysis::AnalyseClippedDesign(model, alfa, curves.get(), stop);
            result.text = Lines(modalsynth::analysis::ClippedLines(report));
            result.curves = std::move(curves);
        } catch (const modalsynth::RunCancelled&) {
            return;  // a newer request has come
        } catch (const std::exception& error) {
            result.text = QStringLiteral("Ограничение u: ") + QString::fromStdString(error.what());
        }
        QMetaObject::invokeMethod(this, [this, result] { ShowClipped(result); }, Qt::QueuedConnection);
    });
}

void ResponseOverlayControls::RequestSpread()
{
    WithdrawSpread();
    if (!spreadSwitch_->isChecked() || !model_)
        return;
    const unsigned generation = spread_.pending;
    modalsynth::analysis::SpreadOptions options;
    options.percent = percent_->value();
    spreadRunner_.Submit([this, generation, model = *model_, alfa = alfa_, options](std::stop_token stop) {
        LowerThreadPriority();
        SpreadResult result{generation, nullptr, {}};
        try {
            auto report = std::make_shared<modalsynth::analysis::SpreadReport>(
                modalsynth::analysis::AnalyseSpread(model, alfa, options, stop));
            result.text = Lines(modalsynth::analysis::SpreadLines(*report));
            result.report = std::move(report);
        } catch (const modalsynth::RunCancelled&) {
            return;  // a newer request has come
        } catch (const std::exception& error) {
            result.text = QStringLiteral("Разброс: ") + QString::fromStdString(error.what());
        }
        QMetaObject::invokeMethod(this, [this, result] { ShowSpread(result); }, Qt::QueuedConnection);
    });
}

void ResponseOverlayControls::ShowClipped(const ClippedResult& result)
{
    if (result.generation != clipped_.pending)
        return;  // a newer request is on its way
    clipped_.shown = result.generation;
    if (result.curves)
        overlays_.ShowClipped(result.curves->y, result.curves->u);
    clippedText_ = result.text;
    UpdateTexts();
}

void ResponseOverlayControls::ShowSpread(const SpreadResult& result)
{
    if (result.generation != spread_.pending)
        return;  // a newer request is on its way
    spread_.shown = result.generation;
    if (result.report)
        overlays_.ShowEnvelope(result.report->envelope);
    spreadText_ = result.text;
    UpdateTexts();
}

void ResponseOverlayControls::UpdateTexts()
{
    QStringList busy;
    if (clipped_.Busy())
        busy << QStringLiteral("ограничение u: расчет…");
    if (spread_.Busy())
        busy << QStringLiteral("разброс: расчет…");
    busy_->setText(busy.join(QStringLiteral("; ")));
    QStringList texts;
    for (const QString& text : {clippedText_, spreadText_})
        if (!text.isEmpty())
            texts << text;
    figures_->setPlainText(texts.join(QStringLiteral("\n\n")));
    figures_->setVisible(!texts.isEmpty());
}
