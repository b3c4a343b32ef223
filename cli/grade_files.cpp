// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/grade_files.h"

#include "cli/csv_text.h"

#include <charconv>
#include <cmath>

namespace modalsynth::cli {
namespace {

// A hand-in's points and its feedback's lines on the checks.
struct Scored {
    double points = 0;
    std::string lines;
};

// Goes through the groups in order and gives each its full points or none. With the default
// points, a hand-in that fails only the identity group gets 80 of 100.
Scored Score(const HandIn& handIn, const std::vector<std::string>& flags, const Grading& grading)
{
    Scored scored;
    std::string matched, failed;
    for (std::size_t g = 0; g < kCheckGroups; ++g) {
        std::vector<std::string> reasons = handIn.failures[g];
        // The roster's flags join the hand-in's own identity failures, so a single flag is enough
        // to lose that group's points.
        if (static_cast<CheckGroup>(g) == CheckGroup::Identity)
            reasons.insert(reasons.end(), flags.begin(), flags.end());
        const std::string points = PointsText(grading.points[g]);
        if (reasons.empty()) {
            scored.points += grading.points[g];
            matched += "  + " + std::string(kCheckGroupInfo[g].name) + ": " + points + " из " + points + "\n";
            continue;
        }
        failed += "  - " + std::string(kCheckGroupInfo[g].name) + ": 0 из " + points + "\n";
        for (const std::string& reason : reasons)
            failed += "      " + reason + "\n";
    }
    // Both headings are always present; a side without groups says so instead of staying blank.
    scored.lines = "Совпало:\n" + (matched.empty() ? "  ничего\n" : matched) + "Не совпало:\n" +
                   (failed.empty() ? "  ничего\n" : failed);
    return scored;
}

}  // namespace

std::string PointsText(double points)
{
    char text[64];
    // Rounds to hundredths first, then prints exactly two decimals: 7.126 gives 7.13, and 20 gives
    // 20.00.
    const auto end = std::to_chars(text, text + sizeof text, std::round(points * 100) / 100, std::chars_format::fixed, 2).ptr;
    std::string shown(text, end);
    // The fixed format always has a point, which stops this loop before the whole part: 20.00
    // becomes "20." and then "20", keeping its own zero.
    while (shown.back() == '0')
        shown.pop_back();
    if (shown.back() == '.')
        shown.pop_back();
    return shown;
}

// handIns, files, studentOf and flags are parallel: index h means the same hand-in in all four, so
// they must be equally long. studentOf holds an index into the roster's students, or nothing.
std::vector<StudentGrade> GradeStudents(const Roster& roster, const std::vector<HandIn>& handIns,
                                        const std::vector<std::string>& files,
                                        const std::vector<std::optional<std::size_t>>& studentOf,
                                        const std::vector<std::vector<std::string>>& flags, const Grading& grading)
{
    // One entry per student in roster order, so those who handed in nothing are graded too; checks
    // runs parallel to grades.
    std::vector<StudentGrade> grades(roster.students.size());
    std::vector<std::string> checks(roster.students.size());
    // The grades point into the roster, which must outlive them and keep its students in place.
    for (std::size_t s = 0; s < grades.size(); ++s)
        grades[s].student = &roster.students[s];
    for (std::size_t h = 0; h < handIns.size(); ++h) {
        // A hand-in matched to no student counts for nobody.
        if (!studentOf[h])
            continue;
        StudentGrade& grade = grades[*studentOf[h]];
        const Scored scored = Score(handIns[h], flags[h], grading);
        // The first hand-in is taken even with 0 points, so it is not reported as missing. After
        // that only a strictly higher score replaces it, so of equal ones the earliest stays.
        if (!grade.file || scored.points > grade.points) {
            grade.file = files[h];
            grade.points = scored.points;
            checks[*studentOf[h]] = scored.lines;
        }
    }
    // The maximum comes from the grading in force, not from a fixed 100.
    const std::string total = PointsText(grading.Total());
    for (std::size_t s = 0; s < grades.size(); ++s) {
        StudentGrade& grade = grades[s];
        const RosterStudent& student = *grade.student;
        grade.feedback = grading.item + "\nСтудент: " + student.name + ", группа " + student.group +
                         ", вариант по списку " + student.variant + "\n";
        // Built only after all hand-ins are seen, so the file, the points and the check lines all
        // belong to the same, best hand-in.
        grade.feedback += grade.file ? "Отчет: " + *grade.file + "\nБаллы: " + PointsText(grade.points) + " из " +
                                           total + "\n" + checks[s]
                                     : "Отчет не сдан.\nБаллы: 0 из " + total + "\n";
    }
    return grades;
}

std::string GradesCsv(const std::vector<StudentGrade>& grades, const Grading& grading)
{
    std::string csv = "\xEF\xBB\xBF" "ID number," + CsvText(grading.item, ',') + ",Отзыв\n";
    // The feedback holds line breaks, so CsvText quotes it and one student's record spans several
    // lines of the file.
    for (const StudentGrade& grade : grades)
        csv += CsvText(grade.student->id, ',') + ',' + PointsText(grade.points) + ',' + CsvText(grade.feedback, ',') + '\n';
    return csv;
}

std::string FeedbackFileName(const std::string& id)
{
    std::string name;
    // Works byte by byte with explicit ASCII ranges, so the locale has no influence; a Cyrillic
    // letter in UTF-8 is two bytes and gives "__".
    for (const char c : id)
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ? c : '_';
    return name + ".txt";
}

}  // namespace modalsynth::cli
