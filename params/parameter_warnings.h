// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_snapshot.h"
#include "params/parameter_table.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Warnings about what the reading rules make of a parameter file: values that
// are present but not read, or read only in part, and a byte-order mark
// (skipped, as every reader skips it). They
// inform; the values taken stay what the reader takes. Each warning is one
// line of valid UTF-8 (the file's bytes are shown escaped, see EscapedText).
namespace modalsynth {

struct UnreadValue {
    const ParameterSpec* spec;
    std::string text;    // the value as the reader takes it
    std::string reason;  // why, in words
    bool taken = false;  // read all the same: only the end of a long value was cut off
};

// The keys whose values are present but not read, or cut at the reader's
// limit, in table order.
std::vector<UnreadValue> FindUnreadValues(const ParameterSnapshot& snapshot, std::string_view separator);
// The same, of the file read now.
std::vector<UnreadValue> FindUnreadValues(const std::filesystem::path& file, std::string_view separator);

// One line about a value: section, key, the text, why, the default used.
std::string WarningLine(const UnreadValue& unread, std::string_view separator);

// Every warning about the text: its byte-order mark, then one line per value
// of FindUnreadValues, then the value beyond the float range that stops the
// read (BeyondFloatProblem), if any.
std::vector<std::string> ParameterWarnings(const ParameterSnapshot& snapshot, std::string_view separator);

}  // namespace modalsynth
