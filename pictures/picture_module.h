// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pictures of the command line come from a module that is loaded only
// when a picture is asked for, so that text output starts without Qt. The
// module exports two C functions: kPictureModuleVersionEntry, which returns
// the version the module was built with, and kPictureModuleEntry, which
// returns the table below. The command line calls the second only when the
// version is its own.
#include "engine/chart_recorder.h"
#include "analysis/design_analysis.h"
#include "report/report_content.h"
#include "report/report_verification.h"
#include "analysis/sweep_checks.h"

#include <optional>

#include <string>

namespace modalsynth::pictures {

inline constexpr const char* kPictureModuleEntry = "modalsynth_picture_module";
inline constexpr const char* kPictureModuleVersionEntry = "modalsynth_picture_module_version";
// The project's version and a hash of this header and every project header it
// includes, computed by the build (pictures/CMakeLists.txt): any change to the
// table or to a type it hands across gives another version.
inline constexpr const char* kPictureModuleVersion = MODALSYNTH_PICTURE_MODULE_VERSION;

struct Formats {
    bool png = false;
    bool svg = false;
};

// The bytes of the files asked for; empty for a format not asked for.
struct Pictures {
    std::string png;
    std::string svg;
};

// The response chart, fed one trajectory row at a time (any number of them:
// the chart keeps a thinned copy), drawn at the end.
class ResponsePicture : public analysis::TrajectorySink {
public:
    virtual Pictures Draw(Formats formats) = 0;
};

// What the sweep chart marks beside its points, as the window's chart does.
struct SweepMarks {
    struct Optimum {
        float alfa;
        float e;
    };
    std::optional<Optimum> optimum;  // the sweep's choice, when it made one
    analysis::SweepChecks checks;    // the exact u0 limit and the Euler check
};

struct ReportFormats {
    bool pdf = false;
    bool html = false;
};

// The bytes of the report files asked for; empty for a format not asked for.
struct ReportFiles {
    std::string pdf;
    std::string html;
};

struct PictureModule {
    // The sweep chart (742 x 337) with the points the sweep plotted and its marks.
    Pictures (*sweep)(const ChartRecorder& recorded, const SweepMarks& marks, Formats formats);
    // A response chart (742 x 400) for the control limit u0; the caller
    // deletes it.
    ResponsePicture* (*newResponse)(double u0);
    // The lab report of the content.
    ReportFiles (*report)(const report::ReportContent& content, ReportFormats formats);
    // A report handed in checked against its attachments (report::VerifyReport).
    report::ReportVerification (*verify)(const std::filesystem::path& file);
};

using PictureModuleEntry = const PictureModule* (*)();
using PictureModuleVersionEntry = const char* (*)();

}  // namespace modalsynth::pictures
