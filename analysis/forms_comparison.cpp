#include "forms_comparison.h"

#include "chart_recorder.h"
#include "design_analysis.h"
#include "exceptions.h"
#include "loop_margins.h"
#include "null_sinks.h"
#include "parallel_for.h"
#include "plant_input_loop.h"
#include "step_response.h"
#include "swept_alfas.h"
#include "synthesis_engine.h"
#include "u0_limit.h"

#include <cmath>

namespace modalsynth::analysis {
namespace {

// Stops the sweep between two alfa values when the comparison is cancelled.
class CancelEvents : public EventPump {
public:
    explicit CancelEvents(std::stop_token cancel) : cancel_(std::move(cancel)) {}
    void Checkpoint() override {}
    bool StopRequested() const override { return cancel_.stop_requested(); }

private:
    std::stop_token cancel_;
};

// Keeps every row of a run.
class KeptRows : public TrajectorySink {
public:
    void Row(const TrajectoryRow& row) override { rows.push_back(row); }
    std::vector<TrajectoryRow> rows;
};

FormRow CompareForm(const std::filesystem::path& file, const std::shared_ptr<const ParameterSnapshot>& text,
                    PoleForm form, bool withLimitResponse, std::stop_token cancel)
{
    NullLog log;
    SynthesisEngine engine(file, log);
    engine.givenText = text;
    engine.sweepWorkers = 0;  // the patterns run side by side instead
    engine.formOverride = form;
    NullChart chart;
    CancelEvents events(cancel);
    try {
        engine.SweepCommand(chart, events);
    } catch (const Exception&) {
        // A sweep that faults chooses no optimum; the row says so with nulls.
    }
    if (cancel.stop_requested())
        throw RunCancelled();
    const ModelParameters& model = engine.Parameters();

    FormRow row;
    row.form = form;
    row.shape = ShapeOf(form, model.c2, model.c1);
    row.sigma = SlowestDecay(row.shape);
    if (const std::optional<U0Crossing> crossing = FindU0Crossing(model, SweptAlfas(model), cancel))
        row.u0LimitAlfa = U0LimitAlfa(model, *crossing, cancel);
    if (engine.sweepOptimum) {
        row.optimumAlfa = engine.sweepOptimum->alfa;
        row.e = engine.sweepOptimum->e;
        const DesignReport report = AnalyseDesign(model, *row.optimumAlfa, nullptr, cancel);
        row.umax = report.metrics.umax;
        row.overshootPercent = report.metrics.overshootPercent;
        row.settlingTime5 = report.metrics.settlingTime5;
        row.trueDegreeOfStability = report.trueDegreeOfStability;
        const LoopMargins margins = DesignMargins(model, report.coefficients);
        if (margins.gainMargin)
            row.gainMarginDb = GainMarginDb(margins.gainMargin->gainMargin);
        if (margins.phaseMargin)
            row.phaseMarginDeg = margins.phaseMargin->phaseMarginDeg;
    }
    if (withLimitResponse && row.u0LimitAlfa) {
        KeptRows kept;
        AnalyseDesign(model, static_cast<float>(*row.u0LimitAlfa), &kept, cancel);
        row.limitResponse = std::move(kept.rows);
    }
    return row;
}

}  // namespace

std::vector<PoleForm> ComparedForms(const ModelParameters& model)
{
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
    reader.LoadParameters();
    model = reader.Parameters();
    const std::vector<PoleForm> forms = ComparedForms(model);
    std::vector<FormRow> rows(forms.size());
    ParallelFor(forms.size(), workers, [&](std::size_t i, unsigned) {
        rows[i] = CompareForm(parameterFile, text, forms[i], withLimitResponses, cancel);
    });
    return rows;
}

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

std::vector<std::size_t> BestRows(const std::vector<FormRow>& rows, const FormColumn& column)
{
    std::vector<std::size_t> found;
    if (column.best == FormColumn::Best::None)
        return found;
    const bool largerIsBetter = column.best == FormColumn::Best::Larger;
    std::optional<double> best;
    for (const FormRow& row : rows)
        if (const std::optional<double> value = column.value(row))
            if (!best || (largerIsBetter ? *value > *best : *value < *best))
                best = value;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (best && column.value(rows[i]) == best)
            found.push_back(i);
    return found;
}

}  // namespace modalsynth::analysis
