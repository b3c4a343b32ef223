// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QSlider>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The index of the swept alfa nearest to `alfa` in `swept` (ascending); of two
// as near, the lower. None when nothing is swept.
std::optional<std::size_t> NearestSweptIndex(const std::vector<float>& swept, float alfa);

// The alfa of the design view: a field where any alfa > 0 is typed (Enter
// takes it) and a slider over the sweep's own alfa values, with the sweep's
// range beside it and the reason a typed alfa is refused in a line of its own.
// The widgets belong to `window`, which lays them out.
class AlfaInput : public QObject {
    Q_OBJECT

public:
    explicit AlfaInput(QWidget* window);

    QLineEdit* Field() const { return field_; }
    QSlider* Slider() const { return slider_; }
    QLabel* Range() const { return range_; }
    QLabel* Problem() const { return problem_; }

    // Shows `alfa` in the field as taken, and the slider at the nearest swept alfa; then Chosen(alfa).
    void Choose(float alfa);
    // The slider stands at the swept alfa nearest to `alfa`, without Chosen.
    void MoveSliderTo(float alfa);
    // The slider runs over the sweep of `model` from now on.
    void TakeSweep(const modalsynth::ModelParameters& model);
    // Says why the alfa is not taken (empty: it is); Refused when it is not.
    void ShowProblem(const QString& reason);
    // Whether the alfa in the field is taken (no problem shown).
    bool Taken() const { return problem_->text().isEmpty(); }

signals:
    // An alfa chosen by the slider, typed, or handed to Choose.
    void Chosen(float alfa);
    // A problem is shown: the alfa in the field is not the one computed.
    void Refused();

private:
    void Typed();
    void ShowTaken(float alfa);

    std::vector<float> swept_;
    QLineEdit* field_;
    QSlider* slider_;
    QLabel* range_;
    QLabel* problem_;
};
