// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/hand_in.h"

#include "cli/csv_text.h"
#include "output/exit_error.h"
#include "params/shortest_text.h"

#include <cstdint>
#include <cstring>
#include <sstream>

namespace modalsynth::cli {
namespace {

using report::ReportVerification;

// A text field of the table, quoted and kept from reading as a formula.
std::string Field(const std::string& text)
{
    // The separator is passed on because the lines built below part their fields with semicolons.
    return CsvText(text, ';');
}

// There is no `default` in the switch, so a compiler that warns about unhandled enumerators can
// point at a new one. A value outside the enumeration falls through to the last line and reads as
// an error.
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

// `Differs` gets a status of its own, while a report without attachments shares the error status
// with an unreadable one, since neither could be compared.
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
    // Two mismatched numbers, one hash line and one alteration give 4.
    return checked.numbers.mismatches.size() + checked.hashes.size() + checked.alterations.size();
}

// What the user reads about one report, on standard error.
void Explain(std::ostream& err, const std::string& file, const ReportVerification& checked)
{
    // Just the numbers are counted here, because the message sets them against `compared`; hashes
    // and alterations follow as lines of their own.
    const std::size_t differences = checked.numbers.mismatches.size();
    switch (checked.result) {
    case ReportVerification::Result::Matches:
        err << file << ": все числа отчета (" << checked.numbers.compared
            << ") совпадают с пересчетом по вложенному файлу параметров\n";
        break;
    case ReportVerification::Result::Differs:
        err << file << ": не совпадает " << differences << " из " << checked.numbers.compared
            << " чисел отчета с пересчетом по вложенному файлу параметров\n";
        for (const report::NumberMismatch& m : checked.numbers.mismatches)
            err << file << ": " << m.where << ": " << (m.shown.empty() ? "в отчете нет числа" : "в отчете " + m.shown)
                << ", при пересчете " << m.expected << '\n';
        for (const std::string& line : checked.hashes)
            err << file << ": " << line << '\n';
        for (const std::string& line : checked.alterations)
            err << file << ": " << line << '\n';
        break;
    case ReportVerification::Result::NoAttachments:
        err << file << ": " << checked.reason << ": проверить отчет не по чему\n";
        break;
    case ReportVerification::Result::Unreadable:
        err << file << ": отчет не проверен: " << checked.reason << '\n';
        break;
    }
}

// Which groups of checks the report failed, and why.
void Score(HandIn& handIn, const ReportVerification& checked, const TableVerdict& verdict)
{
    // Indexed by `CheckGroup`, so a group's value must stay below `kCheckGroups`.
    auto& failures = handIn.failures;
    // An empty list means that a group passed. A report that was not recomputed, or has no row in
    // the table, must therefore put a reason into all the groups, or it would be graded as if it
    // had passed them.
    if (checked.result == ReportVerification::Result::Unreadable ||
        checked.result == ReportVerification::Result::NoAttachments || !verdict.found) {
        // The report's own reason wins, then the first one of the table's verdict, then a fixed
        // text, so the entry does not end at the colon.
        const std::string why = "не проверено: " + (checked.reason.empty() && !verdict.reasons.empty()
                                                        ? verdict.reasons.front()
                                                        : checked.reason.empty() ? "отчет не сверен" : checked.reason);
        for (auto& group : failures)
            group.push_back(why);
        return;
    }
    // `figures` runs parallel to `reasons`: the figure at the same index decides which group the
    // reason is filed under, so the two must be filled together.
    for (std::size_t r = 0; r < verdict.reasons.size(); ++r)
        failures[static_cast<std::size_t>(GroupOfFigure(verdict.figures[r]))].push_back(verdict.reasons[r]);
    // Unlike the table's reasons, mismatches with the recomputation are not sorted by figure: they
    // all count against the design metrics.
    for (const report::NumberMismatch& m : checked.numbers.mismatches)
        failures[static_cast<std::size_t>(CheckGroup::DesignMetrics)].push_back(
            m.where + ": " + (m.shown.empty() ? "в отчете нет числа" : "в отчете " + m.shown) + ", при пересчете " +
            m.expected);
    // The list holds pointers because a braced list of the vectors themselves would copy them.
    for (const std::vector<std::string>* lines : {&checked.hashes, &checked.alterations})
        for (const std::string& line : *lines)
            failures[static_cast<std::size_t>(CheckGroup::Completeness)].push_back(line);
}

// One report's line against the answer table, its reasons also on standard error.
void CheckWithTable(HandIn& handIn, std::ostream& err, const std::string& file, const ReportVerification& checked,
                    const AnswerTable& table, AcceptedAlfa accept)
{
    // The line, the status and the score all draw on this one verdict, so it comes first.
    const TableVerdict verdict = CheckAgainstTable(table, checked, accept);
    std::vector<std::string> reasons;
    // The report's own trouble goes before the table's reasons. For a differing report it is a
    // single total, as the separate mismatches are listed by `Explain`.
    if (checked.result == ReportVerification::Result::Differs)
        reasons.push_back("с пересчетом по вложенному файлу параметров не совпадают числа и вложения: " +
                          std::to_string(Differences(checked)));
    else if (checked.result != ReportVerification::Result::Matches)
        reasons.push_back(checked.reason);
    reasons.insert(reasons.end(), verdict.reasons.begin(), verdict.reasons.end());
    // Both comparisons have to succeed: with the recomputation from the attached file and with the
    // table.
    const bool matches = checked.result == ReportVerification::Result::Matches && verdict.reasons.empty();
    // A report that reads as its own recomputation but not as its variant's answer is one that differs.
    const ReportVerification::Result result =
        checked.result == ReportVerification::Result::Matches && !matches ? ReportVerification::Result::Differs
                                                                          : checked.result;
    // The reasons "a" and "b" become "a; b". The semicolon inside does not start a new column,
    // since the text goes through `Field`.
    std::string joined;
    for (const std::string& reason : reasons)
        joined += (joined.empty() ? "" : "; ") + reason;
    std::ostringstream line;
    // Eleven columns: file, result, the variant by the table, the variant by the report, student,
    // group, numbers compared, differences, count of table reasons, the reasons, matched alfa.
    // Whatever reads the table relies on this order.
    line << Field(file) << ';' << ResultText(result) << ';' << Field(verdict.tableVariant) << ';'
         << Field(checked.variant) << ';' << Field(checked.student) << ';' << Field(checked.group) << ';'
         << checked.numbers.compared << ';' << Differences(checked) << ';' << verdict.reasons.size() << ';'
         << Field(joined) << ';' << verdict.matchedAlfa;
    handIn.line = line.str();
    // `Explain` gets the unchanged check, not the combined `result`. A report that agrees with its
    // recomputation but not with the table is thus first said to agree, and the table's reasons
    // come after that.
    Explain(err, file, checked);
    for (const std::string& reason : verdict.reasons)
        err << file << ": " << reason << '\n';
    if (matches)
        err << file << ": вариант " << verdict.tableVariant << ", числа отчета совпадают с таблицей ответов\n";
    // Taken from the combined result, so a table mismatch alone is enough for `kExitMessage`.
    handIn.status = Status(result);
    // Without a row the variant that `MakeHandIn` took from the report stays.
    if (verdict.found)
        handIn.variant = verdict.tableVariant;
    Score(handIn, checked, verdict);
}

// Fields packed one after another, each with its length in front.
void Put(std::string& out, const std::string& text)
{
    // Eight bytes in the machine's own byte order, which suits bytes passed between processes of
    // one machine. With the length in front, a text may hold line breaks or zero bytes.
    const std::uint64_t size = text.size();
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += text;
}

// Reads the field at `at` and moves `at` past it. `at` must not exceed the size of `in`, or the
// subtractions below would wrap around.
std::string Take(const std::string& in, std::size_t& at)
{
    std::uint64_t size = 0;
    if (in.size() - at < sizeof size)
        throw ExitError(kExitError, "Результат проверки отчета поврежден");
    // Copied, not read through a cast pointer, because a field may start at an unaligned address.
    std::memcpy(&size, in.data() + at, sizeof size);
    at += sizeof size;
    // Compared with what is left: `at + size` could overflow for a damaged length and slip past
    // the check.
    if (in.size() - at < size)
        throw ExitError(kExitError, "Результат проверки отчета поврежден");
    std::string text = in.substr(at, size);
    at += size;
    return text;
}

}  // namespace

