#pragma once

#include "design_analysis.h"

#include <string>
#include <vector>

namespace modalsynth::analysis {

// The report of one design as readable Russian lines, with units: the
// coefficients, how the run ended, the metrics, the poles, the stability
// boundary and the check of the simulation.
std::vector<std::string> ReportLines(const DesignReport& report);

}  // namespace modalsynth::analysis
