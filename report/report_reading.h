// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_tokens.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::report {

struct ReportAttachment {
    std::string name;
    std::string bytes;
    std::optional<std::string> printedSha256;  // the hash the report prints beside it (HTML)
};

// A word a PDF page draws, with its box in points from the page's top left.
struct PdfWord {
    std::string text;
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// What a report file shows and carries.
struct ShownReport {
    bool pdf = false;    // else HTML
    std::string bytes;   // the file as read
    std::vector<TextToken> tokens;  // its text: the HTML's with its structure, the PDF's line by line down each page
    // How far (in tokens) a number of the text may stand from the document's
    // order (CompareNumbers): 0 for HTML.
    std::size_t reorderWindow = 0;
    std::vector<ReportAttachment> attachments;
    std::optional<std::string> parameterSha256;  // the title block's "SHA-256 файла"
    std::string student, group, variant;          // the title block's fields, empty when absent
    // Every field of the title block by its name, and the course its heading
    // names, as the report shows them (each on one line).
    std::map<std::string, std::string> titleFields;
    std::string course;
    std::vector<PdfWord> words;  // a PDF's words, page by page
};

// The most attachments a report may carry, and the most bytes of each: a
// report carries two, its parameter file and design.json, of some kilobytes.
inline constexpr std::size_t kMostAttachments = 8;
inline constexpr std::size_t kMostAttachmentBytes = std::size_t{4} << 20;

// Reads a report written by this program: HTML with data-URI attachments,
// or PDF through poppler's pdftotext and pdfdetach. Only a regular file is
// opened (a FIFO or a device is refused without waiting on it); a PDF with
// more than kMostAttachments attachments, or one larger than
// kMostAttachmentBytes, is refused before anything is extracted in full.
// Throws std::runtime_error with the reason (in Russian, naming the file and
// the attachment as the report names them) when the file cannot be read as
// either.
ShownReport ReadShownReport(const std::filesystem::path& file);

// The words each page of the PDF draws (poppler's pdftotext -bbox), in the
// order of its text. Throws as ReadShownReport does.
std::vector<PdfWord> PdfWords(const std::filesystem::path& file);

// How many images each page of the PDF draws (poppler's pdfimages -list), by
// page number from 1; pages without images are absent. Throws as
// ReadShownReport does.
std::map<int, int> PdfImages(const std::filesystem::path& file);

}  // namespace modalsynth::report
