// SPDX-License-Identifier: GPL-3.0-or-later
// verify [--answers TABLE [--roster R [--course C] [--grades G] [--feedback D]]] REPORT...:
// each report checked against the parameter file and the design's JSON it
// carries and, with a table, against the answers of the variant its parameter
// file is; with a roster, the hand-ins against the class and each other, and
// the grades. Standard output is a table a teacher can sort, one line per
// report; standard error names every difference. The reports are checked in
// worker processes, one per available core, and shown in their order.
#include "cli/command.h"

#include "cli/answer_table_check.h"
#include "cli/csv_text.h"
#include "cli/grade_files.h"
#include "cli/hand_in.h"
#include "cli/picture_module_loader.h"
#include "cli/report_workers.h"
#include "cli/roster_check.h"
#include "model/available_cores.h"
#include "output/exit_error.h"
#include "output/output_file.h"
#include "output/standard_streams.h"
#include "output/system_text.h"
#include "params/escaped_text.h"
#include "params/same_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>

namespace modalsynth::cli {
namespace {

constexpr const char* kHeader = "файл;итог;чисел;не совпадает;студент;группа;вариант";
constexpr const char* kTableHeader =
    "файл;итог;вариант по таблице;вариант на титуле;студент;группа;чисел;не совпадает;"
    "не совпадает с таблицей;причины;сверено с";
constexpr const char* kRosterColumns = ";номер студента;замечания по списку";

std::string Joined(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "; ") + line;
    return joined;
}

// The files verify reads: no output may replace one.
std::vector<std::string> Inputs(const CliOptions& options)
{
    std::vector<std::string> inputs = options.reportFiles;
    for (const std::optional<std::string>* input : {&options.answersTable, &options.roster, &options.course})
        if (*input)
            inputs.push_back(**input);
    return inputs;
}

void RefuseOverInput(const std::string& option, const std::string& output, const std::vector<std::string>& inputs)
{
    const FileIdentity written = IdentityOf(output);
    for (const std::string& input : inputs)
        if (written.SameFileAs(IdentityOf(input)))
            throw ExitError(kExitUsage, option + " " + ShownPath(output) + " — это входной файл " + ShownPath(input) +
                                            "; он не будет перезаписан");
}

// The folder of feedback texts, made when missing, and one output file per student in it.
std::vector<std::unique_ptr<OutputFile>> FeedbackFiles(const std::string& folder, const Roster& roster,
                                                       const std::vector<std::string>& inputs)
{
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw ExitError(kExitError, "Не удалось создать папку отзывов " + ShownPath(folder) + ": " + SystemReason(errno));
    std::vector<std::unique_ptr<OutputFile>> files;
    std::vector<std::string> names;
    for (const RosterStudent& student : roster.students) {
        const std::string name = FeedbackFileName(student.id);
        if (std::find(names.begin(), names.end(), name) != names.end())
            throw ExitError(kExitError, "Номера студентов из списка группы дают одно имя файла отзыва " + ShownPath(name) +
                                            ": в имени остаются только латинские буквы, цифры, «-» и «_»");
        names.push_back(name);
        const std::string path = (std::filesystem::path(folder) / name).string();
        RefuseOverInput("--feedback", path, inputs);
        files.push_back(std::make_unique<OutputFile>(path));
    }
    return files;
}

// A line of the table for a roster student who handed nothing in.
std::string MissingLine(const RosterStudent& student)
{
    return ";нет отчета;;;" + CsvText(student.name, ';') + ';' + CsvText(student.group, ';') + ";0;0;0;нет отчета;" +
           ';' + CsvText(student.id, ';') + ";нет отчета";
}

}  // namespace

int RunVerify(const CliOptions& options)
{
    const std::optional<AnswerTable> table =
        options.answersTable ? std::optional(ReadAnswerTable(*options.answersTable)) : std::nullopt;
    const std::optional<Roster> roster = options.roster ? std::optional(ReadRoster(*options.roster)) : std::nullopt;
    if (roster)
        std::cerr << "Список группы " << ShownPath(*options.roster) << ": кодировка " << roster->encoding
                  << ", разделитель «" << roster->separator << "», студентов " << roster->students.size() << '\n';
    const Grading grading = ReadGrading(options.course);
    const std::vector<std::string> inputs = Inputs(options);
    std::optional<OutputFile> gradesFile;
    if (options.grades) {
        RefuseOverInput("--grades", *options.grades, inputs);
        gradesFile.emplace(*options.grades);
    }
    std::vector<std::unique_ptr<OutputFile>> feedbackFiles;
    if (options.feedbackDir)
        feedbackFiles = FeedbackFiles(*options.feedbackDir, *roster, inputs);

    const std::vector<std::string>& files = options.reportFiles;
    std::vector<HandIn> handIns;
    int status = 0;
    bool headed = false;
    const auto head = [&] {
        if (!headed)
            std::cout << (table ? kTableHeader : kHeader) << (roster ? kRosterColumns : "") << '\n';
        headed = true;
    };
    // Checked here when there is one core, else in worker processes forked
    // before anything of Qt exists in this one.
    RunInWorkers(
        files.size(), AvailableCores(),
        [&](std::size_t i) {
            const report::ReportVerification checked = LoadPictureModule().verify(files[i]);
            return Packed(MakeHandIn(files[i], checked, table ? &*table : nullptr, options.accept));
        },
        [&](std::size_t i, std::optional<std::string> packed) {
            HandIn handIn = packed ? Unpacked(*packed) : LostHandIn(files[i], table.has_value());
            head();
            status = std::max(status, handIn.status);
            if (roster) {
                handIns.push_back(std::move(handIn));
                return;
            }
            std::cout << handIn.line << std::endl;
            std::cerr << handIn.explanation;
        });
    if (roster) {
        const RosterVerdict verdict = CheckRoster(*roster, handIns, files);
        for (std::size_t h = 0; h < handIns.size(); ++h) {
            const std::string id = verdict.studentOf[h] ? roster->students[*verdict.studentOf[h]].id : "";
            std::cout << handIns[h].line << ';' << CsvText(id, ';') << ';' << CsvText(Joined(verdict.flags[h]), ';')
                      << '\n';
            std::cerr << handIns[h].explanation;
            for (const std::string& flag : verdict.flags[h])
                std::cerr << files[h] << ": " << flag << '\n';
            if (!verdict.flags[h].empty())
                status = std::max(status, kExitMessage);
        }
        for (const std::size_t s : verdict.missing) {
            const RosterStudent& student = roster->students[s];
            std::cout << MissingLine(student) << '\n';
            std::cerr << "Нет отчета студента «" << EscapedText(student.name, 200) << "» (номер "
                      << EscapedText(student.id, 200) << ", вариант " << EscapedText(student.variant, 200) << ")\n";
            status = std::max(status, kExitMessage);
        }
        const std::vector<StudentGrade> grades =
            GradeStudents(*roster, handIns, files, verdict.studentOf, verdict.flags, grading);
        std::vector<OutputFile*> written;
        if (gradesFile) {
            gradesFile->Write(GradesCsv(grades, grading));
            written.push_back(&*gradesFile);
        }
        for (std::size_t s = 0; s < feedbackFiles.size(); ++s) {
            feedbackFiles[s]->Write(grades[s].feedback);
            written.push_back(feedbackFiles[s].get());
        }
        CommitAll(written);
    }
    std::cout.flush();
    CheckStdout();
    return status;
}

}  // namespace modalsynth::cli
