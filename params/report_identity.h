// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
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

// The fields a front end gives for one report (the command line's --student,
// --group, --variant; the page's title-block fields): each given one replaces
// the file's, made safe to show as the file's are.
struct GivenReportFields {
    std::optional<std::string> student, group, variant;
};
ReportIdentity WithGivenFields(ReportIdentity identity, const GivenReportFields& given);

}  // namespace modalsynth
