// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace modalsynth::cli {

// A class roster (--roster): a CSV file whose first line names the columns
// and whose columns are, in this order, the student's id (as the LMS knows
// it), name, group and variant; further columns are ignored. UTF-8 (with or
// without a byte-order mark) or, when its bytes are not UTF-8, Windows-1251;
// fields separated by ";" or ",", whichever the first line has more of.
struct RosterStudent {
    std::string id, name, group, variant;  // as UTF-8
    std::string key;                       // the name as matched (MatchedName)
};

struct Roster {
    std::vector<RosterStudent> students;
    std::string encoding;  // "UTF-8" or "Windows-1251"
    char separator = ',';
};

// The most students and bytes a roster may have.
inline constexpr std::size_t kMostRosterStudents = 10000;
inline constexpr std::size_t kMostRosterBytes = std::size_t{1} << 20;

// Reads the roster; a file that cannot be read, is not a regular file, is
// larger than the limits, has a line with fewer than four fields, an empty
// id or name, or two lines with the same id or the same matched name, is an
// ExitError (status 2) naming the file, the line and why.
Roster ReadRoster(const std::string& path);

// A name as it is matched: letters in lower case (Cyrillic and Latin), "ё"
// read as "е", runs of blanks (spaces, tabs, no-break spaces) as one space,
// none at either end.
std::string MatchedName(const std::string& name);

}  // namespace modalsynth::cli
