// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/answer_row.h"

#include "analysis/closed_loop_poles.h"
#include "analysis/forms_comparison.h"
#include "analysis/margins_along_alfa.h"
#include "analysis/sweep_checks.h"
#include "engine/chart_recorder.h"
#include "engine/null_sinks.h"
#include "engine/synthesis_engine.h"
#include "model/exceptions.h"
#include "params/report_identity.h"
#include "model/coefficients.h"
#include "params/sha256.h"
#include "params/values_identity.h"

namespace modalsynth::analysis {
namespace {

// The sweep point of alfa with the margins there, as `margins` shows them.
AlfaAnswer AnswerWithMargins(const ModelParameters& model, const SweptPoint& point)
{
    // The margins are computed at alfa as a float, the same cast AnswerAt stores, so the answer's
    // alfa and its margins match. A list of one alfa gives one result, hence front().
    const float alfa = static_cast<float>(point.alfa);
    return AnswerAt(point, MarginsAlongAlfa(model, {alfa}, 1).front().margins);
}

}  // namespace

AlfaAnswer AnswerAt(const SweptPoint& point, const std::optional<LoopMargins>& margins)
{
    // Filled by position, so this order must follow the fields of AlfaAnswer; the four empty
    // braces are the margins, which stay empty unless set below.
    AlfaAnswer answer{static_cast<float>(point.alfa), point.e, point.umax, {}, {}, {}, {}};
    if (margins) {
        // Each margin is tested on its own: a loop without a gain margin can still report its
        // phase margin and the rest.
        if (margins->gainMargin)
            answer.gainMarginDb = GainMarginDb(margins->gainMargin->gainMargin);
        if (margins->phaseMargin)
            answer.phaseMarginDeg = margins->phaseMargin->phaseMarginDeg;
        answer.delayMargin = margins->delayMargin;
        answer.sensitivityPeak = margins->sensitivityPeak;
    }
    return answer;
}

AnswerRow ComputeAnswerRow(const std::shared_ptr<const ParameterSnapshot>& snapshot)
{
    AnswerRow row;
    row.file = snapshot->file;
    row.sha256 = Sha256Hex(snapshot->text);
    row.variant = ReadReportIdentity(snapshot->text).variant;

    // The sweep as `sweep` runs it, on this thread: the files run side by side instead.
    NullLog log;
    SynthesisEngine engine(snapshot->file, log);
    engine.givenText = snapshot;
    engine.sweepWorkers = 0;
    ChartRecorder chart;
    SummarisingChart summarising(chart);
    NullEvents events;
    // Stands outside the try below: a fault in reading the parameters leaves this function,
    // whereas a fault of the sweep still yields a row.
    engine.LoadParameters();
    row.valuesSha256 = ValuesSha256(*snapshot);
    try {
        engine.SweepCommand(summarising, events);
    } catch (const Exception&) {
        // A sweep that faults chooses no optimum; the points before the fault still count.
    }
    const ModelParameters& model = engine.Parameters();
    const SweepSummary summary = summarising.Summary(
        engine.sweepOptimum ? std::optional(engine.sweepOptimum->alfa) : std::nullopt);
    if (engine.sweepOptimum && summary.optimum) {
        row.optimum = AnswerWithMargins(model, *summary.optimum);
        // The summary's point gives alfa and umax, but e is replaced by the engine's own figure
        // for its optimum.
        row.optimum->e = engine.sweepOptimum->e;
        row.Ke = engine.Controller().Ke;
        row.b2 = engine.Controller().b2;
        row.b1 = engine.Controller().b1;
    }
    if (summary.admissible) {
        row.admissible = AnswerWithMargins(model, *summary.admissible);
        // The engine's controller served the optimum above, so the coefficients of this other alfa
        // are worked out into a separate object.
        Coefficients admissible;
        try {
            ComputeCoefficientsInto(model, row.admissible->alfa, admissible);
            row.admissibleKe = admissible.Ke;
            row.admissibleB2 = admissible.b2;
            row.admissibleB1 = admissible.b1;
        } catch (const Exception&) {
            // Its run completed, so its coefficients did too; a fault here leaves them out.
        }
    }
    // Reads the control series recorded while the sweep ran, so it must come after SweepCommand.
    const SweepChecks checks = CheckSweep(model, chart.Series(kSweepControlSeries));
    row.u0LimitAlfa = checks.u0LimitAlfa;
    row.eulerDivergenceAlfa = checks.euler.divergenceAlfa;
    row.stabilityBoundary = StabilityBoundary(model);

    ModelParameters compared;
    const std::vector<FormRow> forms = CompareForms(snapshot->file, snapshot, compared, false, 1);
    if (const std::vector<std::size_t> best = BestAtLimit(forms); !best.empty()) {
        row.bestForm = forms[best.front()].form;
        // Dereferenced without a test: this relies on BestAtLimit listing only forms that have a
        // result at the limit.
        row.bestFormE = forms[best.front()].atLimit->e;
    }
    return row;
}

}  // namespace modalsynth::analysis
