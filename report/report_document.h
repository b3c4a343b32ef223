// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace modalsynth::report {

enum class ReportChart { Sweep, Response };

// A report as one HTML fragment, built once and laid out both as the HTML
// file and as the PDF. Texts are given plain and escaped here. A chart stands
// as an <img> placeholder (Placeholder) that each output replaces with its
// picture.
class ReportDocument {
public:
    void Heading(int level, std::string_view text);
    void Paragraph(std::string_view text);
    // Lines kept as they are, e.g. the log's.
    void Lines(const std::vector<std::string>& lines);
    // A table; its header row only when `header` is not empty.
    void Table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);
    void Chart(ReportChart chart);

    const std::string& Html() const { return html_; }

    // The placeholder's exact text, and the chart's size in pixels.
    static std::string Placeholder(ReportChart chart);
    static int Width(ReportChart chart);
    static int Height(ReportChart chart);
    static std::string Name(ReportChart chart);  // the placeholder's source, "chart:sweep"

private:
    std::string html_;
};

// The text with &, <, > and " escaped for HTML.
std::string EscapedHtml(std::string_view text);

}  // namespace modalsynth::report
