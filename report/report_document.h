// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace modalsynth::report {

enum class ReportChart {
    Sweep,
    Response,
    PoleMap,
    Bode,
    MarginsAlongAlfa,
    StoredDesigns,
    PatternsAtLimit,
    Clipped,
    SpreadEnvelope,
};

// A report as one HTML fragment, built once and laid out both as the HTML
// file and as the PDF, after the conventions of a Russian lab report:
// numbered sections, every table numbered with its caption above it, every
// figure numbered with its caption under it. Texts are given plain and
// escaped here. A chart stands as an <img> placeholder (Placeholder) that
// each output replaces with its picture.
class ReportDocument {
public:
    // The report's title, not numbered.
    void Title(std::string_view text);
    // A numbered section ("3 Перебор") or subsection ("3.1 Полюса") of the section before.
    void Section(std::string_view text);
    void Subsection(std::string_view text);
    void Paragraph(std::string_view text);
    // A displayed formula, centred: `markup` is HTML made of escaped texts and
    // the formula tags <i>, <sub> and <sup> only (see Var).
    void Formula(std::string_view markup);
    // A displayed formula with one fraction: `before`, the numerator over a
    // bar over the denominator, `after` (each markup as for Formula). A table
    // lays it out, which both the browser and the PDF's layout draw.
    void Formula(std::string_view before, std::string_view numerator, std::string_view denominator,
                 std::string_view after);
    // Lines kept as they are, e.g. the log's.
    void Lines(const std::vector<std::string>& lines);
    // Rows of name and value without a number or a header: the title block.
    void Fields(const std::vector<std::pair<std::string, std::string>>& fields);
    // "Таблица N — caption" above a table whose header row repeats on every page it spans.
    void Table(std::string_view caption, const std::vector<std::string>& header,
               const std::vector<std::vector<std::string>>& rows);
    // The chart with "Рисунок N — caption" under it.
    void Figure(ReportChart chart, std::string_view caption);

    // The numbers the next table and the next figure will take, for the text that refers to them.
    int NextTable() const { return tables_ + 1; }
    int NextFigure() const { return static_cast<int>(charts_.size()) + 1; }
    // The charts placed, in the document's order.
    const std::vector<ReportChart>& Charts() const { return charts_; }

    const std::string& Html() const { return html_; }

    // The placeholder's exact text, and the chart's size in pixels.
    static std::string Placeholder(ReportChart chart);
    static int Width(ReportChart chart);
    static int Height(ReportChart chart);
    static std::string Name(ReportChart chart);  // the placeholder's source, "chart:sweep"

private:
    std::string html_;
    int sections_ = 0, subsections_ = 0, tables_ = 0;
    std::vector<ReportChart> charts_;
};

// The text with &, <, > and " escaped for HTML.
std::string EscapedHtml(std::string_view text);

// A variable of a formula: its name in italics with an optional subscript,
// "a<sub>2</sub>" for Var("a", "2").
std::string Var(std::string_view name, std::string_view subscript = {});

// The caption's dash and the space that never breaks, e.g. between a number and its unit.
inline constexpr const char* kDash = " — ";
inline constexpr const char* kNoBreakSpace = "\u00a0";

}  // namespace modalsynth::report
