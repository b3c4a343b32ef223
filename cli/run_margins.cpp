// SPDX-License-Identifier: GPL-3.0-or-later
// margins: the margins of the loop broken at the plant input and e of the
// clipped loop along the sweep's alfa values; the table as CSV.
#include "cli/command.h"

#include "analysis/clipped_response.h"
#include "cli/csv_number.h"
#include "params/log_format.h"
#include "analysis/margins_along_alfa.h"
#include "analysis/swept_alfas.h"
#include "output/standard_streams.h"
#include "cli/command_checks.h"
#include "output/progress_line.h"

#include <algorithm>
#include <optional>

namespace modalsynth::cli {
namespace {

// One reported figure: its heading in the CSV, and how it is printed after alfa on the log line.
struct Column {
    const char* csvName;
    const char* label;  // in the printed line, before the value
    int decimals;
    const char* unit;
};

// The order is shared with Values, which fills its slots by position, and the CSV heading is built
// from it too. A new column needs a value at the same index there, or figures land under the wrong
// name.
const Column kColumns[] = {{"gain_margin_db", " ЗУ=", 2, " дБ"},
                           {"phase_margin_deg", " ЗФ=", 2, "°"},
                           {"delay_margin", " ЗЗ=", 5, " с"},
                           {"sensitivity_peak", " Ms=", 4, ""},
                           {"e_saturated", " e(огр.)=", 5, ""}};

// The values of one alfa, in the order of kColumns.
std::vector<std::optional<double>> Values(const analysis::AlfaMargins& along, const analysis::ClippedError& clipped)
{
    // Four empty slots for the margins; the clipped error is appended as the fifth. An alfa
    // without margins thus still yields five values and keeps its e, as the two computations
    // succeed or fail separately.
    std::vector<std::optional<double>> values(4);
    if (const auto& m = along.margins) {
        if (m->gainMargin)
            values[0] = analysis::GainMarginDb(m->gainMargin->gainMargin);
        if (m->phaseMargin)
            values[1] = m->phaseMargin->phaseMarginDeg;
        values[2] = m->delayMargin;
        values[3] = m->sensitivityPeak;
    }
    values.push_back(clipped.e ? std::optional<double>(*clipped.e) : std::nullopt);
    return values;
}

}  // namespace

int RunMargins(CommandContext& context)
{
    SynthesisEngine& engine = context.engine;
    StdoutLog log;
    engine.LoadParameters();
    const ModelParameters& model = engine.Parameters();
    const std::vector<float> alfas = analysis::SweptAlfas(model);
    std::optional<ProgressLine> progress(std::in_place, alfas.size(), PassesPerRun(model.tfinite, model.dt));
    const std::vector<analysis::AlfaMargins> margins = analysis::MarginsAlongAlfa(model, alfas);
    const std::vector<analysis::ClippedError> clipped = analysis::ClippedErrorAlongAlfa(model, alfas);
    // Ends the progress line before the warnings and the table are written.
    progress.reset();
    WarnAboutRunLength(model);
    // True only if no alfa gave either margins or a clipped e. It is also true for an empty sweep,
    // so the emptiness test below must stay ahead of alfas.front().
    const bool noneComputed = std::none_of(margins.begin(), margins.end(), [](const auto& m) { return m.margins.has_value(); }) &&
                              std::none_of(clipped.begin(), clipped.end(), [](const auto& c) { return c.e.has_value(); });
    if (!alfas.empty() && noneComputed)
        StopOnParameterFault(model, alfas.front(), context.parameterFile);

    log.AppendLine("Запасы устойчивости по alfa (контур разомкнут на входе объекта) и e при ограничении |u| ≤ u0:");
    std::string csv = "alfa";
    for (const Column& column : kColumns)
        csv += std::string(",") + column.csvName;
    csv += '\n';
    // One index walks three lists, so margins and clipped must each hold an entry per alfa, in the
    // order of alfas.
    for (std::size_t i = 0; i < alfas.size(); ++i) {
        std::string line = FormatLine("alfa=%.3f", {alfas[i]});
        csv += CsvNumber(alfas[i]);
        const std::vector<std::optional<double>> values = Values(margins[i], clipped[i]);
        for (std::size_t k = 0; k < values.size(); ++k) {
            const Column& column = kColumns[k];
            // Two decimals, for example, give "%.2f".
            const std::string format = "%." + std::to_string(column.decimals) + "f";
            // A missing value prints as "нет" without its unit; in the CSV it leaves an empty
            // field, so later columns stay in place.
            line += column.label + (values[k] ? FormatLine(format, {*values[k]}) + column.unit : std::string("нет"));
            csv += ',' + (values[k] ? CsvNumber(*values[k]) : std::string());
        }
        log.AppendLine(line);
        csv += '\n';
    }
    // A missing e ranks after every computed one, and ties keep the earlier alfa: for none, 0.5,
    // 0.2, 0.2 the third entry wins. If all are missing the first entry comes back, hence the test
    // of best->e as well as of end().
    const auto best = std::min_element(clipped.begin(), clipped.end(), [](const auto& a, const auto& b) {
        return a.e && (!b.e || *a.e < *b.e);
    });
    log.AppendLine(best != clipped.end() && best->e
                       ? FormatLine("Минимум e при ограничении u: e=%.5f при alfa=%.3f", {*best->e, best->alfa})
                       : std::string("Минимум e при ограничении u: нет ни одного успешного расчета"));
    if (context.csv) {
        context.csv->Write(csv);
        CommitAll({Given(context.csv)});
    }
    return 0;
}

}  // namespace modalsynth::cli
