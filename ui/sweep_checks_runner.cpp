#include "sweep_checks_runner.h"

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

void SweepChecksRunner::Request(const modalsynth::ModelParameters& model)
{
    runs_.Submit([model](std::stop_token stop) { return modalsynth::analysis::CheckSweep(model, stop); });
}
