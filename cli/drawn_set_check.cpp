// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/drawn_set_check.h"

#include "analysis/answer_row.h"
#include "analysis/euler_check.h"
#include "analysis/sweep_summary.h"
#include "analysis/swept_alfas.h"
#include "analysis/u0_limit.h"
#include "cli/answers_table.h"
#include "engine/chart_recorder.h"
#include "engine/error_text.h"
#include "engine/null_sinks.h"
#include "engine/synthesis_engine.h"
#include "model/exceptions.h"
#include "output/exit_error.h"
#include "params/log_format.h"
#include "params/number_text.h"
#include "params/parameter_warnings.h"

#include <algorithm>
#include <iterator>

namespace modalsynth::cli {
namespace {

// The answer table's columns of the figures a student reports.
constexpr std::string_view kReportedColumns[] = {"optimum_alfa", "Ke", "b2", "b1", "e", "umax", "admissible_alfa"};

// What the template does not allow in the sweep: a run that ended it early,
// the Euler simulation diverging at any swept alfa (a run may still complete
// where it diverges slowly), umax never crossing u0.
std::optional<Refusal> SweepRefusal(const VariantTemplate& from, const ModelParameters& model,
                                    const analysis::SweepSummary& summary, const ChartRecorder& chart)
{
    if (!from.allowDivergence) {
        if (const std::optional<analysis::FailedRun> failed = analysis::RunThatEndedSweep(model, summary))
            return Refusal{
                FormatLine("перебор оборван при alfa=%.3f — ", {failed->alfa}) + analysis::CauseText(*failed),
                kAllowDivergenceKey};
        const std::vector<float> swept = analysis::SweptAlfas(model);
        if (const std::optional<float> diverging = analysis::CheckEulerAlongSweep(model, swept).divergenceAlfa)
            return Refusal{FormatLine("моделирование расходится с alfa=%.3f: спектральный радиус "
                                      "шага Эйлера больше 1",
                                      {*diverging}),
                           kAllowDivergenceKey};
    }
    if (!from.allowNoU0Crossing && !analysis::U0CrossingOfPoints(chart.Series(kSweepControlSeries), model.u0))
        return Refusal{"umax перебора не пересекает u0", kAllowNoU0CrossingKey};
    return std::nullopt;
}

// The figures a student reports, as the answer table prints them: its row
// holds only the sweep's optimum and admissible point here (their margins,
// which a student does not report, would cost more runs).
std::vector<std::string> ReportedFigures(const SynthesisEngine& engine, const analysis::SweepSummary& summary)
{
    analysis::AnswerRow row;
    if (engine.sweepOptimum && summary.optimum) {
        row.optimum = analysis::AnswerAt(*summary.optimum, std::nullopt);
        row.optimum->e = engine.sweepOptimum->e;
        row.Ke = engine.Controller().Ke;
        row.b2 = engine.Controller().b2;
        row.b1 = engine.Controller().b1;
    }
    if (summary.admissible)
        row.admissible = analysis::AnswerAt(*summary.admissible, std::nullopt);
    std::vector<std::string> figures;
    for (const auto& [key, text] : AnswerFields(row))
        if (std::find(std::begin(kReportedColumns), std::end(kReportedColumns), key) != std::end(kReportedColumns))
            figures.push_back(text);
    return figures;
}

}  // namespace

DrawnSetCheck CheckDrawnSet(const VariantTemplate& from, const std::shared_ptr<const ParameterSnapshot>& drawn)
{
    const std::vector<UnreadValue> unread = FindUnreadValues(*drawn, DecimalSeparator());
    if (!unread.empty())
        throw ExitError(kExitError, "Вариант не читается: " + WarningLine(unread.front(), DecimalSeparator()));
    NullLog log;
    SynthesisEngine engine(drawn->file, log);
    engine.givenText = drawn;
    engine.sweepWorkers = 0;
    ChartRecorder chart;
    analysis::SummarisingChart summarising(chart);
    NullEvents events;
    try {
        engine.SweepCommand(summarising, events);
    } catch (const Exception& fault) {
        return {Refusal{"сбой перебора: " + ErrorBoxText(fault.what()), {}}, {}};
    }
    const ModelParameters& model = engine.Parameters();
    const analysis::SweepSummary summary =
        summarising.Summary(engine.sweepOptimum ? std::optional(engine.sweepOptimum->alfa) : std::nullopt);
    if (std::optional<Refusal> refusal = SweepRefusal(from, model, summary, chart))
        return {std::move(refusal), {}};
    return {std::nullopt, ReportedFigures(engine, summary)};
}

}  // namespace modalsynth::cli
