// SPDX-License-Identifier: GPL-3.0-or-later
// The lab report for the page: the report's sections as the HTML fragment
// the desktop report is built from (the same C++ code), and the data of every
// chart the fragment places, which the page draws in place of its placeholder.
#include "analysis/design.h"
#include "engine/null_sinks.h"
#include "formats/analyses_json.h"
#include "formats/optional_json.h"
#include "params/parameter_snapshot.h"
#include "params/report_identity.h"
#include "report/report_content.h"
#include "report/report_sections.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace modalsynth::report {
namespace {

using nlohmann::json;

std::string returned;

json Points(const std::vector<ChartPoint>& points)
{
    json list = json::array();
    for (const ChartPoint& point : points)
        list.push_back({point.x, point.y});
    return list;
}

json Rows(const std::vector<analysis::TrajectoryRow>& rows)
{
    json list = json::array();
    for (const analysis::TrajectoryRow& row : rows)
        list.push_back({row.t, row.y, row.z2, row.u});
    return list;
}

json Poles(const std::vector<analysis::Pole>& poles)
{
    json list = json::array();
    for (const analysis::Pole& pole : poles)
        list.push_back({pole.re, pole.im});
    return list;
}

json SweepChart(const ReportContent& c)
{
    return {{"e", Points(c.sweepChart.Series(kSweepErrorSeries))},
            {"umax", Points(c.sweepChart.Series(kSweepControlSeries))},
            {"u0", Points(c.sweepChart.Series(kSweepLimitSeries))},
            {"optimum", c.optimum ? json{{"alfa", c.optimum->alfa}, {"e", c.optimum->e}} : json(nullptr)},
            {"u0_limit_alfa", formats::OptionalJson(c.checks.u0LimitAlfa)},
            {"euler_divergence_alfa", formats::OptionalJson(c.checks.euler.divergenceAlfa)}};
}

json MarginsAlongAlfaChart(const ReportContent& c)
{
    json points = json::array();
    for (const analysis::AlfaMargins& at : c.marginsAlongAlfa)
        points.push_back({{"alfa", at.alfa}, {"margins", at.margins ? formats::MarginsJson(*at.margins) : json(nullptr)}});
    return {{"points", points},
            {"alfa", c.design ? json(c.design->analysis.alfa) : json(nullptr)},
            {"optimum_alfa", c.optimum ? json(c.optimum->alfa) : json(nullptr)}};
}

json PatternsChart(const ReportContent& c)
{
    json forms = json::array();
    for (const analysis::FormRow& row : c.forms)
        if (!row.limitResponse.empty())
            forms.push_back({{"form", kPoleFormKeys[static_cast<std::size_t>(row.form)]},
                             {"name", kPoleFormNames[static_cast<std::size_t>(row.form)]},
                             {"rows", Rows(row.limitResponse)}});
    return {{"u0", c.model.u0}, {"forms", forms}};
}

// Every chart the content has, by its placeholder's source ("chart:sweep").
json AllCharts(const ReportContent& c)
{
    json charts = {{ReportDocument::Name(ReportChart::Sweep), SweepChart(c)},
                   {ReportDocument::Name(ReportChart::MarginsAlongAlfa), MarginsAlongAlfaChart(c)},
                   {ReportDocument::Name(ReportChart::PatternsAtLimit), PatternsChart(c)}};
    if (!c.design)
        return charts;
    const ReportDesign& d = *c.design;
    const json alfa = d.analysis.alfa;
    charts[ReportDocument::Name(ReportChart::Response)] = {{"alfa", alfa}, {"u0", c.model.u0}, {"rows", Rows(d.trajectory)}};
    charts[ReportDocument::Name(ReportChart::PoleMap)] = {{"alfa", alfa},
                                                          {"design_poles", Poles(d.analysis.designPoles)},
                                                          {"closed_loop_poles", Poles(d.analysis.closedLoopPoles)}};
    json bode = json::array();
    for (const analysis::FrequencyPoint& point : d.bode)
        bode.push_back({point.frequency, point.magnitudeDb, point.phaseDeg});
    charts[ReportDocument::Name(ReportChart::Bode)] = {{"alfa", alfa}, {"points", bode},
                                                       {"margins", formats::MarginsJson(d.margins)}};
    if (d.clipped)
        charts[ReportDocument::Name(ReportChart::Clipped)] = {{"alfa", alfa}, {"limit", d.clipped->limit},
                                                              {"rows", Rows(d.trajectory)},
                                                              {"clipped_rows", Rows(d.clippedTrajectory)}};
    if (d.spread) {
        json envelope = json::array();
        for (const analysis::EnvelopeRow& row : d.spread->envelope)
            envelope.push_back({row.t, row.yMin, row.yMax, row.uMin, row.uMax});
        charts[ReportDocument::Name(ReportChart::SpreadEnvelope)] = {
            {"alfa", alfa}, {"percent", d.spread->options.percent}, {"rows", Rows(d.trajectory)}, {"envelope", envelope}};
    }
    return charts;
}

// The charts whose placeholder the fragment holds: a section that has no
// chart to show (no crossing of u0, no pattern reaching its limit) leaves its
// figure out, and so does the page.
json PlacedCharts(const ReportContent& content, const std::string& html)
{
    json all = AllCharts(content);
    json placed = json::object();
    for (auto chart = all.begin(); chart != all.end(); ++chart)
        if (html.find("src=\"" + chart.key() + "\"") != std::string::npos)
            placed[chart.key()] = std::move(chart.value());
    return placed;
}

}  // namespace
}  // namespace modalsynth::report

// {html, charts: {"chart:sweep": {...}, ...}, fault} for the parameter file at
// `path` (read under the host's decimal separator) and `alfa` (a float's
// value; NaN: the sweep's optimum, as `report` without ALFA), with the title
// block's fields of `identity` ({student, group, variant}, a JSON text; a
// field left out keeps the file's). `fault` is the message of a fault during
// the design's run (the report is still made), or null. {error} when no
// report can be made: a fault of the sweep or of the coefficients.
extern "C" EMSCRIPTEN_KEEPALIVE const char* modalsynth_report(const char* path, double alfa, const char* identity)
{
    using namespace modalsynth;
    nlohmann::json result;
    try {
        const nlohmann::json given = nlohmann::json::parse(identity);
        auto field = [&](const char* key) {
            return given.contains(key) ? std::optional(given[key].get<std::string>()) : std::nullopt;
        };
        const auto snapshot = std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(std::filesystem::path(path)));
        const bool alfaGiven = alfa == alfa;
        report::ReportRequest request{
            analysis::MakeDesign(snapshot, std::nullopt, alfaGiven ? static_cast<float>(alfa) : 0.0f), alfaGiven,
            WithGivenFields(ReadReportIdentity(snapshot->text), {field("student"), field("group"), field("variant")}),
            {}};
        NullLog log;
        const report::ReportContent content = report::ComputeReport(request, log);
        const std::string html = report::BuildReport(content).Html();
        std::string fault;
        if (content.design && content.design->analysis.fault) {
            try {
                std::rethrow_exception(content.design->analysis.fault);
            } catch (const std::exception& error) {
                fault = error.what();
            }
        }
        result = {{"html", html},
                  {"charts", report::PlacedCharts(content, html)},
                  {"fault", fault.empty() ? nlohmann::json(nullptr) : nlohmann::json(fault)}};
    } catch (const std::exception& error) {
        result = {{"error", error.what()}};
    }
    report::returned = result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return report::returned.c_str();
}
