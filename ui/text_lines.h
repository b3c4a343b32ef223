// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <vector>

// The lines (UTF-8) as one text for a text pane, one per line.
QString TextLines(const std::vector<std::string>& lines);
