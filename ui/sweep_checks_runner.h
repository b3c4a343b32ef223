#pragma once

#include "latest_job_runner.h"
#include "sweep_checks.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

// Computes the sweep checks (the exact u0 limit, the Euler check) off the
// window's thread; the latest request wins and only its result is reported.
class SweepChecksRunner : public QObject {
    Q_OBJECT

public:
    explicit SweepChecksRunner(QObject* parent = nullptr) : QObject(parent) {}

    // With the sweep's umax points (its chart's umax series) the u0 crossing
    // is taken from them; without, the swept alfa values are run to find it.
    void Request(const modalsynth::ModelParameters& model,
                 std::optional<std::vector<modalsynth::ChartPoint>> sweptUmax = std::nullopt);

signals:
    void Ready(std::shared_ptr<const modalsynth::analysis::SweepChecks> checks);

private:
    unsigned generation_ = 0;
    LatestJobRunner runner_;  // last: its thread ends before the rest goes
};
