// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chart_recorder.h"

#include <string>

namespace modalsynth::cli {

// The sweep's points as "alfa,e,umax,u0" rows, one per plotted alfa, each
// number with 9 significant digits so the 32-bit value reads back exactly.
std::string PointsCsv(const ChartRecorder& chart);

}  // namespace modalsynth::cli
