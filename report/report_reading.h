// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_tokens.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::report {

struct ReportAttachment {
    std::string name;
    std::string bytes;
    std::optional<std::string> printedSha256;  // the hash the report prints beside it (HTML)
};

// What a report file shows and carries.
struct ShownReport {
    std::vector<TextToken> tokens;  // its text: the HTML's with its structure, the PDF's line by line down each page
    // How far (in tokens) a number of the text may stand from the document's
    // order (CompareNumbers): 0 for HTML.
    std::size_t reorderWindow = 0;
    std::vector<ReportAttachment> attachments;
    std::optional<std::string> parameterSha256;  // the title block's "SHA-256 файла"
    std::string student, group, variant;          // the title block's fields, empty when absent
};

// Reads a report written by this program: HTML with data-URI attachments,
// or PDF through poppler's pdftotext and pdfdetach. Throws std::runtime_error
// with the reason (in Russian) when the file cannot be read as either.
ShownReport ReadShownReport(const std::filesystem::path& file);

}  // namespace modalsynth::report
