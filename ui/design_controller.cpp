// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design_controller.h"

#include "engine/failure_reason.h"
#include "params/parameter_table.h"

namespace {

// Exact comparison of the start, end and step of the sweep: the slightest change counts as another
// sweep.
bool SameSweep(const modalsynth::ModelParameters& a, const modalsynth::ModelParameters& b)
{
    return a.alfa1 == b.alfa1 && a.alfa2 == b.alfa2 && a.alfastep == b.alfastep;
}

// Goes through the parameter table, so a parameter added there is compared without a change here.
bool SameParameters(const modalsynth::ModelParameters& a, const modalsynth::ModelParameters& b)
{
    for (const modalsynth::ParameterSpec& spec : modalsynth::kParameterTable)
        if (modalsynth::ValueInModel(spec, a) != modalsynth::ValueInModel(spec, b))
            return false;
    return true;
}

}  // namespace

// The callback can rely on design_, because runs_ gets work only from Request, after design_ is
// set. It takes design_ and not the outcome's design, and does so for a failed run too.
DesignController::DesignController(FrequencyPanel& frequency, MarginsPanel& margins,
                                   ResponseOverlayControls& overlays, Show show)
    : frequency_(frequency),
      margins_(margins),
      overlays_(overlays),
      runs_([this, show = std::move(show)](const RequestOutcome<Result>& outcome) {
          // The overlays follow the nominal response of the latest alfa.
          overlays_.Request(*design_);
          show(outcome);
      })
{
}

std::optional<QString> DesignController::Read(const std::filesystem::path& file)
{
    try {
        // Each read makes a new immutable snapshot. Designs already under way hold the old one
        // through their own pointer, and the next Request sees a different pointer and makes its
        // design anew, even if the file's text is the same.
        snapshot_ = std::make_shared<const modalsynth::ParameterSnapshot>(modalsynth::ReadParameterSnapshot(file));
    } catch (const std::exception&) {
        // The earlier snapshot is dropped, so Readable() turns false; design_ stays as it was.
        snapshot_.reset();
        return QString::fromStdString(modalsynth::FailureReason(std::current_exception()));
    }
    return std::nullopt;
}

DesignController::Change DesignController::Request(float alfa, std::optional<modalsynth::PoleForm> form,
                                                   const modalsynth::analysis::DesignSettings& settings)
{
    Change change;
    // Copied now, because design_ is replaced below and the comparisons need the old model.
    if (design_)
        change.before = design_->model;
    // The same read and pattern (a slider step): the model is kept, not read again.
    design_ = design_ && design_->snapshot == snapshot_ && design_->formChoice == form
                  ? modalsynth::analysis::WithAlfa(*design_, alfa)
                  : modalsynth::analysis::MakeDesign(snapshot_, form, alfa);
    design_->settings = settings;
    const modalsynth::analysis::Design& design = *design_;
    change.sweep = !change.before || !SameSweep(*change.before, design.model);
    change.parameters = !change.before || !SameParameters(*change.before, design.model);
    // A mere step of alfa leaves the parameters equal, so the sweep checks and the margins along
    // alfa are not computed again.
    if (change.parameters) {
        checks_.Request(design.model);
        margins_.Request(design);
    }
    frequency_.Request(design);
    overlays_.Withdraw();
    // `design` is a reference to design_, but the capture copies the object: the job runs on
    // another thread while a later Request may overwrite design_.
    runs_.Submit([design](std::stop_token stop) {
        auto curves = std::make_shared<TrajectoryCurves>();
        modalsynth::analysis::DesignReport report =
            modalsynth::analysis::AnalyseDesign(design.model, design.alfa, curves.get(), stop);
        return Result{design, std::move(report), std::move(curves)};
    });
    return change;
}
