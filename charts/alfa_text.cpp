// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/alfa_text.h"

#include "params/shortest_text.h"

// Writes an alfa as its shortest round-trip text, swaps the point for the caller's separator, and
// builds the default picture name on that text.
QString AlfaText(float alfa, std::string_view separator)
{
    QString text = QString::fromStdString(modalsynth::ShortestText(alfa));
    text.replace(QLatin1Char('.'), QString::fromUtf8(separator.data(), static_cast<qsizetype>(separator.size())));
    return text;
}

QString ResponsePictureName(float alfa, const QString& extension)
{
    return QStringLiteral("response-alfa") + AlfaText(alfa) + "." + extension;
}
