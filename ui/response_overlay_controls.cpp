// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/response_overlay_controls.h"

#include "analysis/plant_spread.h"
#include "report/report_text.h"
#include "model/step_response.h"
#include "charts/trajectory_curves.h"
#include "ui/text_lines.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Drives two overlays of the response chart, the clipped loop and the spread envelope, along
// parallel paths. A toggled switch, a new percent or a new design leads to a Request method, which
// withdraws the old overlay and its text, then submits a background run if the switch is on and a
// design is known. The outcome comes back to the matching Show method. UpdateTexts derives the
// busy mark and the figures from the shared state, so it has to follow each change of that state.
struct ResponseOverlayControls::ClippedResult {
    std::shared_ptr<const TrajectoryCurves> curves;
    QString text;
};

// The report is kept for its envelope; the text is already formatted when it leaves the worker.
struct ResponseOverlayControls::SpreadResult {
    std::shared_ptr<const modalsynth::analysis::SpreadReport> report;
    QString text;
};

ResponseOverlayControls::ResponseOverlayControls(ResponseChart& chart, QWidget* parent)
    : QWidget(parent),
      overlays_(chart),
      clippedRuns_([this](const auto& outcome) { ShowClipped(outcome); }, RequestThread::Priority::Background),
      spreadRuns_([this](const auto& outcome) { ShowSpread(outcome); }, RequestThread::Priority::Background)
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
    // Set before the signals are connected, so the default value neither starts a run nor emits
    // SettingsChanged.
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

    // The request comes before the signal, so a listener finds the old overlay already gone.
    connect(clip_, &QCheckBox::toggled, this, [this] {
        RequestClipped();
        emit SettingsChanged();
    });
    connect(spreadSwitch_, &QCheckBox::toggled, this, [this] {
        RequestSpread();
        emit SettingsChanged();
    });
    // With the spread switched off, a new percent starts no run, but the signal still goes out.
    connect(percent_, &QDoubleSpinBox::valueChanged, this, [this] {
        RequestSpread();
        emit SettingsChanged();
    });
}

// Defaulted here because the header only declares the two result types.
ResponseOverlayControls::~ResponseOverlayControls() = default;

void ResponseOverlayControls::Withdraw()
{
    // Dropped first: without a design an overlay that is switched on counts as busy, so the
    // UpdateTexts calls below already show the mark.
    design_.reset();
    WithdrawClipped();
    WithdrawSpread();
}

void ResponseOverlayControls::Request(const modalsynth::analysis::Design& design)
{
    design_ = design;
    RequestClipped();
    RequestSpread();
}

modalsynth::analysis::DesignSettings ResponseOverlayControls::Settings() const
{
    modalsynth::analysis::DesignSettings settings;
    settings.clipped = clip_->isChecked();
    // Starts from no spread, so an unchecked switch gives none whatever the default settings hold.
    settings.spread.reset();
    if (spreadSwitch_->isChecked()) {
        settings.spread.emplace();
        settings.spread->percent = percent_->value();
    }
    return settings;
}

// Takes the clipped overlay away and stops its run.
void ResponseOverlayControls::WithdrawClipped()
{
    clippedRuns_.Cancel();
    overlays_.HideClipped();
    clippedText_.clear();
    UpdateTexts();
}

void ResponseOverlayControls::WithdrawSpread()
{
    spreadRuns_.Cancel();
    overlays_.HideEnvelope();
    spreadText_.clear();
    UpdateTexts();
}

void ResponseOverlayControls::RequestClipped()
{
    // Done even when no run follows, which is how switching off clears the overlay.
    WithdrawClipped();
    if (!clip_->isChecked() || !design_)
        return;
    // Model and alfa are copied into the job, because the window's thread may replace design_
    // while it runs.
    clippedRuns_.Submit([model = design_->model, alfa = design_->alfa](std::stop_token stop) {
        auto curves = std::make_shared<TrajectoryCurves>();
        const auto report = modalsynth::analysis::AnalyseClippedDesign(model, alfa, curves.get(), stop);
        return ClippedResult{std::move(curves), TextLines(modalsynth::analysis::ClippedLines(report))};
    });
    // The call inside WithdrawClipped came before Submit and could not yet show this run as busy.
    UpdateTexts();
}

void ResponseOverlayControls::RequestSpread()
{
    WithdrawSpread();
    if (!spreadSwitch_->isChecked() || !design_)
        return;
    // The percent is read here, on the window's thread; the worker must not touch the spin box.
    modalsynth::analysis::SpreadOptions options;
    options.percent = percent_->value();
    spreadRuns_.Submit([model = design_->model, alfa = design_->alfa, options](std::stop_token stop) {
        // The report is shared, so the chart's envelope and the text come from one analysis.
        auto report = std::make_shared<const modalsynth::analysis::SpreadReport>(
            modalsynth::analysis::AnalyseSpread(model, alfa, options, stop));
        return SpreadResult{report, TextLines(modalsynth::analysis::SpreadLines(*report))};
    });
    UpdateTexts();
}

// On failure the overlay stays withdrawn and the reason takes the place of the figures, leaving
// the spread's text as it was.
void ResponseOverlayControls::ShowClipped(const RequestOutcome<ClippedResult>& outcome)
{
    if (outcome.value)
        overlays_.ShowClipped(outcome.value->curves->y, outcome.value->curves->u);
    clippedText_ = outcome.value ? outcome.value->text : QStringLiteral("Ограничение u: ") + outcome.failure;
    UpdateTexts();
}

// Works as ShowClipped does: a failed run draws no envelope and leaves its reason among the
// figures.
void ResponseOverlayControls::ShowSpread(const RequestOutcome<SpreadResult>& outcome)
{
    if (outcome.value)
        overlays_.ShowEnvelope(outcome.value->report->envelope);
    spreadText_ = outcome.value ? outcome.value->text : QStringLiteral("Разброс: ") + outcome.failure;
    UpdateTexts();
}

void ResponseOverlayControls::UpdateTexts()
{
    QStringList busy;
    if (ClippedBusy())
        busy << QStringLiteral("ограничение u: расчет…");
    if (SpreadBusy())
        busy << QStringLiteral("разброс: расчет…");
    busy_->setText(busy.join(QStringLiteral("; ")));
    QStringList texts;
    // The clipped figures come first, then the spread's after an empty line; with neither, the box
    // is hidden.
    for (const QString& text : {clippedText_, spreadText_})
        if (!text.isEmpty())
            texts << text;
    figures_->setPlainText(texts.join(QStringLiteral("\n\n")));
    figures_->setVisible(!texts.isEmpty());
}
