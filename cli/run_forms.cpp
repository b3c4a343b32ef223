// forms: the pole patterns side by side on the parameter file, each swept by
// the sweep's own rule, with its exact u0 limit and its design at the
// optimum; the table as text, CSV and JSON.
#include "command.h"

#include "csv_number.h"
#include "forms_comparison.h"
#include "log_format.h"
#include "optional_json.h"
#include "parallel_for.h"
#include "standard_streams.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace modalsynth::cli {
namespace {

using analysis::FormColumn;
using analysis::FormRow;
using analysis::kFormColumns;

std::string_view FormKey(PoleForm form) { return kPoleFormKeys[static_cast<std::size_t>(form)]; }
std::string FormName(PoleForm form) { return std::string(kPoleFormNames[static_cast<std::size_t>(form)]); }

bool IsBest(const std::vector<FormRow>& rows, std::size_t row, const FormColumn& column)
{
    const std::vector<std::size_t> best = analysis::BestRows(rows, column);
    return std::find(best.begin(), best.end(), row) != best.end();
}

}  // namespace

int RunForms(CommandContext& context)
{
    SynthesisEngine& engine = context.engine;
    StdoutLog log;
    // One read of the file for the echo, the warnings and every pattern.
    engine.givenText = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(engine.ParameterFile()));
    engine.LoadParameters();
    ModelParameters model;
    const std::vector<FormRow> rows = analysis::CompareForms(engine.ParameterFile(), engine.givenText, model, false,
                                                             analysis::AvailableCores());

    log.AppendLine("Сравнение распределений полюсов (значения при alfaопт; * — лучшее в столбце):");
    std::string csv = "form,c2,c1,sigma";
    for (const FormColumn& column : kFormColumns)
        csv += std::string(",") + column.key;
    csv += '\n';
    nlohmann::json json = nlohmann::json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FormRow& row = rows[i];
        std::string line = FormName(row.form) + FormatLine(" (c2=%.4f c1=%.4f σ=%.4f):", {row.shape.c2, row.shape.c1, row.sigma});
        csv += std::string(FormKey(row.form)) + ',' + CsvNumber(row.shape.c2) + ',' + CsvNumber(row.shape.c1) + ',' +
               CsvNumber(row.sigma);
        nlohmann::json object = {{"form", FormKey(row.form)}};
        for (const FormColumn& column : kFormColumns) {
            const std::optional<double> value = column.value(row);
            const std::string format = "%." + std::to_string(column.decimals) + "f";
            line += column.label + (value ? FormatLine(format, {*value}) + column.unit : std::string("нет")) +
                    (IsBest(rows, i, column) ? "*" : "");
            csv += ',' + (value ? CsvNumber(*value) : std::string());
            if (column.inJson)
                object[column.key] = OptionalJson(value);
        }
        log.AppendLine(line);
        csv += '\n';
        json.push_back(object);
    }
    if (context.csv)
        context.csv->Write(csv);
    if (context.json)
        context.json->Write(json.dump(2) + "\n");
    CommitAll({Given(context.csv), Given(context.json)});
    return 0;
}

}  // namespace modalsynth::cli
