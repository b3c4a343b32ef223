// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/forms_comparison.h"
#include "model/pole_pattern.h"

#include <QColor>
#include <QtCharts/QChart>

#include <cstddef>
#include <vector>

// The colour of a pole pattern wherever patterns are compared.
QColor PatternColour(modalsynth::PoleForm form);

// Replaces the chart's series and axes by the patterns' step responses at
// their u0-limit alfa (y solid on the left axis, u dashed on the right, each
// in its pattern's colour and named with its alfa) and the lines ±u0. A
// curve takes every n-th row of its run, about `curvePoints` of them.
void ShowLimitResponses(QChart* chart, const std::vector<modalsynth::analysis::FormRow>& rows, double u0,
                        std::size_t curvePoints);
