// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_document.h"

namespace modalsynth::report {

// Builds the report's HTML by appending each block to one string in the order of the calls, so the
// caller's order is the page's order. Running counters number sections, subsections, tables and
// figures, which means that moving a call renumbers what follows. Plain text passes through the
// escaping function here, while formulas take ready markup, for which Var makes escaped symbols.
// Charts are not embedded: a figure writes an image tag with a symbolic name and records the
// chart, so that the pictures can be supplied separately.
std::string EscapedHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // A single pass over the input, so the ampersands written here are not escaped again: the
    // three characters a<b become six. Bytes of multi-byte UTF-8 letters match no case and are
    // copied unchanged.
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

void ReportDocument::Title(std::string_view text)
{
    html_ += "<h1>" + EscapedHtml(text) + "</h1>\n";
}

void ReportDocument::Section(std::string_view text)
{
    // Subsections restart in each section: when two sections exist, the next is 3, its subsections
    // are 3.1 and 3.2, and the first one after the following heading is 4.1.
    subsections_ = 0;
    html_ += "<h2>" + std::to_string(++sections_) + " " + EscapedHtml(text) + "</h2>\n";
}

void ReportDocument::Subsection(std::string_view text)
{
    html_ += "<h3>" + std::to_string(sections_) + "." + std::to_string(++subsections_) + " " + EscapedHtml(text) +
             "</h3>\n";
}

void ReportDocument::Paragraph(std::string_view text)
{
    html_ += "<p>" + EscapedHtml(text) + "</p>\n";
}

// Returns markup, not plain text: pass it to Formula, since Paragraph or a table cell would escape
// its tags and show them literally. An empty subscript adds no tag.
std::string Var(std::string_view name, std::string_view subscript)
{
    std::string markup = "<i>" + EscapedHtml(name) + "</i>";
    if (!subscript.empty())
        markup += "<sub>" + EscapedHtml(subscript) + "</sub>";
    return markup;
}

// The markup is inserted as it stands, so any plain text in it must have been escaped by the
// caller.
void ReportDocument::Formula(std::string_view markup)
{
    html_ += "<p class=\"formula\" align=\"center\">" + std::string(markup) + "</p>\n";
}

// Sets a fraction as a one-row table of three cells, with the rule between numerator and
// denominator in the middle one; all four arguments are markup and are not escaped.
void ReportDocument::Formula(std::string_view before, std::string_view numerator, std::string_view denominator,
                             std::string_view after)
{
    html_ += "<table class=\"formula\" align=\"center\" cellspacing=\"0\" cellpadding=\"0\"><tr><td valign=\"middle\">" +
             std::string(before) + "</td><td class=\"fraction\" align=\"center\" valign=\"middle\">" +
             std::string(numerator) + "<hr>" + std::string(denominator) + "</td><td valign=\"middle\">" +
             std::string(after) + "</td></tr></table>\n";
}

void ReportDocument::Lines(const std::vector<std::string>& lines)
{
    html_ += "<pre>";
    // Each line brings its own line break, which the preformatted block keeps; an empty list gives
    // an empty block.
    for (const std::string& line : lines)
        html_ += EscapedHtml(line) + "\n";
    html_ += "</pre>\n";
}

void ReportDocument::Fields(const std::vector<std::pair<std::string, std::string>>& fields)
{
    html_ += "<table class=\"fields\" cellspacing=\"0\" cellpadding=\"2\">\n";
    for (const auto& [name, value] : fields)
        html_ += "<tr><td>" + EscapedHtml(name) + "</td><td>" + EscapedHtml(value) + "</td></tr>\n";
    html_ += "</table>\n";
}

void ReportDocument::Table(std::string_view caption, const std::vector<std::string>& header,
                           const std::vector<std::vector<std::string>>& rows)
{
    // The counter is raised before it is printed, so every call takes a number, even for a table
    // without rows.
    html_ += "<p class=\"table-caption\">Таблица " + std::to_string(++tables_) + kDash + EscapedHtml(caption) +
             "</p>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead><tr>";
    for (const std::string& cell : header)
        html_ += "<th>" + EscapedHtml(cell) + "</th>";
    html_ += "</tr></thead>\n<tbody>\n";
    // Cells are written as given: a row shorter than the header is not padded, so callers must
    // keep the widths equal.
    for (const std::vector<std::string>& row : rows) {
        html_ += "<tr>";
        for (const std::string& cell : row)
            html_ += "<td>" + EscapedHtml(cell) + "</td>";
        html_ += "</tr>\n";
    }
    html_ += "</tbody>\n</table>\n";
}

void ReportDocument::Figure(ReportChart chart, std::string_view caption)
{
    // Recorded before the caption is written, because the list's size is the figure number: the
    // first figure gets 1. A chart placed twice is listed twice and gets two numbers.
    charts_.push_back(chart);
    html_ += "<div class=\"figure\">\n<p class=\"chart\" align=\"center\">" + Placeholder(chart) +
             "</p>\n<p class=\"figure-caption\" align=\"center\">Рисунок " + std::to_string(charts_.size()) + kDash +
             EscapedHtml(caption) + "</p>\n</div>\n";
}

std::string ReportDocument::Name(ReportChart chart)
{
    // There is no default case, so a compiler that checks enum switches can point out a chart
    // added without a name. The names must stay distinct, as they are what tells one picture from
    // another in the page.
    switch (chart) {
    case ReportChart::Sweep: return "chart:sweep";
    case ReportChart::Response: return "chart:response";
    case ReportChart::PoleMap: return "chart:poles";
    case ReportChart::Bode: return "chart:bode";
    case ReportChart::MarginsAlongAlfa: return "chart:margins";
    case ReportChart::StoredDesigns: return "chart:stored";
    case ReportChart::PatternsAtLimit: return "chart:patterns";
    case ReportChart::Clipped: return "chart:clipped";
    case ReportChart::SpreadEnvelope: return "chart:spread";
    }
    return "chart:none";
}

// The same for each chart, so the figures line up in one column; the parameter keeps the call
// alike with Height.
int ReportDocument::Width(ReportChart)
{
    return 742;
}

// The window's sizes: the sweep chart 742 x 337, the others a little taller for their legends.
int ReportDocument::Height(ReportChart chart)
{
    switch (chart) {
    case ReportChart::Sweep: return 337;
    case ReportChart::PoleMap: return 460;
    default: return 400;
    }
}

// The size is written into the tag, so the layout is fixed before a picture is supplied; it comes
// from the same functions that size the drawing.
std::string ReportDocument::Placeholder(ReportChart chart)
{
    return "<img src=\"" + Name(chart) + "\" width=\"" + std::to_string(Width(chart)) + "\" height=\"" +
           std::to_string(Height(chart)) + "\" alt=\"\">";
}

}  // namespace modalsynth::report
