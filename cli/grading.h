// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace modalsynth::cli {

// The groups of checks a hand-in is scored by, each worth its points whole
// when every check of it passes and nothing otherwise.
enum class CheckGroup { Identity, Coefficients, Sweep, DesignMetrics, Margins, Completeness };
inline constexpr std::size_t kCheckGroups = 6;

struct CheckGroupInfo {
    const char* key;   // in the course file's [Grading]
    const char* name;  // in the feedback, Russian
    double points;     // by default
};

inline constexpr std::array<CheckGroupInfo, kCheckGroups> kCheckGroupInfo = {{
    {"identity", "вариант и автор отчета", 20},
    {"coefficients", "коэффициенты регулятора (Ke, b2, b1) и alfa проекта", 25},
    {"sweep", "перебор alfa (оптимум, e, umax, допустимая alfa, предел по u0)", 20},
    {"design_metrics", "показатели проекта (числа отчета, граница устойчивости)", 15},
    {"margins", "запасы устойчивости", 10},
    {"completeness", "полнота отчета (ничего не добавлено, не скрыто, вложения целы)", 10},
}};

// The points of each group and the grade item's name (the column of the
// grades file), from the section [Grading] of the course file: keys as in
// kCheckGroupInfo and "item"; a key not given keeps its default.
struct Grading {
    std::array<double, kCheckGroups> points{};
    std::string item = "Лабораторная работа";
    double Total() const;
};

// Without a file, the defaults. A file that cannot be read, or a value that
// is not a number from 0 to 1000, is an ExitError (status 2) naming it.
Grading ReadGrading(const std::optional<std::string>& courseFile);

// The group a column of the answer table (or kDesignAlfaFigure) is checked in;
// an empty one is the variant's identity.
CheckGroup GroupOfFigure(const std::string& figure);

}  // namespace modalsynth::cli
