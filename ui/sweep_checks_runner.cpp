// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sweep_checks_runner.h"

// Turns each request for the sweep checks into one of two signals: an outcome with a value emits
// Ready, and one without emits Failed with its reason.
SweepChecksRunner::SweepChecksRunner(QObject* parent)
    : QObject(parent),
      runs_([this](const RequestOutcome<modalsynth::analysis::SweepChecks>& outcome) {
          if (outcome.value)
              emit Ready(outcome.value);
          else
              emit Failed(outcome.failure);
      })
{
}

void SweepChecksRunner::Request(const modalsynth::ModelParameters& model,
                                std::optional<std::vector<modalsynth::ChartPoint>> sweptUmax)
{
    // The job owns copies of the model and the points, so it does not depend on the caller's
    // objects.
    runs_.Submit([model, sweptUmax = std::move(sweptUmax)](std::stop_token stop) {
        return sweptUmax ? modalsynth::analysis::CheckSweep(model, *sweptUmax, stop)
                         : modalsynth::analysis::CheckSweep(model, stop);
    });
}
