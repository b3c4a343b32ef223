// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_charts.h"
#include "report/report_content.h"
#include "report/report_document.h"

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace modalsynth::report {

// The names of the files a report carries beside its parameter file: the
// design's JSON, and the stored designs it shows (when it shows any).
inline constexpr const char* kDesignAttachment = "design.json";
inline constexpr const char* kStoredDesignsAttachment = "stored-designs.json";

// The report as one self-contained HTML5 file: UTF-8, lang="ru", the charts
// as inline SVG, a style sheet for the screen and one for print, the author
// (the student) in its metadata, and the parameter file, the design's JSON
// and the stored designs' attached as downloadable data URIs with their SHA-256.
QByteArray ReportHtml(const ReportDocument& document, const ReportCharts& charts, const ReportContent& content);

// The report as a PDF: A4, page numbers, the charts as vector graphics,
// text in embedded fonts, the title and the author (the user's name) in the
// metadata, the parameter file and the design's JSON attached.
QByteArray ReportPdf(const ReportDocument& document, const ReportCharts& charts, const ReportContent& content);

// The files the report carries, as (name, bytes) in the order it attaches them.
std::vector<std::pair<std::string, std::string>> ReportAttachmentFiles(const ReportContent& content);

}  // namespace modalsynth::report
