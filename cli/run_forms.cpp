// SPDX-License-Identifier: GPL-3.0-or-later
// forms: the pole patterns side by side on the parameter file, each swept by
// the sweep's own rule, with its exact u0 limit, its design at the optimum
// and at the u0 limit (ranked by e there); the table as text, CSV and JSON.
#include "cli/command.h"

#include "cli/csv_number.h"
#include "analysis/forms_comparison.h"
#include "params/log_format.h"
#include "formats/optional_json.h"
#include "formats/parameters_json.h"
#include "analysis/parallel_for.h"
#include "output/standard_streams.h"
#include "cli/command_checks.h"
#include "output/progress_line.h"
#include "analysis/swept_alfas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace modalsynth::cli {
namespace {

using analysis::FormColumn;
using analysis::FormRow;
using analysis::kFormColumns;
using analysis::kLimitColumns;

// Both lookups index by the enum's numeric value, so the key and name arrays must keep the order
// of PoleForm.
std::string_view FormKey(PoleForm form) { return kPoleFormKeys[static_cast<std::size_t>(form)]; }
std::string FormName(PoleForm form) { return std::string(kPoleFormNames[static_cast<std::size_t>(form)]); }

// BestRows gives a list, so several rows can carry the mark in one column.
bool IsBest(const std::vector<FormRow>& rows, std::size_t row, const FormColumn& column)
{
    const std::vector<std::size_t> best = analysis::BestRows(rows, column);
    return std::find(best.begin(), best.end(), row) != best.end();
}

// The row's values of the columns: appended to its text line, CSV line and
// JSON object.
template <std::size_t N>
void AddColumns(const std::vector<FormRow>& rows, std::size_t i, const std::array<FormColumn, N>& columns,
                std::string& line, std::string& csv, nlohmann::json& object)
{
    // Must walk the same column arrays as the CSV header in RunForms, in the same order. Each
    // field starts with its own comma, so the caller has to have begun the CSV row already.
    for (const FormColumn& column : columns) {
        const std::optional<double> value = column.value(rows[i]);
        // The column sets its own precision for the text: 3 decimals make "%.3f". The CSV takes
        // the value through CsvNumber instead.
        const std::string format = "%." + std::to_string(column.decimals) + "f";
        line += column.label + (value ? FormatLine(format, {*value}) + column.unit : std::string("нет")) +
                (IsBest(rows, i, column) ? "*" : "");
        // A missing value still adds its comma, leaving an empty field so that later columns stay
        // under their headings.
        csv += ',' + (value ? CsvNumber(*value) : std::string());
        if (column.inJson)
            object[column.key] = formats::OptionalJson(value);
    }
}

// The rows with a u0 limit by their place there, then the others.
std::vector<std::size_t> LimitOrder(const std::vector<FormRow>& rows)
{
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A missing rank counts as INT_MAX and sorts last, and the stable sort keeps such rows in
    // their original order. Ranks none, 2, 1 give the order 2, 1, 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rows[a].limitRank.value_or(INT_MAX) < rows[b].limitRank.value_or(INT_MAX);
    });
    return order;
}

}  // namespace

