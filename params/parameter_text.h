// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_table.h"

#include <optional>
#include <string>
#include <string_view>

// What the reading rules make of a parameter's value text, in words: for the
// warnings (parameter_warnings.h) and for the editor.
namespace modalsynth {

// Why a value text present in the file is not read as the key's value under
// the decimal separator `separator`; nothing when it is read. (An empty text
// takes the default by design and is not reported.)
std::optional<std::string> UnreadableReason(const ParameterSpec& spec, std::string_view text,
                                            std::string_view separator);

// Why the editor cannot save a typed text for the key: empty, unreadable, or
// beyond what the key can hold; nothing when the text is fine.
std::optional<std::string> EditorProblem(const ParameterSpec& spec, std::string_view text,
                                         std::string_view separator);

// The text rewritten with the regional decimal separator, when the other
// separator is all that keeps it from being read; nothing otherwise.
std::optional<std::string> InRegionalFormat(const ParameterSpec& spec, std::string_view text,
                                            std::string_view separator);

// The index of a choice's name among its choices, without regard to ASCII
// letter case; nothing for another text.
std::optional<std::size_t> ChoiceIndex(const ParameterSpec& spec, std::string_view text);

// What a missing key takes, as the file would hold it.
std::string DefaultText(const ParameterSpec& spec, std::string_view separator);

// A value as the file would hold it under the separator: 0.1 is "0,1" under a
// comma, 10 is "10".
std::string RegionalText(double value, std::string_view separator);

}  // namespace modalsynth