HandIn MakeHandIn(const std::string& file, const ReportVerification& checked, const AnswerTable* table,
                  AcceptedAlfa accept)
{
    HandIn handIn;
    handIn.student = checked.student;
    handIn.group = checked.group;
    handIn.variant = checked.variant;
    // Both keys stay empty unless the attachment's hashes and the design's alfa are known.
    if (checked.answers && checked.designAlfa) {
        const std::string alfa = ShortestText(*checked.designAlfa);
        // A hash "ab12" with alfa 0.5 gives "ab12 0.5", so the same file with another alfa is a
        // different key.
        handIn.bodyKey = checked.answers->sha256 + ' ' + alfa;
        handIn.designKey = checked.answers->valuesSha256 + ' ' + alfa;
    }
    // Collected as text, since the caller may be a worker process whose messages the parent has to
    // print in order.
    std::ostringstream err;
    if (table) {
        CheckWithTable(handIn, err, file, checked, *table, accept);
    } else {
        std::ostringstream line;
        // Seven columns without a table. `Score` is not called on this path, so empty `failures`
        // say nothing about passing here.
        line << Field(file) << ';' << ResultText(checked.result) << ';' << checked.numbers.compared << ';'
             << Differences(checked) << ';' << Field(checked.student) << ';' << Field(checked.group) << ';'
             << Field(checked.variant);
        handIn.line = line.str();
        Explain(err, file, checked);
        handIn.status = Status(checked.result);
    }
    handIn.explanation = err.str();
    return handIn;
}

