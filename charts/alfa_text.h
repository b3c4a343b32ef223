// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string_view>

// How an alfa is written for the user: the shortest text that reads back to
// the same 32-bit value ("8.25", never "8.25000000000000000" or
// "12.008000373840332"), with the given decimal separator.
QString AlfaText(float alfa, std::string_view separator = ".");

// The default name of a saved response picture: "response-alfa8.25.png".
QString ResponsePictureName(float alfa, const QString& extension);
