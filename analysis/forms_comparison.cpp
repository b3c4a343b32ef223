// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/forms_comparison.h"

#include "engine/chart_recorder.h"
#include "analysis/design_analysis.h"
#include "model/exceptions.h"
#include "engine/kept_series.h"
#include "analysis/loop_margins.h"
#include "engine/null_sinks.h"
#include "analysis/parallel_for.h"
#include "analysis/plant_input_loop.h"
#include "model/step_response.h"
#include "engine/stop_token_events.h"
#include "analysis/swept_alfas.h"
#include "engine/synthesis_engine.h"
#include "analysis/u0_limit.h"
#include "analysis/kept_rows.h"

#include <cmath>

namespace modalsynth::analysis {
namespace {

// The figures of alfa's design, its run's trajectory to `trajectory` when given.
DesignFigures FiguresAt(const ModelParameters& model, float alfa, TrajectorySink* trajectory, std::stop_token cancel)
{
    // The design is run afresh at this alfa. The margins below are then taken from the
    // coefficients of that same report, so all figures describe one controller.
    const DesignReport report = AnalyseDesign(model, alfa, trajectory, cancel);
    DesignFigures figures;
    figures.e = report.metrics.e;
    figures.umax = report.metrics.umax;
    figures.overshootPercent = report.metrics.overshootPercent;
    figures.settlingTime5 = report.metrics.settlingTime5;
    figures.trueDegreeOfStability = report.trueDegreeOfStability;
    const LoopMargins margins = DesignMargins(model, report.coefficients);
    // A loop without a crossover of this kind leaves the figure empty, which later keeps the row
    // out of the choice of the best value.
    if (margins.gainMargin)
        figures.gainMarginDb = GainMarginDb(margins.gainMargin->gainMargin);
    if (margins.phaseMargin)
        figures.phaseMarginDeg = margins.phaseMargin->phaseMarginDeg;
    return figures;
}

// Why the sweep's umax points give no u0 limit.
std::string NoLimitReason(const ModelParameters& model, const std::vector<ChartPoint>& sweptUmax)
{
    // The tests run from the most specific cause to the least. A first point above u0 means the
    // sweep began past the limit, so there is no point below it to bracket a crossing.
    if (!sweptUmax.empty() && sweptUmax.front().y > model.u0)
        return "umax > u0 уже при первой alfa перебора";
    const std::size_t swept = SweptAlfas(model).size();
    if (swept == 0)
        return "перебор пуст";
    // One umax point is expected per swept alfa, so fewer points mean that the sweep stopped early
    // and says nothing about the alfas after the stop.
    if (sweptUmax.size() < swept)
        return "перебор окончен до превышения u0";
    return "umax не превышает u0 на всем переборе";
}

FormRow CompareForm(const std::filesystem::path& file, const std::shared_ptr<const ParameterSnapshot>& text,
                    PoleForm form, bool withLimitResponse, std::stop_token cancel)
{
    // Each call builds its own log, engine and charts. Calls running side by side therefore share
    // only the constant text and the stop token.
    NullLog log;
    SynthesisEngine engine(file, log);
    engine.givenText = text;
    engine.sweepWorkers = 0;  // the patterns run side by side instead
    engine.formOverride = form;
    NullChart chart;
    // The sinks are chained: summarising stands in front of sweptUmax, which stands in front of a
    // null chart. One sweep thus feeds both the summary and the umax points without drawing
    // anything.
    KeptSeries sweptUmax(chart, kSweepControlSeries);
    SummarisingChart summarising(sweptUmax);
    StopTokenEvents events(cancel);
    try {
        engine.SweepCommand(summarising, events);
    } catch (const Exception&) {
        // A sweep that faults chooses no optimum; the row says so with nulls.
    }
    // Tested after the handler, since the sweep may end normally or with a swallowed exception
    // once a stop is requested. A partly swept pattern must not become a row.
    if (cancel.stop_requested())
        throw RunCancelled();
    const ModelParameters& model = engine.Parameters();

    FormRow row;
    row.form = form;
    row.shape = ShapeOf(form, model.c2, model.c1);
    row.sigma = SlowestDecay(row.shape);
    const std::vector<ChartPoint> points = sweptUmax.Take();
    // A row gets either a limit alfa or a reason, never both. The crossing found among the swept
    // points only locates the limit, and U0LimitAlfa works from it with the model.
    if (const std::optional<U0Crossing> crossing = U0CrossingOfPoints(points, model.u0))
        row.u0LimitAlfa = U0LimitAlfa(model, *crossing, cancel);
    else
        row.noLimitReason = NoLimitReason(model, points);
    // Empty when the sweep chose no optimum, for instance after a fault. The figures at the
    // optimum then stay null, while the u0 limit is still handled below.
    if (engine.sweepOptimum) {
        row.optimumAlfa = engine.sweepOptimum->alfa;
        const DesignFigures optimum = FiguresAt(model, *row.optimumAlfa, nullptr, cancel);
        // Taken from the sweep rather than from the repeated run, so the row shows the very value
        // by which the optimum was chosen.
        row.e = engine.sweepOptimum->e;
        row.umax = optimum.umax;
        row.overshootPercent = optimum.overshootPercent;
        row.settlingTime5 = optimum.settlingTime5;
        row.trueDegreeOfStability = optimum.trueDegreeOfStability;
        row.gainMarginDb = optimum.gainMarginDb;
        row.phaseMarginDeg = optimum.phaseMarginDeg;
    }
    try {
        row.sweepCut = RunThatEndedSweep(
            model, summarising.Summary(engine.sweepOptimum ? std::optional(engine.sweepOptimum->alfa) : std::nullopt));
    } catch (const Exception&) {
        // The coefficients themselves fault (a2 = 0): no run, so nothing ended the sweep early.
    }
    // The limit is a double but a design takes a float alfa, so the figures belong to the limit
    // rounded to float, and umax there need not equal u0 to the last digit.
    if (row.u0LimitAlfa) {
        KeptRows kept;
        row.atLimit = FiguresAt(model, static_cast<float>(*row.u0LimitAlfa), withLimitResponse ? &kept : nullptr, cancel);
        // Without a request for the response no sink was passed, so kept.rows is empty and so is
        // the row's response.
        row.limitResponse = std::move(kept.rows);
    }
    return row;
}

// Places the rows with a u0 limit by their e there.
void RankAtLimit(std::vector<FormRow>& rows)
{
    for (FormRow& row : rows) {
        // A run without an e, such as one that diverged, gets no place and does not push others
        // down.
        if (!row.atLimit || !row.atLimit->e)
            continue;
        // The place is one more than the number of strictly smaller e. Values 0.2, 0.1, 0.2, 0.3
        // get places 2, 1, 2, 4: equal values share a place and the next one is skipped.
        int place = 1;
        for (const FormRow& other : rows)
            if (other.atLimit && other.atLimit->e && *other.atLimit->e < *row.atLimit->e)
                ++place;
        row.limitRank = place;
    }
}

}  // namespace

std::vector<PoleForm> ComparedForms(const ModelParameters& model)
{
    // This order becomes the order of the rows, and so the meaning of the indices returned by
    // BestAtLimit and BestRows.
    std::vector<PoleForm> forms{PoleForm::Binomial, PoleForm::Butterworth, PoleForm::Itae, PoleForm::Bessel};
    if (model.form == PoleForm::Custom)
        forms.push_back(PoleForm::Custom);
    return forms;
}

std::vector<FormRow> CompareForms(const std::filesystem::path& parameterFile,
                                  const std::shared_ptr<const ParameterSnapshot>& text, ModelParameters& model,
                                  bool withLimitResponses, unsigned workers, std::stop_token cancel)
{
    NullLog log;
    SynthesisEngine reader(parameterFile, log);
    reader.givenText = text;
    // Reading first, with no form override, gives the caller the file's own form, and lets a
    // reading error escape before any worker starts.
    reader.LoadParameters();
    model = reader.Parameters();
    const std::vector<PoleForm> forms = ComparedForms(model);
    // Sized beforehand so that each worker writes only its own element. No lock is needed, and the
    // order does not depend on which pattern finishes first.
    std::vector<FormRow> rows(forms.size());
    ParallelFor(forms.size(), workers, [&](std::size_t i, unsigned) {
        rows[i] = CompareForm(parameterFile, text, forms[i], withLimitResponses, cancel);
    });
    // A place depends on every other row, so ranking has to wait until ParallelFor has returned.
    RankAtLimit(rows);
    return rows;
}

// The initialisers follow the field order of FormColumn. The array size must match the entries: a
// size too large would leave trailing columns with a null value function.
const std::array<FormColumn, 9> kFormColumns = {{
    {"optimum_alfa", "alfa опт", " alfaопт=", 3, "",
     [](const FormRow& r) { return r.optimumAlfa ? std::optional<double>(*r.optimumAlfa) : std::nullopt; },
     FormColumn::Best::None, true},
    {"u0_limit_alfa", "alfa (umax = u0)", " alfa(u0)=", 4, "", [](const FormRow& r) { return r.u0LimitAlfa; },
     FormColumn::Best::None, true},
    {"e", "e", " e=", 5, "", [](const FormRow& r) { return r.e; }, FormColumn::Best::Smaller, true},
    {"umax", "umax", " umax=", 3, "", [](const FormRow& r) { return r.umax; }, FormColumn::Best::Smaller, true},
    {"overshoot_percent", "Перерегулирование, %", " перерегулирование=", 2, " %",
     [](const FormRow& r) { return r.overshootPercent; }, FormColumn::Best::Smaller, true},
    {"settling_time_5", "Время установления 5 %, с", " t(5 %)=", 4, " с",
     [](const FormRow& r) { return r.settlingTime5; }, FormColumn::Best::Smaller, true},
    {"true_degree_of_stability", "Истинная степень устойчивости", " истинная степень устойчивости=", 3, "",
     [](const FormRow& r) { return r.trueDegreeOfStability; }, FormColumn::Best::Larger, true},
    {"gain_margin_db", "Запас по усилению, дБ", " ЗУ=", 2, " дБ", [](const FormRow& r) { return r.gainMarginDb; },
     FormColumn::Best::Larger, false},
    {"phase_margin_deg", "Запас по фазе, °", " ЗФ=", 2, "°", [](const FormRow& r) { return r.phaseMarginDeg; },
     FormColumn::Best::Larger, false},
}};

// A figure at the u0 limit, where the row has one.
template <std::optional<double> DesignFigures::*figure>
std::optional<double> AtLimit(const FormRow& row)
{
    // The member is a template argument because FormColumn::value is a plain function pointer and
    // cannot carry a captured choice. Each instantiation is a separate function with the required
    // signature.
    return row.atLimit ? (*row.atLimit).*figure : std::nullopt;
}

// umax marks no best row here, because at this alfa it is u0 for every pattern up to rounding.
const std::array<FormColumn, 7> kLimitColumns = {{
    {"u0_limit_e", "e при umax = u0", " e=", 5, "", AtLimit<&DesignFigures::e>, FormColumn::Best::Smaller, true},
    {"u0_limit_overshoot_percent", "Перерегулирование при umax = u0, %", " перерегулирование=", 2, " %",
     AtLimit<&DesignFigures::overshootPercent>, FormColumn::Best::Smaller, true},
    {"u0_limit_settling_time_5", "Время установления 5 % при umax = u0, с", " t(5 %)=", 4, " с",
     AtLimit<&DesignFigures::settlingTime5>, FormColumn::Best::Smaller, true},
    {"u0_limit_gain_margin_db", "Запас по усилению при umax = u0, дБ", " ЗУ=", 2, " дБ",
     AtLimit<&DesignFigures::gainMarginDb>, FormColumn::Best::Larger, true},
    {"u0_limit_phase_margin_deg", "Запас по фазе при umax = u0, °", " ЗФ=", 2, "°",
     AtLimit<&DesignFigures::phaseMarginDeg>, FormColumn::Best::Larger, true},
    {"u0_limit_true_degree_of_stability", "Истинная степень устойчивости при umax = u0", " истинная степень устойчивости=",
     3, "", AtLimit<&DesignFigures::trueDegreeOfStability>, FormColumn::Best::Larger, true},
    {"u0_limit_umax", "umax при umax = u0", " umax=", 3, "", AtLimit<&DesignFigures::umax>, FormColumn::Best::None,
     true},
}};

std::vector<std::size_t> BestAtLimit(const std::vector<FormRow>& rows)
{
    // An empty limitRank does not compare equal to 1, so rows without a place are left out with no
    // separate test.
    std::vector<std::size_t> best;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].limitRank == 1)
            best.push_back(i);
    return best;
}

std::vector<std::size_t> BestRows(const std::vector<FormRow>& rows, const FormColumn& column)
{
    std::vector<std::size_t> found;
    if (column.best == FormColumn::Best::None)
        return found;
    const bool largerIsBetter = column.best == FormColumn::Best::Larger;
    // The first pass finds the best value, the second collects every row that has it. For a column
    // where smaller is better, 0.12, 0.10, 0.10 gives best 0.10 and the indices 1 and 2.
    std::optional<double> best;
    for (const FormRow& row : rows)
        if (const std::optional<double> value = column.value(row))
            if (!best || (largerIsBetter ? *value > *best : *value < *best))
                best = value;
    // The test of best is essential: two empty optionals compare equal, so without it a column
    // with no values would mark every row. Exact equality is enough, since best is a copy of one
    // of these values.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (best && column.value(rows[i]) == best)
            found.push_back(i);
    return found;
}

}  // namespace modalsynth::analysis
