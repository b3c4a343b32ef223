// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_snapshot.h"

#include <string>
#include <string_view>
#include <vector>

// Everything of a parameter file that a command does not take from it: the
// list that --strict refuses and that the window's bar and the page's form
// show. Each item has one line of valid UTF-8 about it.
namespace modalsynth {

struct NotFromFile {
    enum class Kind {
        Absent,   // a key that is not optional and has no value in the file
        Unread,   // present but not read, or read only in part (FindUnreadValues)
        Skipped,  // a line of the file that the reader passes over
    };
    Kind kind;
    std::string what;    // "[Data] Ku", or "строка 4 «Ku 2»"
    std::string reason;  // why, in words
    std::string line;  // one line about it; for Unread, the warning ParameterWarnings gives
};

// Absent keys in table order, then unread values in table order, then skipped
// lines in the file's order. A line is skipped when it is neither blank, a
// comment, a section header nor a key line; when it is a header left without
// "]"; and, in a section of the table, when it repeats that section's header,
// stands in such a repeated section, repeats a key, or holds a key the section
// does not have; a key line before any section is skipped too. Sections that
// are not in the table are another program's and are not looked into.
std::vector<NotFromFile> ValuesNotFromFile(const ParameterSnapshot& snapshot, std::string_view separator);

}  // namespace modalsynth
