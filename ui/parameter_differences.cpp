// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/parameter_differences.h"

#include "params/parameter_table.h"
#include "params/parameter_value_text.h"

#include <QStringList>

namespace {

QString ValueText(const modalsynth::ParameterSpec& spec, const modalsynth::ModelParameters& model)
{
    return QString::fromStdString(modalsynth::ParameterValueText(spec, model));
}

}  // namespace

// Compares the displayed texts, not the stored values, so two values that format alike count as
// unchanged.
QString ParameterDifferences(const modalsynth::ModelParameters& before, const modalsynth::ModelParameters& after)
{
    QStringList changed;
    // Walking the table fixes the order of the result, whichever value was edited first.
    for (const modalsynth::ParameterSpec& spec : modalsynth::kParameterTable) {
        const QString old = ValueText(spec, before), now = ValueText(spec, after);
        if (old != now)
            changed << QString::fromUtf8(spec.key.data(), static_cast<qsizetype>(spec.key.size())) + " " + old +
                           QStringLiteral(" → ") + now;
    }
    // Joining an empty list gives an empty string, which tells the caller nothing changed.
    return changed.join(QStringLiteral(", "));
}
