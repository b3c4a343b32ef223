// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace modalsynth {

// Who hands the report in, for its title block: the [Report] keys of the
// parameter file (all optional, any one-line text), each empty when absent.
struct ReportIdentity {
    std::string student, group, variant, teacher, course;
};

// The [Report] values of the file's text, each made safe to show (EscapedText).
ReportIdentity ReadReportIdentity(std::string_view fileText);

}  // namespace modalsynth
