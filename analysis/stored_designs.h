// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/pole_pattern.h"

#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::analysis {

struct DesignReport;

// One design kept for comparison: its pattern, alfa, figures, poles and
// step response (the curves of y and u as drawn).
struct StoredDesign {
    std::string name;
    PoleForm form = PoleForm::Binomial;
    double c2 = 3, c1 = 3;
    float alfa = 0;
    bool visible = true;
    std::optional<double> e, umax, overshootPercent, settlingTime5, trueDegreeOfStability;
    std::vector<std::complex<double>> designPoles, truePoles;
    struct Point {
        double t, value;
        bool operator==(const Point&) const = default;
    };
    std::vector<Point> y, u;
    bool operator==(const StoredDesign&) const = default;
};

// The default name of a stored design: "Баттерворта, alfa = 8.25".
std::string DefaultDesignName(PoleForm form, float alfa);

// The design of a report (with the pattern's shape) and its curves of y and
// u, under the default name.
StoredDesign StoreDesign(const DesignReport& report, PoleForm form, PatternShape shape,
                         std::vector<StoredDesign::Point> y, std::vector<StoredDesign::Point> u);

// The stored designs, at most kMost, in the order they were stored. They live
// while the program runs; a JSON file keeps them (formats/stored_designs_json.h,
// output/stored_designs_file.h).
class StoredDesigns {
public:
    static constexpr std::size_t kMost = 8;
    // The longest name a design may have, in characters.
    static constexpr std::size_t kMostNameCharacters = 200;

    const std::vector<StoredDesign>& All() const { return designs_; }
    // Keeps a design; false (and nothing kept) when kMost are kept already.
    bool Add(StoredDesign design);
    void Remove(std::size_t index);
    void Rename(std::size_t index, std::string name);
    void SetVisible(std::size_t index, bool visible);

    // Replaces the designs by these, the first kMost of them.
    void Replace(std::vector<StoredDesign> designs);

private:
    std::vector<StoredDesign> designs_;
};

}  // namespace modalsynth::analysis
