// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/alfa_input.h"

#include "charts/alfa_text.h"
#include "params/number_text.h"
#include "analysis/swept_alfas.h"

#include <algorithm>
#include <cmath>

namespace {

// The slider's keys: one swept alfa per arrow, ten per PageUp/PageDown.
constexpr int kPageStep = 10;

// The type selector puts the red border on line edits alone, so other widgets styled through the
// field do not get one.
const QString kProblemFrame = QStringLiteral("QLineEdit { border: 2px solid #d00000; }");

}  // namespace

// Binary search, so `swept` must be ascending. With {1, 2, 3}, 2.5 finds 3 first, lies as near to
// 2, and gives index 1; 9 runs past the end and gives the last index, 2; 0.5 gives 0.
std::optional<std::size_t> NearestSweptIndex(const std::vector<float>& swept, float alfa)
{
    if (swept.empty())
        return std::nullopt;
    const auto after = std::lower_bound(swept.begin(), swept.end(), alfa);
    auto nearest = after == swept.end() ? after - 1 : after;
    // Only an alfa between two swept values has a neighbour on both sides to compare; the two
    // guards also keep the iterators inside the vector. `<=` settles a tie for the lower one.
    if (after != swept.begin() && after != swept.end() && alfa - *(after - 1) <= *after - alfa)
        nearest = after - 1;
    return static_cast<std::size_t>(nearest - swept.begin());
}

AlfaInput::AlfaInput(QWidget* window) : QObject(window)
{
    field_ = new QLineEdit(window);
    field_->setObjectName(QStringLiteral("alfaEdit"));
    field_->setMaximumWidth(120);
    slider_ = new QSlider(Qt::Horizontal, window);
    slider_->setObjectName(QStringLiteral("alfaSlider"));
    slider_->setSingleStep(1);
    slider_->setPageStep(kPageStep);
    range_ = new QLabel(window);
    // The reason a typed alfa is not taken, in a line of its own that is
    // always there, so nothing moves when it appears.
    problem_ = new QLabel(window);
    problem_->setObjectName(QStringLiteral("alfaProblem"));
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->setMinimumHeight(problem_->fontMetrics().height());

    // Reached when the slider is moved by the user: MoveSliderTo and TakeSweep block the signal.
    // Until a sweep is taken swept_ is empty while the slider still has a range, hence the check
    // of the index.
    connect(slider_, &QSlider::valueChanged, this, [this](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= swept_.size())
            return;
        const float alfa = swept_[static_cast<std::size_t>(index)];
        ShowTaken(alfa);
        emit Chosen(alfa);
    });
    connect(field_, &QLineEdit::returnPressed, this, &AlfaInput::Typed);
}

// The field, the mark and the slider are settled before Chosen goes out, so a receiver that asks
// Taken() gets true.
void AlfaInput::Choose(float alfa)
{
    ShowTaken(alfa);
    MoveSliderTo(alfa);
    emit Chosen(alfa);
}

void AlfaInput::ShowTaken(float alfa)
{
    // Written with the separator that Typed() hands to its parser, so pressing Enter on a text
    // shown here reads it back.
    field_->setText(AlfaText(alfa, modalsynth::DecimalSeparator()));
    ShowProblem({});
}

void AlfaInput::MoveSliderTo(float alfa)
{
    if (const std::optional<std::size_t> nearest = NearestSweptIndex(swept_, alfa)) {
        // Without the block, valueChanged would overwrite the field with the swept value and emit
        // a second Chosen. With 2 and 3 swept, a typed 2.4 puts the slider at 2 and stays 2.4 in
        // the field.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(*nearest));
    }
}

void AlfaInput::TakeSweep(const modalsynth::ModelParameters& model)
{
    swept_ = modalsynth::analysis::SweptAlfas(model);
    // setRange may clamp the slider's position, and that must not choose an alfa. The position is
    // kept as an index, not as an alfa, so MoveSliderTo has to be called to put it at a given alfa
    // of the new sweep.
    const QSignalBlocker quiet(slider_);
    slider_->setEnabled(!swept_.empty());
    // Positions are indices into swept_: 5 values give 0 to 4. An empty sweep gives 0 to 0 on a
    // disabled slider.
    slider_->setRange(0, std::max(0, static_cast<int>(swept_.size()) - 1));
    range_->setText(QStringLiteral("[%1; %2), шаг %3: %4 знач.")
                        .arg(AlfaText(model.alfa1), AlfaText(model.alfa2), AlfaText(model.alfastep))
                        .arg(swept_.size()));
}

void AlfaInput::Typed()
{
    const QString text = field_->text();
    const std::string separator = modalsynth::DecimalSeparator();
    const auto typed = modalsynth::TextToExtended(text.toStdString(), separator);
    // Asked before the parser's status is looked at, so that an empty field gets its own message
    // and not the one about text that is no number.
    if (text.trimmed().isEmpty()) {
        ShowProblem(QStringLiteral("Введите alfa: число больше 0"));
        return;
    }
    if (typed.status == modalsynth::RealStatus::NotNumber) {
        ShowProblem(QStringLiteral("«%1» — не число; десятичный разделитель: «%2»")
                        .arg(text, QString::fromStdString(separator)));
        return;
    }
    // The design works with a float, so a number the parser accepts is refused too when it becomes
    // infinite as a float, as 1e39 does.
    if (typed.status == modalsynth::RealStatus::OutOfRange || !std::isfinite(static_cast<float>(typed.value))) {
        ShowProblem(QStringLiteral("alfa = %1 вне диапазона 32-битных чисел (до 3,4·10^38)").arg(text.trimmed()));
        return;
    }
    if (!(typed.value > 0)) {
        ShowProblem(QStringLiteral("alfa должна быть больше 0"));
        return;
    }
    // The design computed is the typed alfa itself; the slider shows the
    // nearest swept one.
    const auto alfa = static_cast<float>(typed.value);
    ShowProblem({});
    MoveSliderTo(alfa);
    emit Chosen(alfa);
}

// An empty reason clears the mark; whoever computes keeps the results marked
// as not current until the design asked for is shown.
void AlfaInput::ShowProblem(const QString& reason)
{
    problem_->setText(reason);
    field_->setStyleSheet(reason.isEmpty() ? QString() : kProblemFrame);
    // Sent after the text is set, so receivers find Taken() false; each refusal sends it, even
    // when the same reason is shown again.
    if (!reason.isEmpty())
        emit Refused();
}
