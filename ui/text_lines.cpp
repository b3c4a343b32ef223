// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/text_lines.h"

#include <QStringList>

// Joins the lines with a newline between neighbours and none after the last, so an empty vector
// gives an empty text.
QString TextLines(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    return text.join('\n');
}
