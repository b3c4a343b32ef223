#pragma once

// The pictures of the command line come from a module that is loaded only
// when a picture is asked for, so that text output starts without Qt. The
// module exports one C function, kPictureModuleEntry, that returns the table
// below; the module and the command line are built from the same sources.
#include "chart_recorder.h"
#include "design_analysis.h"
#include "report_content.h"
#include "sweep_checks.h"

#include <optional>

#include <string>

namespace modalsynth::pictures {

inline constexpr const char* kPictureModuleEntry = "modalsynth_picture_module";
// Changes whenever the table or the types it hands across change.
inline constexpr int kPictureModuleVersion = 4;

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
    int version;
    // The sweep chart (742 x 337) with the points the sweep plotted and its marks.
    Pictures (*sweep)(const ChartRecorder& recorded, const SweepMarks& marks, Formats formats);
    // A response chart (742 x 400) for the control limit u0; the caller
    // deletes it.
    ResponsePicture* (*newResponse)(double u0);
    // The lab report of the content.
    ReportFiles (*report)(const report::ReportContent& content, ReportFormats formats);
};

using PictureModuleEntry = const PictureModule* (*)();

}  // namespace modalsynth::pictures
