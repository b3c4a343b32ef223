// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/clipped_response.h"

#include "model/coefficients.h"
#include "model/exceptions.h"
#include "model/step_response_passes.h"

#include <cmath>

namespace modalsynth::analysis {
namespace {

constexpr double kSettlingBand = 0.05;

// Counts the swings of a value from one side of a band to the other, from a
// given time on.
class SwingCounter {
public:
    void Add(double t, double from, int side)
    {
        if (side == 0)
            return;
        if (t > from && lastSide_ != 0 && side != lastSide_)
            ++swings;
        lastSide_ = side;
    }
    int swings = 0;

private:
    int lastSide_ = 0;  // the side the value was last seen on
};

int Side(double value, double band) { return value > band ? 1 : value < -band ? -1 : 0; }

// Watches the rows for the first clip and, in the run's second half, for
// swings of y across the 5 % band and of u from one limit to the other; and
// passes the rows on.
class ClipWatch : public TrajectorySink {
public:
    ClipWatch(float limit, double halfTime, TrajectorySink* next) : limit_(limit), halfTime_(halfTime), next_(next) {}

    void Row(const TrajectoryRow& row) override
    {
        if (!firstClipTime && std::fabs(row.u) > limit_)
            firstClipTime = row.t;
        y.Add(row.t, halfTime_, Side(row.y - 1, kSettlingBand));
        u.Add(row.t, halfTime_, Side(row.u, limit_));
        if (next_ != nullptr)
            next_->Row(row);
    }

    std::optional<double> firstClipTime;
    SwingCounter y, u;

private:
    float limit_;
    double halfTime_;
    TrajectorySink* next_;
};

// Collects nothing: the passes alone.
struct NoRows {
    void Pass(float, float, float, float, float) {}
};

}  // namespace

float ActuatorLimit(const ModelParameters& model) { return std::fabs(model.u0); }

ClippedReport AnalyseClippedDesign(const ModelParameters& model, float alfa, TrajectorySink* trajectory,
                                   std::stop_token cancel)
{
    ClippedReport report;
    report.alfa = alfa;
    report.limit = ActuatorLimit(model);
    ComputeCoefficientsInto(model, alfa, report.coefficients);
    ClipWatch watch(report.limit, model.tfinite / 2.0, trajectory);
    report.run = RunDesign(model, report.coefficients, &watch, cancel, report.limit);
    report.firstClipTime = watch.firstClipTime;
    report.oscillates = watch.y.swings >= 2 || watch.u.swings >= 2;
    report.settled = report.run.completed && report.run.metrics.settlingTime5.has_value() && !report.oscillates;
    return report;
}

const std::string& SettlingNote(const ClippedReport& report)
{
    return report.settled ? kSettledNote : report.oscillates ? kOscillationNote : kNotSettledNote;
}

std::vector<ClippedError> ClippedErrorAlongAlfa(const ModelParameters& model, const std::vector<float>& alfas,
                                                unsigned workers)
{
    std::vector<ClippedError> errors(alfas.size());
    const ClippingActuator actuator{ActuatorLimit(model)};
    ParallelFor(alfas.size(), workers, [&](std::size_t i, unsigned) {
        errors[i].alfa = alfas[i];
        try {
            Coefficients coefficients;
            ComputeCoefficientsInto(model, alfas[i], coefficients);
            ResponseResult result{};
            NoRows rows;
            if (RunStepResponsePasses(model, coefficients, result, {}, rows, actuator))
                errors[i].e = result.e;
        } catch (const Exception&) {
            // No run for this alfa: its e stays empty.
        }
    });
    return errors;
}

}  // namespace modalsynth::analysis
