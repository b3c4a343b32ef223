// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/answers_table.h"

#include "cli/csv_number.h"
#include "cli/csv_text.h"
#include "params/escaped_text.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

namespace modalsynth::cli {
namespace {

using analysis::AlfaAnswer;
using analysis::AnswerRow;
using Value = std::variant<std::string, std::optional<double>>;

// An empty value stays empty instead of turning into 0, so the writers below can still tell a
// missing figure from a zero.
template <typename T>
std::optional<double> Widened(const std::optional<T>& value)
{
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

// A figure of the optimum's or the admissible point's answer.
template <std::optional<AlfaAnswer> AnswerRow::*point>
struct At {
    // A row without this point gives an empty number, which the CSV shows as an empty cell and the
    // JSON as null.
    static Value Alfa(const AnswerRow& row)
    {
        return (row.*point) ? std::optional<double>((row.*point)->alfa) : std::nullopt;
    }
    // Either the whole point or just this figure of it can be missing; both come out as the same
    // empty number. With the member as a template argument, each instance is a plain function that
    // fits Column::value.
    template <std::optional<double> AlfaAnswer::*figure>
    static Value Figure(const AnswerRow& row)
    {
        return (row.*point) ? (*(row.*point)).*figure : std::nullopt;
    }
};
using Optimum = At<&AnswerRow::optimum>;
using Admissible = At<&AnswerRow::admissible>;

// A plain function pointer is enough because the lambdas in kColumns capture nothing. They spell
// out Value as their return type, since one returning std::string would not convert to this
// pointer.
struct Column {
    const char* key;
    Value (*value)(const AnswerRow&);
};

// The one list behind AnswerFields, AnswersCsv and AnswersJson: an entry added here appears in all
// three, and the order is that of the CSV's columns. The keys are also looked up by name when a
// table is read back and checked against a report, so renaming one means changing
// answer_table_check.cpp too, and tables already written would keep the old key.
const Column kColumns[] = {
    {"file", [](const AnswerRow& r) -> Value { return EscapedText(r.file.string()); }},
    {"sha256", [](const AnswerRow& r) -> Value { return r.sha256; }},
    {"values_sha256", [](const AnswerRow& r) -> Value { return r.valuesSha256; }},
    {"variant", [](const AnswerRow& r) -> Value { return r.variant; }},
    {"optimum_alfa", Optimum::Alfa},
    {"Ke", [](const AnswerRow& r) -> Value { return r.Ke; }},
    {"b2", [](const AnswerRow& r) -> Value { return r.b2; }},
    {"b1", [](const AnswerRow& r) -> Value { return r.b1; }},
    {"e", Optimum::Figure<&AlfaAnswer::e>},
    {"umax", Optimum::Figure<&AlfaAnswer::umax>},
    {"admissible_alfa", Admissible::Alfa},
    {"admissible_e", Admissible::Figure<&AlfaAnswer::e>},
    {"admissible_umax", Admissible::Figure<&AlfaAnswer::umax>},
    {"admissible_Ke", [](const AnswerRow& r) -> Value { return r.admissibleKe; }},
    {"admissible_b2", [](const AnswerRow& r) -> Value { return r.admissibleB2; }},
    {"admissible_b1", [](const AnswerRow& r) -> Value { return r.admissibleB1; }},
    {"u0_limit_alfa", [](const AnswerRow& r) -> Value { return r.u0LimitAlfa; }},
    {"euler_divergence_alfa", [](const AnswerRow& r) -> Value { return Widened(r.eulerDivergenceAlfa); }},
    {"stability_boundary_alfa", [](const AnswerRow& r) -> Value { return r.stabilityBoundary; }},
    {"gain_margin_db", Optimum::Figure<&AlfaAnswer::gainMarginDb>},
    {"phase_margin_deg", Optimum::Figure<&AlfaAnswer::phaseMarginDeg>},
    {"delay_margin", Optimum::Figure<&AlfaAnswer::delayMargin>},
    {"sensitivity_peak", Optimum::Figure<&AlfaAnswer::sensitivityPeak>},
    {"admissible_gain_margin_db", Admissible::Figure<&AlfaAnswer::gainMarginDb>},
    {"admissible_phase_margin_deg", Admissible::Figure<&AlfaAnswer::phaseMarginDeg>},
    {"admissible_delay_margin", Admissible::Figure<&AlfaAnswer::delayMargin>},
    {"admissible_sensitivity_peak", Admissible::Figure<&AlfaAnswer::sensitivityPeak>},
    {"best_form",
     [](const AnswerRow& r) -> Value {
         // The enum's value is the index, so kPoleFormKeys must keep the enum's order. Having no
         // best form is an empty text rather than an empty number, so the JSON has "" here and not
         // null.
         return r.bestForm ? std::string(kPoleFormKeys[static_cast<std::size_t>(*r.bestForm)]) : std::string();
     }},
    {"best_form_e", [](const AnswerRow& r) -> Value { return r.bestFormE; }},
};

}  // namespace

// Gives every column, in table order, with empty text for a missing number. Texts are left as they
// are, without CsvText, while numbers go through CsvNumber just as in the CSV, so a report's
// figures can be compared with those of a table read back.
std::vector<std::pair<std::string, std::string>> AnswerFields(const AnswerRow& row)
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (const Column& column : kColumns) {
        const Value value = column.value(row);
        std::string text;
        if (const auto* given = std::get_if<std::string>(&value))
            text = *given;
        else if (const std::optional<double>& number = std::get<std::optional<double>>(value))
            text = CsvNumber(*number);
        fields.emplace_back(column.key, std::move(text));
    }
    return fields;
}

std::string AnswersCsv(const std::vector<AnswerRow>& rows)
{
    std::string csv;
    // No key is empty, so csv is empty only before the first one. The header is written even when
    // there are no rows.
    for (const Column& column : kColumns)
        csv += (csv.empty() ? "" : ",") + std::string(column.key);
    csv += '\n';
    for (const AnswerRow& row : rows) {
        // The header already fills csv, so the test used above would not find a row's first cell;
        // this variable does.
        const char* separator = "";
        for (const Column& column : kColumns) {
            const Value value = column.value(row);
            // Written before the value whether or not there is one, so a missing number keeps its
            // place, as in "1,,3". ReadAnswerTable rejects a record whose field count differs from
            // the header's.
            csv += separator;
            separator = ",";
            if (const auto* text = std::get_if<std::string>(&value))
                csv += CsvText(*text, ',');
            else if (const std::optional<double>& number = std::get<std::optional<double>>(value))
                csv += CsvNumber(*number);
        }
        csv += '\n';
    }
    return csv;
}

// Numbers go in as doubles, not through CsvNumber, so their digits can differ from the CSV's. A
// missing one is null, which leaves every object with the same keys. nlohmann::json sorts an
// object's keys, so the order of kColumns is not kept here. Without rows the result is an empty
// array.
std::string AnswersJson(const std::vector<AnswerRow>& rows)
{
    nlohmann::json table = nlohmann::json::array();
    for (const AnswerRow& row : rows) {
        nlohmann::json object = nlohmann::json::object();
        for (const Column& column : kColumns) {
            const Value value = column.value(row);
            if (const auto* text = std::get_if<std::string>(&value))
                object[column.key] = *text;
            else if (const std::optional<double>& number = std::get<std::optional<double>>(value))
                object[column.key] = *number;
            else
                object[column.key] = nullptr;
        }
        table.push_back(std::move(object));
    }
    return table.dump(2) + "\n";
}

}  // namespace modalsynth::cli