HandIn LostHandIn(const std::string& file, bool withTable)
{
    // The empty table keeps a lost report's line in the same columns as its neighbours' when a
    // table is in use.
    static const AnswerTable kNoRows;
    ReportVerification lost;
    lost.reason = "проверка отчета прервана: процесс проверки завершился аварийно";
    return MakeHandIn(file, lost, withTable ? &kNoRows : nullptr, AcceptedAlfa::OptimumOrAdmissible);
}

// `Unpacked` reads the fields back by position alone, so a field added or moved here must be added
// or moved there too. Numbers travel as decimal text.
std::string Packed(const HandIn& handIn)
{
    std::string out;
    for (const std::string* text : {&handIn.line, &handIn.explanation, &handIn.student, &handIn.group,
                                    &handIn.variant, &handIn.bodyKey, &handIn.designKey})
        Put(out, *text);
    Put(out, std::to_string(handIn.status));
    // The number of groups is not written, as both sides take it from `kCheckGroups`; the number
    // of reasons varies and goes ahead of them.
    for (const std::vector<std::string>& group : handIn.failures) {
        Put(out, std::to_string(group.size()));
        for (const std::string& reason : group)
            Put(out, reason);
    }
    return out;
}

// Mirrors `Packed` step by step; bytes that end too early make `Take` throw.
HandIn Unpacked(const std::string& bytes)
{
    HandIn handIn;
    std::size_t at = 0;
    for (std::string* text : {&handIn.line, &handIn.explanation, &handIn.student, &handIn.group, &handIn.variant,
                              &handIn.bodyKey, &handIn.designKey})
        *text = Take(bytes, at);
    handIn.status = std::stoi(Take(bytes, at));
    for (std::vector<std::string>& group : handIn.failures) {
        const std::size_t count = std::stoul(Take(bytes, at));
        for (std::size_t r = 0; r < count; ++r)
            group.push_back(Take(bytes, at));
    }
    return handIn;
}

}  // namespace modalsynth::cli
