// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/grading.h"

#include "cli/answer_table_check.h"
#include "cli/path_checks.h"
#include "output/exit_error.h"
#include "output/system_text.h"
#include "params/ini_lookup.h"
#include "params/escaped_text.h"
#include "params/whole_file_read.h"

#include <charconv>
#include <cmath>
#include <map>

namespace modalsynth::cli {

// Settles what each check group is worth and which group a figure counts towards. ReadGrading
// starts from the defaults and replaces only what the course file gives, so the sum here follows
// the file and need not be 100. GroupOfFigure is independent of the file and uses a fixed table.
// The points array and kCheckGroupInfo are both indexed by the value of CheckGroup, so the three
// must keep the same order.
double Grading::Total() const
{
    double total = 0;
    for (const double p : points)
        total += p;
    return total;
}

Grading ReadGrading(const std::optional<std::string>& courseFile)
{
    Grading grading;
    // Defaults go in first, so a missing file or key needs no further handling.
    for (std::size_t g = 0; g < kCheckGroups; ++g)
        grading.points[g] = kCheckGroupInfo[g].points;
    if (!courseFile)
        return grading;
    CheckReadableFile(*courseFile, "файл курса");
    // The file is read once and every key is looked up in the same bytes.
    const WholeFileRead read = ReadWholeFileOnce(*courseFile);
    if (read.error != 0)
        throw ExitError(kExitError, "Файл курса " + ShownPath(*courseFile) + " не читается: " + SystemReason(read.error));
    for (std::size_t g = 0; g < kCheckGroups; ++g) {
        // A key with an empty value counts as not given and keeps its default.
        const std::string text = FindIniValue(read.bytes, "Grading", kCheckGroupInfo[g].key).text;
        if (text.empty())
            continue;
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be a number: "12,5" stops at the comma and is refused, since
        // from_chars takes only a point whatever the locale. The range is tested in the negative
        // so that "nan", which from_chars accepts, is refused as well.
        if (error != std::errc() || end != text.data() + text.size() || !(value >= 0 && value <= 1000))
            throw ExitError(kExitError, "Файл курса " + ShownPath(*courseFile) + ": [Grading] " +
                                            kCheckGroupInfo[g].key + "=" + EscapedText(text, 60) +
                                            " — нужно число баллов от 0 до 1000");
        grading.points[g] = value;
    }
    // An empty name keeps the default, so the grades column always has a heading.
    if (const std::string item = FindIniValue(read.bytes, "Grading", "item").text; !item.empty())
        grading.item = item;
    return grading;
}

CheckGroup GroupOfFigure(const std::string& figure)
{
    // Built on the first call and kept. Names must match the figures' spelling exactly, including
    // the admissible_ variants, which have entries of their own.
    static const std::map<std::string, CheckGroup> kGroups = {
        {kDesignAlfaFigure, CheckGroup::Coefficients},
        {"Ke", CheckGroup::Coefficients},
        {"b2", CheckGroup::Coefficients},
        {"b1", CheckGroup::Coefficients},
        {"admissible_Ke", CheckGroup::Coefficients},
        {"admissible_b2", CheckGroup::Coefficients},
        {"admissible_b1", CheckGroup::Coefficients},
        {"optimum_alfa", CheckGroup::Sweep},
        {"e", CheckGroup::Sweep},
        {"umax", CheckGroup::Sweep},
        {"admissible_alfa", CheckGroup::Sweep},
        {"admissible_e", CheckGroup::Sweep},
        {"admissible_umax", CheckGroup::Sweep},
        {"u0_limit_alfa", CheckGroup::Sweep},
        {"euler_divergence_alfa", CheckGroup::Sweep},
        {"gain_margin_db", CheckGroup::Margins},
        {"phase_margin_deg", CheckGroup::Margins},
        {"delay_margin", CheckGroup::Margins},
        {"sensitivity_peak", CheckGroup::Margins},
        {"admissible_gain_margin_db", CheckGroup::Margins},
        {"admissible_phase_margin_deg", CheckGroup::Margins},
        {"admissible_delay_margin", CheckGroup::Margins},
        {"admissible_sensitivity_peak", CheckGroup::Margins},
    };
    // Must come before the lookup, where an empty name would fall through to the design metrics.
    if (figure.empty())
        return CheckGroup::Identity;
    const auto found = kGroups.find(figure);
    // A name not in the table lands in the design metrics without any error, so a new figure of
    // another group needs an entry above.
    return found == kGroups.end() ? CheckGroup::DesignMetrics : found->second;
}

}  // namespace modalsynth::cli
