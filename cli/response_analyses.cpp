// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/response_analyses.h"

#include "analysis/clipped_response.h"
#include "cli/csv_number.h"
#include "formats/analyses_json.h"
#include "output/output_file.h"
#include "analysis/plant_input_loop.h"
#include "analysis/plant_spread.h"
#include "report/report_text.h"

namespace modalsynth::cli {

using nlohmann::json;

namespace {

// Builds the whole table in memory and hands it over in one Write. The order of the fields in each
// row has to follow the header text, as nothing else ties the two together. An empty envelope
// still writes the header.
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

// Each analysis takes the same steps: compute, print its lines, store its JSON under its own key.
// A key whose option is off is absent, not null.
json RunResponseAnalyses(const CliOptions& options, const ModelParameters& model, const analysis::DesignReport& report,
                         LogSink& log, analysis::TrajectorySink* clippedRows, OutputFile* envelopeCsv)
{
    const analysis::LoopMargins margins = analysis::DesignMargins(model, report.coefficients);
    Print(log, analysis::MarginLines(margins));
    json keys = {{"margins", formats::MarginsJson(margins)}};
    if (options.saturate) {
        // The row sink is passed on only here, so without this option it receives nothing from
        // this function.
        const analysis::ClippedReport clipped = analysis::AnalyseClippedDesign(model, report.alfa, clippedRows);
        Print(log, analysis::ClippedLines(clipped));
        keys["saturated"] = formats::SaturatedJson(clipped);
    }
    if (options.spreadPercent) {
        analysis::SpreadOptions spreadOptions;
        spreadOptions.percent = *options.spreadPercent;
        // Samples and seed fall back to defaults; the percentage needs none, since its presence is
        // what selects this block.
        spreadOptions.samples = options.samples.value_or(analysis::kDefaultSpreadSamples);
        spreadOptions.seed = options.seed.value_or(analysis::kDefaultSpreadSeed);
        const analysis::SpreadReport spread = analysis::AnalyseSpread(model, report.alfa, spreadOptions);
        Print(log, analysis::SpreadLines(spread));
        keys["spread"] = formats::SpreadJson(spread);
        // The envelope comes from the spread, so without that option the file gets not even a
        // header.
        if (envelopeCsv)
            WriteEnvelopeCsv(*envelopeCsv, spread.envelope);
    }
    return keys;
}

}  // namespace modalsynth::cli
