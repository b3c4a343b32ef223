// SPDX-License-Identifier: GPL-3.0-or-later
// verify [--answers TABLE] REPORT...: each report checked against the
// parameter file and the design's JSON it carries and, with a table, against
// the answers of the variant its parameter file is. Standard output is a table
// a teacher can sort, one line per report; standard error names every difference.
#include "cli/command.h"

#include "cli/answer_table_check.h"
#include "cli/csv_text.h"
#include "cli/picture_module_loader.h"
#include "output/exit_error.h"
#include "output/standard_streams.h"

#include <algorithm>
#include <iostream>

namespace modalsynth::cli {
namespace {

using report::ReportVerification;

// A text field of the table, quoted and kept from reading as a formula.
std::string Field(const std::string& text)
{
    return CsvText(text, ';');
}

const char* ResultText(ReportVerification::Result result)
{
    switch (result) {
    case ReportVerification::Result::Matches: return "совпадает";
    case ReportVerification::Result::Differs: return "не совпадает";
    case ReportVerification::Result::NoAttachments: return "нет вложений";
    case ReportVerification::Result::Unreadable: return "ошибка";
    }
    return "ошибка";
}

int Status(ReportVerification::Result result)
{
    switch (result) {
    case ReportVerification::Result::Matches: return 0;
    case ReportVerification::Result::Differs: return kExitMessage;
    default: return kExitError;
    }
}

// How many things of the report differ from its recomputation: numbers, hashes and alterations.
std::size_t Differences(const ReportVerification& checked)
{
    return checked.numbers.mismatches.size() + checked.hashes.size() + checked.alterations.size();
}

// What the user reads about one report, on standard error.
void Explain(const std::string& file, const ReportVerification& checked)
{
    const std::size_t differences = checked.numbers.mismatches.size();
    switch (checked.result) {
    case ReportVerification::Result::Matches:
        std::cerr << file << ": все числа отчета (" << checked.numbers.compared
                  << ") совпадают с пересчетом по вложенному файлу параметров\n";
        break;
    case ReportVerification::Result::Differs:
        std::cerr << file << ": не совпадает " << differences << " из " << checked.numbers.compared
                  << " чисел отчета с пересчетом по вложенному файлу параметров\n";
        for (const report::NumberMismatch& m : checked.numbers.mismatches)
            std::cerr << file << ": " << m.where << ": " << (m.shown.empty() ? "в отчете нет числа" : "в отчете " + m.shown)
                      << ", при пересчете " << m.expected << '\n';
        for (const std::string& line : checked.hashes)
            std::cerr << file << ": " << line << '\n';
        for (const std::string& line : checked.alterations)
            std::cerr << file << ": " << line << '\n';
        break;
    case ReportVerification::Result::NoAttachments:
        std::cerr << file << ": " << checked.reason << ": проверить отчет не по чему\n";
        break;
    case ReportVerification::Result::Unreadable:
        std::cerr << file << ": отчет не проверен: " << checked.reason << '\n';
        break;
    }
}

// One report's line against the answer table, its reasons also on standard error.
int CheckWithTable(const std::string& file, const ReportVerification& checked, const AnswerTable& table,
                   AcceptedAlfa accept)
{
    const TableVerdict verdict = CheckAgainstTable(table, checked, accept);
    std::vector<std::string> reasons;
    if (checked.result == ReportVerification::Result::Differs)
        reasons.push_back("с пересчетом по вложенному файлу параметров не совпадают числа и вложения: " +
                          std::to_string(Differences(checked)));
    else if (checked.result != ReportVerification::Result::Matches)
        reasons.push_back(checked.reason);
    reasons.insert(reasons.end(), verdict.reasons.begin(), verdict.reasons.end());
    const bool matches = checked.result == ReportVerification::Result::Matches && verdict.reasons.empty();
    // A report that reads as its own recomputation but not as its variant's answer is one that differs.
    const ReportVerification::Result result =
        checked.result == ReportVerification::Result::Matches && !matches ? ReportVerification::Result::Differs
                                                                          : checked.result;
    std::string joined;
    for (const std::string& reason : reasons)
        joined += (joined.empty() ? "" : "; ") + reason;
    std::cout << Field(file) << ';' << ResultText(result)
              << ';' << Field(verdict.tableVariant) << ';' << Field(checked.variant) << ';' << Field(checked.student)
              << ';' << Field(checked.group) << ';' << checked.numbers.compared << ';'
              << Differences(checked) << ';' << verdict.reasons.size() << ';'
              << Field(joined) << ';' << verdict.matchedAlfa << std::endl;
    Explain(file, checked);
    for (const std::string& reason : verdict.reasons)
        std::cerr << file << ": " << reason << '\n';
    if (matches)
        std::cerr << file << ": вариант " << verdict.tableVariant << ", числа отчета совпадают с таблицей ответов\n";
    return Status(result);
}

}  // namespace

int RunVerify(const CliOptions& options)
{
    const std::optional<AnswerTable> table =
        options.answersTable ? std::optional(ReadAnswerTable(*options.answersTable)) : std::nullopt;
    const pictures::PictureModule& module = LoadPictureModule();
    std::cout << (table ? "файл;итог;вариант по таблице;вариант на титуле;студент;группа;чисел;не совпадает;"
                          "не совпадает с таблицей;причины;сверено с\n"
                        : "файл;итог;чисел;не совпадает;студент;группа;вариант\n");
    int status = 0;
    for (const std::string& file : options.reportFiles) {
        const ReportVerification checked = module.verify(file);
        if (table) {
            status = std::max(status, CheckWithTable(file, checked, *table, options.accept));
            continue;
        }
        std::cout << Field(file) << ';' << ResultText(checked.result) << ';' << checked.numbers.compared << ';'
                  << Differences(checked) << ';' << Field(checked.student) << ';'
                  << Field(checked.group) << ';' << Field(checked.variant) << std::endl;
        Explain(file, checked);
        status = std::max(status, Status(checked.result));
    }
    std::cout.flush();
    CheckStdout();
    return status;
}

}  // namespace modalsynth::cli
