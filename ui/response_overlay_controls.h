#pragma once

#include "latest_job_runner.h"
#include "model_state.h"
#include "response_overlays.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <memory>
#include <optional>

// The switches over the response chart: "Ограничение u (±u0)" overlays the
// response with the plant fed u clipped to ±u0 and lists its figures;
// "Разброс ±p %" shades the envelope of y and u over the plant's spread by p %
// and lists the worst cases. Each is computed off the window's thread for the
// design asked for last (the latest request wins); until it comes, the old
// overlay is taken away and a busy mark says so, so nothing shown is stale.
class ResponseOverlayControls : public QWidget {
    Q_OBJECT

public:
    ResponseOverlayControls(ResponseChart& chart, QWidget* parent = nullptr);
    ~ResponseOverlayControls() override;

    // Another design is asked for: the overlays of the one shown go at once
    // and their runs stop; while a switch is on, a busy mark says more comes.
    void Withdraw();
    // The design shown now is the one asked for last: its overlays are
    // computed when switched on. Called once the nominal response is shown,
    // so that it gets the processor first.
    void Request(const modalsynth::ModelParameters& model, float alfa);

    bool Busy() const { return clipped_.Busy() || spread_.Busy(); }
    ResponseOverlays& Overlays() { return overlays_; }
    QString Figures() const { return figures_->toPlainText(); }

private:
    // One overlay's job: the generation asked for and the one shown.
    struct Job {
        unsigned pending = 0, shown = 0;
        bool Busy() const { return pending != shown; }
    };
    struct ClippedResult;
    struct SpreadResult;
    void WithdrawClipped();
    void WithdrawSpread();
    void RequestClipped();
    void RequestSpread();
    void ShowClipped(const ClippedResult& result);
    void ShowSpread(const SpreadResult& result);
    void UpdateTexts();

    ResponseOverlays overlays_;
    QCheckBox* clip_;
    QCheckBox* spreadSwitch_;
    QDoubleSpinBox* percent_;
    QLabel* busy_;
    QPlainTextEdit* figures_;
    std::optional<modalsynth::ModelParameters> model_;
    float alfa_ = 0;
    Job clipped_, spread_;
    QString clippedText_, spreadText_;
    LatestJobRunner clippedRunner_;  // last: their threads end before the rest goes
    LatestJobRunner spreadRunner_;
};
