// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/latest_request.h"
#include "analysis/sweep_checks.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

// Computes the sweep checks (the exact u0 limit, the Euler check) off the
// window's thread; the latest request wins and only its result is reported.
class SweepChecksRunner : public QObject {
    Q_OBJECT

public:
    explicit SweepChecksRunner(QObject* parent = nullptr);

    // With the sweep's umax points (its chart's umax series) the u0 crossing
    // is taken from them; without, the swept alfa values are run to find it.
    void Request(const modalsynth::ModelParameters& model,
                 std::optional<std::vector<modalsynth::ChartPoint>> sweptUmax = std::nullopt);
    // Drops the checks asked for (a new sweep has begun): nothing of them is reported.
    void Cancel() { runs_.Cancel(); }
    bool Busy() const { return runs_.Busy(); }
    const LatestRequest<modalsynth::analysis::SweepChecks>& Runs() const { return runs_; }

signals:
    void Ready(std::shared_ptr<const modalsynth::analysis::SweepChecks> checks);
    // The checks could not be computed, for the reason given.
    void Failed(const QString& reason);

private:
    LatestRequest<modalsynth::analysis::SweepChecks> runs_;
};
