// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_document.h"

namespace modalsynth::report {

std::string EscapedHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void ReportDocument::Heading(int level, std::string_view text)
{
    const std::string tag = "h" + std::to_string(level);
    html_ += "<" + tag + ">" + EscapedHtml(text) + "</" + tag + ">\n";
}

void ReportDocument::Paragraph(std::string_view text)
{
    html_ += "<p>" + EscapedHtml(text) + "</p>\n";
}

void ReportDocument::Lines(const std::vector<std::string>& lines)
{
    html_ += "<pre>";
    for (const std::string& line : lines)
        html_ += EscapedHtml(line) + "\n";
    html_ += "</pre>\n";
}

void ReportDocument::Table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows)
{
    html_ += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
    if (!header.empty()) {
        html_ += "<tr>";
        for (const std::string& cell : header)
            html_ += "<th>" + EscapedHtml(cell) + "</th>";
        html_ += "</tr>\n";
    }
    for (const std::vector<std::string>& row : rows) {
        html_ += "<tr>";
        for (const std::string& cell : row)
            html_ += "<td>" + EscapedHtml(cell) + "</td>";
        html_ += "</tr>\n";
    }
    html_ += "</table>\n";
}

void ReportDocument::Chart(ReportChart chart)
{
    html_ += "<p class=\"chart\">" + Placeholder(chart) + "</p>\n";
}

std::string ReportDocument::Name(ReportChart chart)
{
    return chart == ReportChart::Sweep ? "chart:sweep" : "chart:response";
}

int ReportDocument::Width(ReportChart)
{
    return 742;
}

int ReportDocument::Height(ReportChart chart)
{
    return chart == ReportChart::Sweep ? 337 : 400;
}

std::string ReportDocument::Placeholder(ReportChart chart)
{
    return "<img src=\"" + Name(chart) + "\" width=\"" + std::to_string(Width(chart)) + "\" height=\"" +
           std::to_string(Height(chart)) + "\" alt=\"\">";
}

}  // namespace modalsynth::report
