// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/report_identity.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace modalsynth {

// Every key of the parameter file, described once: where it stands, what it
// fills, its default, and how the editor names it. Loading, the echo, the
// warnings and the editor all work from this table, in its order, which is
// also the order in which the keys are read.
struct ParameterSpec {
    // A choice is one of the names in `choices`, the first its default. A
    // text is any one line, empty by default; it fills no member of the model
    // but one of the report's identity.
    enum class Kind { Real, Integer, Choice, Text };

    std::string_view section;
    std::string_view key;
    Kind kind;
    // The member it fills: a 32-bit float (an integer key is converted), or a
    // 32-bit integer.
    float ModelParameters::*real;
    std::int32_t ModelParameters::*integer;
    double defaultValue;
    std::string_view label;  // Russian, for the editor
    std::string_view unit;   // Russian, empty when the value has none
    bool echoed;             // on the echo's line of plant data
    // A choice fills this member with the index of its name in `choices`.
    PoleForm ModelParameters::*choice = nullptr;
    std::span<const std::string_view> choices = {};
    // Absent means the default, so a new file gets the key only when its
    // value differs from the default (the file's original keys are all written).
    bool optional = false;
    // A text fills this member of the report's identity.
    std::string ReportIdentity::*text = nullptr;
};

// What a key holds in the model: a real (an integer key kept in a 32-bit float
// counts as a real), an integer, a choice, or nothing for a text, which fills
// the report's identity instead.
using ModelValue = std::variant<std::monostate, float, std::int32_t, PoleForm>;

inline ModelValue ValueInModel(const ParameterSpec& spec, const ModelParameters& model)
{
    if (spec.text != nullptr)
        return std::monostate{};
    if (spec.choice != nullptr)
        return model.*spec.choice;
    if (spec.real != nullptr)
        return model.*spec.real;
    return model.*spec.integer;
}

inline constexpr double kDefaultReal = 0.1;
inline constexpr std::int32_t kDefaultInteger = 10;

inline constexpr std::array<ParameterSpec, 21> kParameterTable = [] {
    using K = ParameterSpec::Kind;
    using M = ModelParameters;
    return std::array<ParameterSpec, 21>{{
    {"Data", "x1", K::Real, &M::x1, nullptr, kDefaultReal, "Множитель критерия ошибки e", "", true},
    {"Data", "f0", K::Real, &M::f0, nullptr, kDefaultReal, "f0 (только выводится)", "", true},
    {"Data", "Ku", K::Real, &M::Ku, nullptr, kDefaultReal, "Коэффициент усиления объекта", "", true},
    {"Data", "Kf", K::Real, &M::Kf, nullptr, kDefaultReal, "Kf (только выводится)", "", true},
    {"Data", "part", K::Real, &M::part, nullptr, kDefaultReal, "Постоянная времени каждого измерительного звена", "с", true},
    {"Data", "u0", K::Real, &M::u0, nullptr, kDefaultReal, "Ограничение управляющего сигнала", "", true},
    {"L1P", "a2", K::Real, &M::a2, nullptr, kDefaultReal, "Коэффициент объекта при y‴", "", true},
    {"L1P", "a1", K::Real, &M::a1, nullptr, kDefaultReal, "Коэффициент объекта при y″", "", true},
    {"alfa", "alfa1", K::Real, &M::alfa1, nullptr, kDefaultReal, "Начало перебора alfa", "1/с", false},
    {"alfa", "alfa2", K::Real, &M::alfa2, nullptr, kDefaultReal, "Граница перебора alfa (не входит)", "1/с", false},
    {"alfa", "alfastep", K::Real, &M::alfastep, nullptr, kDefaultReal, "Шаг перебора alfa", "1/с", false},
    {"Model", "factor", K::Integer, nullptr, &M::factor, kDefaultInteger, "Шагов интегрирования на постоянную времени part", "", false},
    {"Model", "tfinite", K::Integer, &M::tfinite, nullptr, kDefaultInteger, "Время моделирования одного расчета", "с", false},
    {"Design", "form", K::Choice, nullptr, nullptr, 0, "Распределение полюсов", "", false, &M::form, kPoleFormKeys, true},
    {"Design", "c2", K::Real, &M::c2, nullptr, 3, "c2 пользовательской формы (form=custom)", "", false, nullptr, {}, true},
    {"Design", "c1", K::Real, &M::c1, nullptr, 3, "c1 пользовательской формы (form=custom)", "", false, nullptr, {}, true},
    {"Report", "student", K::Text, nullptr, nullptr, 0, "Студент (фамилия и инициалы)", "", false, nullptr, {}, true, &ReportIdentity::student},
    {"Report", "group", K::Text, nullptr, nullptr, 0, "Группа", "", false, nullptr, {}, true, &ReportIdentity::group},
    {"Report", "variant", K::Text, nullptr, nullptr, 0, "Вариант", "", false, nullptr, {}, true, &ReportIdentity::variant},
    {"Report", "teacher", K::Text, nullptr, nullptr, 0, "Преподаватель", "", false, nullptr, {}, true, &ReportIdentity::teacher},
    {"Report", "course", K::Text, nullptr, nullptr, 0, "Дисциплина", "", false, nullptr, {}, true, &ReportIdentity::course},
    }};
}();

}  // namespace modalsynth
