// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/points_csv.h"

#include "cli/csv_number.h"

#include <sstream>

namespace modalsynth::cli {

std::string PointsCsv(const ChartRecorder& chart)
{
    std::ostringstream out;
    out << "alfa,e,umax,u0\n";
    // The column order follows the series numbers: 0 is e, 1 is umax, 2 is u0.
    const auto& errors = chart.Series(0);
    const auto& controls = chart.Series(1);
    const auto& limits = chart.Series(2);
    // Stops at the shortest series, so no row is incomplete. Alfa comes from the first series; the
    // others are matched by index.
    for (std::size_t i = 0; i < errors.size() && i < controls.size() && i < limits.size(); ++i)
        out << CsvNumber(errors[i].x) << ',' << CsvNumber(errors[i].y) << ',' << CsvNumber(controls[i].y) << ','
            << CsvNumber(limits[i].y) << '\n';
    return out.str();
}

}  // namespace modalsynth::cli
