#pragma once

#include "parameter_table.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the reading rules make of a parameter's value text, in words: for the
// command line's warnings and for the editor.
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

// A value as the file would hold it under the separator: 0.1 is "0,1" under a
// comma, 10 is "10".
std::string RegionalText(double value, std::string_view separator);

struct UnreadValue {
    const ParameterSpec* spec;
    std::string text;
    std::string reason;
};

// The keys of the file whose values are present but not read, in table order.
std::vector<UnreadValue> FindUnreadValues(const std::filesystem::path& file, std::string_view separator);

// One line about an unread value: section, key, the text, why, the default used.
std::string WarningLine(const UnreadValue& unread, std::string_view separator);

}  // namespace modalsynth
