// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/report_identity.h"

#include "params/escaped_text.h"
#include "params/ini_lookup.h"
#include "params/parameter_table.h"

#include <utility>

namespace modalsynth {

// Collects the title-block fields from the parameter table's text rows, then lets values given by
// a front end replace three of them. Both paths pass through EscapedText, so the fields need no
// further escaping.
ReportIdentity ReadReportIdentity(std::string_view fileText)
{
    ReportIdentity identity;
    for (const ParameterSpec& spec : kParameterTable)
        if (spec.text != nullptr)
            identity.*spec.text = EscapedText(FindIniValue(fileText, spec.section, spec.key).text);
    return identity;
}

ReportIdentity WithGivenFields(ReportIdentity identity, const GivenReportFields& given)
{
    // The pairs hold pointers, so the assignment reaches `identity` itself. The test is for
    // presence: a given empty string still replaces the file's value.
    for (const auto& [field, value] : {std::pair(&identity.student, &given.student),
                                       std::pair(&identity.group, &given.group),
                                       std::pair(&identity.variant, &given.variant)})
        if (*value)
            *field = EscapedText(**value);
    return identity;
}

}  // namespace modalsynth
