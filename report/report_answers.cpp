// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_answers.h"

#include "params/sha256.h"
#include "params/values_identity.h"

#include <algorithm>

namespace modalsynth::report {
namespace {

// The margins the report shows at alfa: its design's, else its margins chart's.
std::optional<analysis::LoopMargins> MarginsAt(const ReportContent& content, float alfa)
{
    // Floats are compared exactly, so a design counts only when its alfa is the very value asked
    // for; a design at another alfa is passed over and its margins are not shown beside the wrong
    // point.
    if (content.design && content.design->analysis.alfa == alfa)
        return content.design->margins;
    const auto along = std::find_if(content.marginsAlongAlfa.begin(), content.marginsAlongAlfa.end(),
                                    [alfa](const analysis::AlfaMargins& m) { return m.alfa == alfa; });
    // The chart may run on a coarser grid than the sweep, so an alfa between its points finds no
    // entry and gives an empty result, as does an entry whose own margins are empty.
    return along != content.marginsAlongAlfa.end() ? along->margins : std::nullopt;
}

}  // namespace

analysis::AnswerRow ReportAnswers(const ReportContent& content)
{
    analysis::AnswerRow row;
    row.file = content.parameterFile;
    if (content.parameterBytes) {
        row.sha256 = Sha256Hex(*content.parameterBytes);
        row.valuesSha256 = ValuesSha256({content.parameterFile, *content.parameterBytes});
    }
    row.variant = content.identity.variant;
    // Both are needed: the summary holds the swept point, while the engine's optimum supplies e.
    if (content.optimum && content.summary.optimum) {
        const analysis::SweptPoint& point = *content.summary.optimum;
        // Narrowed to float because MarginsAt matches float values exactly.
        row.optimum = analysis::AnswerAt(point, MarginsAt(content, static_cast<float>(point.alfa)));
        // Set after AnswerAt, which replaces the whole entry.
        row.optimum->e = content.optimum->e;
    }
    if (content.design) {
        const Coefficients& c = content.design->analysis.coefficients;
        row.Ke = c.Ke;
        row.b2 = c.b2;
        row.b1 = c.b1;
        row.stabilityBoundary = content.design->analysis.stabilityBoundaryAlfa;
    }
    if (content.summary.admissible) {
        const analysis::SweptPoint& point = *content.summary.admissible;
        row.admissible = analysis::AnswerAt(point, MarginsAt(content, static_cast<float>(point.alfa)));
    }
    row.u0LimitAlfa = content.checks.u0LimitAlfa;
    row.eulerDivergenceAlfa = content.checks.euler.divergenceAlfa;
    return row;
}

}  // namespace modalsynth::report
