// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design.h"
#include "analysis/design_analysis.h"
#include "ui/frequency_panel.h"
#include "ui/latest_request.h"
#include "ui/margins_panel.h"
#include "params/parameter_snapshot.h"
#include "ui/response_overlay_controls.h"
#include "ui/sweep_checks_runner.h"
#include "charts/trajectory_curves.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

// The requests of the design view. It keeps the parameter file as read last
// and the design asked for last; each request makes the design for an alfa
// and a pattern from that read and starts what is computed for it off the
// window's thread: the nominal run (handed to `show`), the frequency
// response, and, when the parameters differ from the design before, the
// sweep checks and the margins along alfa. The overlays of the run before are
// withdrawn and asked anew for the design asked for last once its run is in.
class DesignController {
public:
    // What the nominal run hands to the window's thread.
    struct Result {
        modalsynth::analysis::Design design;
        modalsynth::analysis::DesignReport report;
        std::shared_ptr<const TrajectoryCurves> curves;
    };
    using Show = std::function<void(const RequestOutcome<Result>&)>;

    // What a request changed against the design asked for before it.
    struct Change {
        std::optional<modalsynth::ModelParameters> before;  // none: the first design
        bool sweep = false;                                  // the swept alfa values differ
        bool parameters = false;                             // any parameter differs
    };

    DesignController(FrequencyPanel& frequency, MarginsPanel& margins, ResponseOverlayControls& overlays, Show show);

    // Reads `file` once more: the snapshot of every request from now on. The
    // reason, in Russian, when it cannot be read (no request is made then).
    std::optional<QString> Read(const std::filesystem::path& file);
    bool Readable() const { return snapshot_ != nullptr; }

    // Makes the design and starts its work; throws when the text read makes
    // no design, leaving the design before as it was.
    Change Request(float alfa, std::optional<modalsynth::PoleForm> form,
                   const modalsynth::analysis::DesignSettings& settings);
    const std::optional<modalsynth::analysis::Design>& Requested() const { return design_; }
    bool Busy() const { return runs_.Busy(); }
    SweepChecksRunner& Checks() { return checks_; }

private:
    FrequencyPanel& frequency_;
    MarginsPanel& margins_;
    ResponseOverlayControls& overlays_;
    std::shared_ptr<const modalsynth::ParameterSnapshot> snapshot_;
    std::optional<modalsynth::analysis::Design> design_;
    SweepChecksRunner checks_;
    LatestRequest<Result> runs_;  // last: its thread ends before the rest goes
};
