#include "points_csv.h"

#include "output_file.h"

#include <charconv>
#include <sstream>

namespace modalsynth::cli {
namespace {

std::string Number(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    return std::string(buffer, result.ptr);
}

}  // namespace

void WritePointsCsv(const ChartRecorder& chart, const std::string& path)
{
    std::ostringstream out;
    out << "alfa,e,umax,u0\n";
    const auto& errors = chart.Series(0);
    const auto& controls = chart.Series(1);
    const auto& limits = chart.Series(2);
    for (std::size_t i = 0; i < errors.size() && i < controls.size() && i < limits.size(); ++i)
        out << Number(errors[i].x) << ',' << Number(errors[i].y) << ',' << Number(controls[i].y) << ','
            << Number(limits[i].y) << '\n';
    WriteOutputFile(path, out.str());
}

}  // namespace modalsynth::cli
