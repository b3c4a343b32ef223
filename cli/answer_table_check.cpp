// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/answer_table_check.h"

#include "cli/answers_table.h"
#include "cli/csv_records.h"
#include "cli/csv_text.h"
#include "output/exit_error.h"
#include "output/system_text.h"
#include "params/shortest_text.h"
#include "params/whole_file_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

namespace modalsynth::cli {
namespace {

// The table's columns that no report shows, or that name the file rather than its answers.
// The admissible point's coefficients are compared as the design's when the
// design is at the admissible alfa.
const std::set<std::string> kNotCompared = {"file",      "sha256",        "values_sha256", "variant",
                                            "best_form", "best_form_e",   "admissible_Ke", "admissible_b2",
                                            "admissible_b1"};

// The design's coefficients, and the table's key for each at the admissible alfa.
const std::map<std::string, std::string> kDesignCoefficients = {
    {"Ke", "admissible_Ke"}, {"b2", "admissible_b2"}, {"b1", "admissible_b1"}};

// Which alfa of the table's row the report's design stands at.
enum class DesignAt { Optimum, Admissible, Swept, Other };

// Margins a report shows only for an alfa on its margins chart or its design's.
const std::set<std::string> kShownWhenCharted = {
    "gain_margin_db", "phase_margin_deg", "delay_margin", "sensitivity_peak", "admissible_gain_margin_db",
    "admissible_phase_margin_deg", "admissible_delay_margin", "admissible_sensitivity_peak"};

// Two figures agree to 1e-6 of the larger: the table keeps 9 significant digits of 32-bit values.
constexpr double kRelativeTolerance = 1e-6;

std::optional<double> Number(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool SameFigure(double a, double b)
{
    return std::abs(a - b) <= kRelativeTolerance * std::max(std::abs(a), std::abs(b));
}

// Where the report's figure differs from the table's: the table's column and
// one line each; the design's coefficients against the row's at the alfa the
// design stands at.
std::vector<std::pair<std::string, std::string>> FigureDifferences(const std::map<std::string, std::string>& tableRow,
                                           const analysis::AnswerRow& shown, DesignAt at)
{
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [shownKey, reportText] : AnswerFields(shown)) {
        const auto coefficient = kDesignCoefficients.find(shownKey);
        if (coefficient != kDesignCoefficients.end() && at == DesignAt::Swept)
            continue;
        const std::string& key =
            coefficient != kDesignCoefficients.end() && at == DesignAt::Admissible ? coefficient->second : shownKey;
        const auto in = tableRow.find(key);
        if ((kNotCompared.contains(shownKey) && key == shownKey) || in == tableRow.end())
            continue;
        const std::string& tableText = in->second;
        if (reportText.empty() && kShownWhenCharted.contains(key))
            continue;
        const std::optional<double> reportNumber = Number(reportText), tableNumber = Number(tableText);
        const bool same = reportText.empty() || tableText.empty()
                              ? reportText.empty() && tableText.empty()
                              : reportNumber && tableNumber && SameFigure(*reportNumber, *tableNumber);
        if (!same)
lines.emplace_back(key, key + ": в таблице " + (tableText.empty() ? "нет числа" : tableText) + ", в отчете " +
                            (reportText.empty() ? "нет числа" : reportText));
    }
    return lines;
}

// Whether the row's alfa under `key` is the design's: the table's 9
// significant digits read back to the same 32-bit value.
bool AlfaOfRow(const std::map<std::string, std::string>& row, const char* key, float alfa)
{
    const auto in = row.find(key);
    const std::optional<double> number = in == row.end() ? std::nullopt : Number(in->second);
    return number && static_cast<float>(*number) == alfa;
}

std::string RowText(const std::map<std::string, std::string>& row, const char* key)
{
    const auto in = row.find(key);
    return in == row.end() || in->second.empty() ? std::string("нет") : in->second;
}

// The alfa of the row the design stands at, of those `accept` allows; with
// the reason when it is none of them.
DesignAt DesignAlfa(const std::map<std::string, std::string>& row, const report::ReportVerification& checked,
                    AcceptedAlfa accept, std::vector<std::string>& reasons, std::vector<std::string>& figures)
{
    if (!checked.designAlfa)
        return DesignAt::Optimum;
    const float alfa = *checked.designAlfa;
    const bool optimum = accept != AcceptedAlfa::Admissible, admissible = accept != AcceptedAlfa::Optimum;
    if (optimum && AlfaOfRow(row, "optimum_alfa", alfa))
        return DesignAt::Optimum;
    if (admissible && AlfaOfRow(row, "admissible_alfa", alfa))
        return DesignAt::Admissible;
    if (accept == AcceptedAlfa::AnySwept && checked.designSwept)
        return DesignAt::Swept;
    std::string allowed;
    if (accept == AcceptedAlfa::AnySwept)
        allowed = "ни одна из alfa перебора";
    else
        allowed = std::string(optimum ? "не оптимум " + RowText(row, "optimum_alfa") : "") +
                  (optimum && admissible ? " и " : "") +
                  (admissible ? "не допустимая alfa " + RowText(row, "admissible_alfa") : "");
    reasons.push_back("alfa проекта в отчете " + ShortestText(alfa) + " — " + allowed + " таблицы ответов");
    figures.push_back(kDesignAlfaFigure);
    return DesignAt::Other;
}

const char* MatchedText(DesignAt at)
{
    switch (at) {
    case DesignAt::Optimum: return "оптимум";
    case DesignAt::Admissible: return "допустимая alfa";
    case DesignAt::Swept: return "alfa перебора";
    case DesignAt::Other: break;
    }
    return "";
}

}  // namespace

bool SameVariant(const std::string& a, const std::string& b)
{
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(a) && digits(b) ? std::stoi(a) == std::stoi(b) : a == b;
}

AnswerTable ReadAnswerTable(const std::string& path)
{
    const WholeFileRead read = ReadWholeFileOnce(path);
    if (read.error != 0)
        throw ExitError(kExitError, "Таблица ответов " + ShownPath(path) + " не читается: " + SystemReason(read.error));
    const std::vector<std::vector<std::string>> records = CsvRecords(read.bytes, ',');
    for (const char* key : {"sha256", "variant", "optimum_alfa"})
        if (records.empty() || std::find(records[0].begin(), records[0].end(), key) == records[0].end())
            throw ExitError(kExitError, "В таблице ответов " + ShownPath(path) + " нет столбца " + key +
                                            ": нужна таблица команды answers --csv");
    AnswerTable table;
    for (std::size_t r = 1; r < records.size(); ++r) {
        if (records[r].size() != records[0].size())
            throw ExitError(kExitError, "В таблице ответов " + ShownPath(path) + " в строке " + std::to_string(r + 1) +
                                            " полей " + std::to_string(records[r].size()) + ", а в заголовке " +
                                            std::to_string(records[0].size()));
        std::map<std::string, std::string>& row = table.rows.emplace_back();
        for (std::size_t i = 0; i < records[0].size(); ++i)
            row[records[0][i]] = CsvTextValue(records[r][i]);
    }
    return table;
}

TableVerdict CheckAgainstTable(const AnswerTable& table, const report::ReportVerification& checked,
                               AcceptedAlfa accept)
{
    TableVerdict verdict;
    if (!checked.answers) {
        verdict.reasons.push_back("отчет не пересчитан, сверить с таблицей не по чему");
        verdict.figures.resize(verdict.reasons.size());
        return verdict;
    }
    const std::string& hash = checked.answers->sha256;
    const std::string& values = checked.answers->valuesSha256;
    // A variant is its values: line ends, a byte-order mark, comments and
    // [Report] do not change it. A table made before it had the values'
    // column is matched by the file's bytes.
    const bool byValues = !table.rows.empty() && table.rows.front().contains("values_sha256");
    const auto row = std::find_if(table.rows.begin(), table.rows.end(), [&](const auto& r) {
        return !hash.empty() && (r.at("sha256") == hash || (byValues && r.at("values_sha256") == values));
    });
    if (row == table.rows.end()) {
        verdict.reasons.push_back(hash.empty() ? "в отчете нет вложенного файла параметров"
                                  : byValues
                                      ? "вложенного файла параметров (SHA-256 " + hash +
                                            ") нет в таблице ответов: его значения (SHA-256 значений " + values +
                                            ") не совпадают ни с одним вариантом этого набора"
                                      : "вложенного файла параметров (SHA-256 " + hash +
                                            ") нет в таблице ответов: файл изменен или не из этого набора");
        verdict.figures.resize(verdict.reasons.size());
        return verdict;
    }
    verdict.found = true;
    verdict.tableVariant = row->at("variant");
    // A table made from files without [Report] variant names no variant:
    // whose the file is cannot be compared with the title block.
    if (!verdict.tableVariant.empty() && checked.variant.empty())
        verdict.reasons.push_back("на титульном листе нет номера варианта, а вложен файл варианта " + verdict.tableVariant);
    else if (!verdict.tableVariant.empty() && !SameVariant(checked.variant, verdict.tableVariant))
        verdict.reasons.push_back("вложен файл варианта " + verdict.tableVariant + ", а на титульном листе вариант " +
                                  checked.variant);
    verdict.figures.resize(verdict.reasons.size());
    const DesignAt at = DesignAlfa(*row, checked, accept, verdict.reasons, verdict.figures);
    verdict.matchedAlfa = checked.designAlfa ? MatchedText(at) : "";
    for (const auto& [figure, line] : FigureDifferences(*row, *checked.answers, at)) {
        verdict.reasons.push_back("не совпадает с таблицей ответов: " + line);
        verdict.figures.push_back(figure);
    }
    return verdict;
}

}  // namespace modalsynth::cli