// Runs the comparison once, then builds the text, CSV and JSON of each row in a single pass so
// that all three show the same values. The output files are committed only at the end.
int RunForms(CommandContext& context)
{
    SynthesisEngine& engine = context.engine;
    StdoutLog log;
    // One read of the file for the echo, the warnings and every pattern.
    engine.givenText = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(engine.ParameterFile()));
    engine.LoadParameters();
    ModelParameters model = engine.Parameters();
    // The expected total is the number of patterns times the number of alfas: 5 patterns over 100
    // alfas would be 500 runs. Held in an optional so that it can be ended before the table is
    // printed.
    std::optional<ProgressLine> progress(std::in_place,
                                         analysis::ComparedForms(model).size() * analysis::SweptAlfas(model).size(),
                                         PassesPerRun(model.tfinite, model.dt));
    const std::vector<FormRow> rows =
        analysis::CompareForms(engine.ParameterFile(), engine.givenText, model, false, AvailableCores());
    progress.reset();
    WarnAboutRunLength(model);
    // One pattern with an optimum is enough to go on; the parameters are checked for a fault only
    // when none has one.
    if (std::none_of(rows.begin(), rows.end(), [](const FormRow& row) { return row.optimumAlfa.has_value(); }))
        StopOnParameterFault(model, model.alfa1, context.parameterFile);

    log.AppendLine("Сравнение распределений полюсов (значения при alfaопт; * — лучшее в столбце):");
    // The header is put together in the order the loop below fills each row: shape, optimum
    // columns, rank, limit columns, the two sweep cut fields, reason. A column added to one has to
    // be added to the other at the same place.
    std::string csv = "form,c2,c1,sigma";
    for (const FormColumn& column : kFormColumns)
        csv += std::string(",") + column.key;
    csv += ",u0_limit_rank";
    for (const FormColumn& column : kLimitColumns)
        csv += std::string(",") + column.key;
    csv += ",sweep_cut_alfa,sweep_cut_by,u0_limit_reason\n";
    const std::vector<std::size_t> best = analysis::BestAtLimit(rows);
    // Built once, as the parameters are the same for all rows, and merged into each row's object
    // below.
    const nlohmann::json parameters = formats::ParametersJson(model, context.parameterFileRead);
    nlohmann::json json = nlohmann::json::array();
    // Kept by row index and printed after the loop, because the text lists them by rank while CSV
    // and JSON keep the order of the rows.
    std::vector<std::string> limitLines(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FormRow& row = rows[i];
        std::string line = FormName(row.form) + FormatLine(" (c2=%.4f c1=%.4f σ=%.4f):", {row.shape.c2, row.shape.c1, row.sigma});
        csv += std::string(FormKey(row.form)) + ',' + CsvNumber(row.shape.c2) + ',' + CsvNumber(row.shape.c1) + ',' +
               CsvNumber(row.sigma);
        nlohmann::json object = {{"form", FormKey(row.form)}};
        AddColumns(rows, i, kFormColumns, line, csv, object);
        log.AppendLine(line);

        csv += ',' + (row.limitRank ? std::to_string(*row.limitRank) : std::string());
        object["u0_limit_rank"] = formats::OptionalJson(row.limitRank);
        // The text of the limit columns is collected apart from `line`, which has already been
        // printed. It is left out for a row with no limit, but the call still adds that row's CSV
        // fields and JSON keys.
        std::string figures;
        AddColumns(rows, i, kLimitColumns, figures, csv, object);
        // Three cases: no limit gives the reason, a limit with a rank gets the rank as its number,
        // and a limit without a rank is shown unnumbered.
        limitLines[i] = !row.u0LimitAlfa
                            ? FormName(row.form) + ": нет (" + row.noLimitReason.value_or("") + ")"
                            : (row.limitRank ? std::to_string(*row.limitRank) + ". " : std::string()) +
                                  FormName(row.form) + ":" + FormatLine(" alfa(u0)=%.4f", {*row.u0LimitAlfa}) + figures;
        // A sweep cut short, then the reason for no u0 limit, last as it is quoted text.
        csv += ',' + (row.sweepCut ? CsvNumber(row.sweepCut->alfa) + ',' + analysis::FailureCauseKey(*row.sweepCut)
                                   : std::string(","));
        // Quoted so that a comma in the reason does not split the field; with no reason the field
        // is empty.
        csv += ',' + (row.noLimitReason ? '"' + *row.noLimitReason + '"' : std::string()) + '\n';
        object["u0_limit_reason"] = formats::OptionalJson(row.noLimitReason);
        // The shape, the margins at the optimum, a sweep cut short, the best
        // mark and the parameters read, beside the keys above.
        object["c2"] = row.shape.c2;
        object["c1"] = row.shape.c1;
        object["sigma"] = row.sigma;
        object["gain_margin_db"] = formats::OptionalJson(row.gainMarginDb);
        object["phase_margin_deg"] = formats::OptionalJson(row.phaseMarginDeg);
        // A default json is null, so the key is present in each object whether or not the sweep
        // was cut. Both branches are wrapped to give the conditional one type.
        object["sweep_cut_alfa"] = row.sweepCut ? nlohmann::json(row.sweepCut->alfa) : nlohmann::json();
        object["sweep_cut_by"] = row.sweepCut ? nlohmann::json(analysis::FailureCauseKey(*row.sweepCut)) : nlohmann::json();
        object["best_at_u0_limit"] = std::find(best.begin(), best.end(), i) != best.end();
        // update replaces keys that already exist, so a parameter with the same key as a figure
        // above would take its place.
        object.update(parameters);
        json.push_back(object);
    }
    log.AppendLine("При наибольшей alfa из 4 значащих цифр с umax ≤ u0, по возрастанию e (* — лучшее в столбце):");
    for (const std::size_t i : LimitOrder(rows))
        log.AppendLine(limitLines[i]);
    for (const FormRow& row : rows)
        if (row.sweepCut)
            log.AppendLine("Перебор оборван: " + FormName(row.form) + FormatLine(" при alfa=%.3f — ", {row.sweepCut->alfa}) +
                           analysis::CauseText(*row.sweepCut));
    std::string bestNames;
    for (const std::size_t i : best)
        bestNames += (bestNames.empty() ? "" : ", ") + FormName(rows[i].form);
    // The empty case has to be split off first, since best.front() needs an element. The one e
    // shown is taken from the first of the best rows, whose atLimit must be set.
    log.AppendLine(best.empty() ? std::string("Лучшее распределение при umax = u0: нет (ни у одного нет предела u0)")
                                : "Лучшее распределение при umax = u0 (наименьшая e): " + bestNames +
                                      FormatLine(" (e=%.5f)", {*rows[best.front()].atLimit->e}));
    if (context.csv)
        context.csv->Write(csv);
    if (context.json)
        context.json->Write(json.dump(2) + "\n");
    // Comes after both writes, so an exception in either leaves neither file committed by this
    // call.
    CommitAll({Given(context.csv), Given(context.json)});
    return 0;
}

}  // namespace modalsynth::cli
