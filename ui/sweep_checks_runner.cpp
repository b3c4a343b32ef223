#include "sweep_checks_runner.h"

#include "step_response.h"

#include <QPointer>

void SweepChecksRunner::Request(const modalsynth::ModelParameters& model,
                                std::optional<std::vector<modalsynth::ChartPoint>> sweptUmax)
{
    const unsigned generation = ++generation_;
    runner_.Submit([this, generation, model, sweptUmax = std::move(sweptUmax)](std::stop_token stop) {
        std::shared_ptr<const modalsynth::analysis::SweepChecks> checks;
        try {
            checks = std::make_shared<modalsynth::analysis::SweepChecks>(
                sweptUmax ? modalsynth::analysis::CheckSweep(model, *sweptUmax, stop)
                          : modalsynth::analysis::CheckSweep(model, stop));
        } catch (const modalsynth::RunCancelled&) {
            return;  // a newer request has come
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, checks] {
                if (generation == generation_)
                    emit Ready(checks);
            },
            Qt::QueuedConnection);
    });
}
