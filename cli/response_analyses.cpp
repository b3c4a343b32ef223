// SPDX-License-Identifier: GPL-3.0-or-later
#include "response_analyses.h"

#include "clipped_response.h"
#include "csv_number.h"
#include "optional_json.h"
#include "output_file.h"
#include "plant_input_loop.h"
#include "plant_spread.h"
#include "report_text.h"
#include "response_json.h"

namespace modalsynth::cli {

using nlohmann::json;

json MarginsJson(const analysis::LoopMargins& margins)
{
    json phaseCrossovers = json::array(), gainCrossovers = json::array();
    for (const analysis::PhaseCrossover& c : margins.phaseCrossovers)
        phaseCrossovers.push_back({{"frequency", c.frequency}, {"gain_margin", c.gainMargin}});
    for (const analysis::GainCrossover& c : margins.gainCrossovers)
        gainCrossovers.push_back({{"frequency", c.frequency}, {"phase_margin_deg", c.phaseMarginDeg}});
    const auto& gm = margins.gainMargin;
    const auto& pm = margins.phaseMargin;
    return {{"gain_margin", gm ? json(gm->gainMargin) : json(nullptr)},
            {"gain_margin_db", gm ? json(analysis::GainMarginDb(gm->gainMargin)) : json(nullptr)},
            {"phase_crossover_frequency", gm ? json(gm->frequency) : json(nullptr)},
            {"phase_margin_deg", pm ? json(pm->phaseMarginDeg) : json(nullptr)},
            {"gain_crossover_frequency", pm ? json(pm->frequency) : json(nullptr)},
            {"delay_margin", OptionalJson(margins.delayMargin)},
            {"sensitivity_peak", margins.sensitivityPeak},
            {"sensitivity_peak_frequency", margins.sensitivityPeakFrequency},
            {"phase_crossovers", phaseCrossovers},
            {"gain_crossovers", gainCrossovers}};
}

json SaturatedJson(const analysis::ClippedReport& report)
{
    return {{"limit", report.limit},
            {"completed", report.run.completed},
            {"end", report.run.end},
            {"passes", report.run.passes},
            {"metrics", MetricsJson(report.run.metrics)},
            {"first_clip_time", OptionalJson(report.firstClipTime)},
            {"settled", report.settled},
            {"oscillates", report.oscillates}};
}

json SpreadJson(const analysis::SpreadReport& report)
{
    auto worst = [](const analysis::SpreadWorst& w) -> json {
        return {{"value", OptionalJson(w.value)}, {"a2", w.plant.a2}, {"a1", w.plant.a1}, {"Ku", w.plant.Ku},
                {"part", w.plant.part}};
    };
    return {{"percent", report.options.percent},
            {"samples", report.options.samples},
            {"seed", report.options.seed},
            {"stable_share", report.stableShare},
            {"failed_runs",
             {{"total", report.failures.Total()},
              {"euler_diverges", report.failures.eulerDiverges},
              {"bound_passed", report.failures.boundPassed},
              {"fault", report.failures.fault}}},
            {"worst",
             {{"overshoot_percent", worst(report.overshootPercent)},
              {"settling_time_5", worst(report.settlingTime5)},
              {"umax", worst(report.umax)},
              {"e", worst(report.e)},
              {"true_degree_of_stability", worst(report.trueDegreeOfStability)}}}};
}

namespace {

void WriteEnvelopeCsv(OutputFile& file, const std::vector<analysis::EnvelopeRow>& envelope)
{
    std::string text = "t,y_min,y_max,u_min,u_max\n";
    for (const analysis::EnvelopeRow& row : envelope)
        text += CsvNumber(row.t) + ',' + CsvNumber(row.yMin) + ',' + CsvNumber(row.yMax) + ',' + CsvNumber(row.uMin) +
                ',' + CsvNumber(row.uMax) + '\n';
    file.Write(text);
}

void Print(LogSink& log, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        log.AppendLine(line);
}

}  // namespace

json RunResponseAnalyses(const CliOptions& options, const ModelParameters& model, const analysis::DesignReport& report,
                         LogSink& log, analysis::TrajectorySink* clippedRows, OutputFile* envelopeCsv)
{
    const analysis::LoopMargins margins = analysis::DesignMargins(model, report.coefficients);
    Print(log, analysis::MarginLines(margins));
    json keys = {{"margins", MarginsJson(margins)}};
    if (options.saturate) {
        const analysis::ClippedReport clipped = analysis::AnalyseClippedDesign(model, report.alfa, clippedRows);
        Print(log, analysis::ClippedLines(clipped));
        keys["saturated"] = SaturatedJson(clipped);
    }
    if (options.spreadPercent) {
        analysis::SpreadOptions spreadOptions;
        spreadOptions.percent = *options.spreadPercent;
        spreadOptions.samples = options.samples.value_or(analysis::kDefaultSpreadSamples);
        spreadOptions.seed = options.seed.value_or(analysis::kDefaultSpreadSeed);
        const analysis::SpreadReport spread = analysis::AnalyseSpread(model, report.alfa, spreadOptions);
        Print(log, analysis::SpreadLines(spread));
        keys["spread"] = SpreadJson(spread);
        if (envelopeCsv)
            WriteEnvelopeCsv(*envelopeCsv, spread.envelope);
    }
    return keys;
}

}  // namespace modalsynth::cli
