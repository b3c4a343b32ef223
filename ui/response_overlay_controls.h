// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/clipped_response.h"
#include "analysis/design.h"
#include "ui/latest_request.h"
#include "analysis/plant_spread.h"
#include "charts/response_overlays.h"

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
    // What a run of each overlay hands to the window's thread.
    struct ClippedResult;
    struct SpreadResult;

    ResponseOverlayControls(ResponseChart& chart, QWidget* parent = nullptr);
    ~ResponseOverlayControls() override;

    // Another design is asked for: the overlays of the one shown go at once
    // and their runs stop; while a switch is on, a busy mark says more comes.
    void Withdraw();
    // The design shown now is the one asked for last: its overlays are
    // computed when switched on. Called once the nominal response is shown,
    // so that it gets the processor first.
    void Request(const modalsynth::analysis::Design& design);
    // The switches as a design's settings: the clipped loop when on, the
    // spread with its percent when on.
    modalsynth::analysis::DesignSettings Settings() const;

    // An overlay switched on is busy until its run for the design asked for is shown.
    bool Busy() const { return ClippedBusy() || SpreadBusy(); }
    ResponseOverlays& Overlays() { return overlays_; }
    QString Figures() const { return figures_->toPlainText(); }

signals:
    // A switch or the percent changed.
    void SettingsChanged();

private:
    bool ClippedBusy() const { return clip_->isChecked() && (!design_ || clippedRuns_.Busy()); }
    bool SpreadBusy() const { return spreadSwitch_->isChecked() && (!design_ || spreadRuns_.Busy()); }
    void WithdrawClipped();
    void WithdrawSpread();
    void RequestClipped();
    void RequestSpread();
    void ShowClipped(const RequestOutcome<ClippedResult>& outcome);
    void ShowSpread(const RequestOutcome<SpreadResult>& outcome);
    void UpdateTexts();

    ResponseOverlays overlays_;
    QCheckBox* clip_;
    QCheckBox* spreadSwitch_;
    QDoubleSpinBox* percent_;
    QLabel* busy_;
    QPlainTextEdit* figures_;
    std::optional<modalsynth::analysis::Design> design_;
    QString clippedText_, spreadText_;
    // Last: their threads end before the rest goes.
    LatestRequest<ClippedResult> clippedRuns_;
    LatestRequest<SpreadResult> spreadRuns_;
};
