// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/grading.h"
#include "cli/hand_in.h"
#include "cli/roster.h"

#include <optional>
#include <string>
#include <vector>

namespace modalsynth::cli {

// A roster's student as graded: the hand-in scored (none: nothing handed
// in), the points of each group and the feedback text, in Russian.
struct StudentGrade {
    const RosterStudent* student = nullptr;
    std::optional<std::string> file;
    double points = 0;
    std::string feedback;
};

// Each roster student's grade: of several hand-ins, the best. A group's
// points count when none of its checks failed (the roster's flags are checks
// of the identity group).
std::vector<StudentGrade> GradeStudents(const Roster& roster, const std::vector<HandIn>& handIns,
                                        const std::vector<std::string>& files,
                                        const std::vector<std::optional<std::size_t>>& studentOf,
                                        const std::vector<std::vector<std::string>>& flags, const Grading& grading);

// The grades in the form of Moodle's gradebook import: UTF-8 with a
// byte-order mark, comma-separated, a header line "ID number", the grade
// item's name and "Отзыв", then one line per student.
std::string GradesCsv(const std::vector<StudentGrade>& grades, const Grading& grading);

// The name of a student's feedback file: the id with every byte but ASCII
// letters, digits, "-" and "_" written as "_", and ".txt".
std::string FeedbackFileName(const std::string& id);

// Points as written: at most two decimals, no trailing zeros.
std::string PointsText(double points);

}  // namespace modalsynth::cli
