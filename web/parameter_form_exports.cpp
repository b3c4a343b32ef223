// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's parameter form needs from the parameter file's own code:
// the table of keys (labels, units, defaults), a key's value as the reader
// finds it, the text with one value changed (everything else kept), and the
// values the reader does not take, with its reasons. Each returns a text
// owned by the module, valid until the next call.
#include "params/ini_lookup.h"
#include "params/ini_update.h"
#include "params/number_text.h"
#include "params/parameter_table.h"
#include "params/parameter_warnings.h"
#include "params/values_not_from_file.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace {

using namespace modalsynth;

std::string returned;

const char* Return(std::string text)
{
    returned = std::move(text);
    return returned.c_str();
}

const char* KindName(ParameterSpec::Kind kind)
{
    switch (kind) {
    case ParameterSpec::Kind::Real: return "real";
    case ParameterSpec::Kind::Integer: return "integer";
    case ParameterSpec::Kind::Choice: return "choice";
    case ParameterSpec::Kind::Text: return "text";
    }
    return "";
}

}  // namespace

extern "C" {

// [{section, key, kind, default, label, unit, choices, optional}] in file order.
EMSCRIPTEN_KEEPALIVE const char* modalsynth_parameter_table()
{
    nlohmann::json table = nlohmann::json::array();
    for (const ParameterSpec& spec : kParameterTable) {
        nlohmann::json choices = nlohmann::json::array();
        for (std::string_view choice : spec.choices)
            choices.push_back(choice);
        table.push_back({{"section", spec.section}, {"key", spec.key}, {"kind", KindName(spec.kind)},
                         {"default", spec.defaultValue}, {"label", spec.label}, {"unit", spec.unit},
                         {"choices", choices}, {"optional", spec.optional}});
    }
    return Return(table.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

EMSCRIPTEN_KEEPALIVE const char* modalsynth_parameter_value(const char* text, const char* section, const char* key)
{
    return Return(FindIniValue(text, section, key).text);
}

EMSCRIPTEN_KEEPALIVE const char* modalsynth_update_parameter(const char* text, const char* section, const char* key,
                                                             const char* value)
{
    const std::array changes{IniChange{section, key, value}};
    return Return(UpdateIniText(text, changes));
}

// [{section, key, text, reason, taken}] of the parameter file at `path`,
// read under the host's decimal separator: its values not read, then
// [{what, reason}] of its lines the reader passes over (ValuesNotFromFile,
// as the window's bar shows them).
EMSCRIPTEN_KEEPALIVE const char* modalsynth_parameter_problems(const char* path)
{
    nlohmann::json problems = nlohmann::json::array();
    const ParameterSnapshot snapshot = ReadParameterSnapshot(std::filesystem::path(path));
    for (const UnreadValue& unread : FindUnreadValues(snapshot, DecimalSeparator()))
        problems.push_back({{"section", unread.spec->section}, {"key", unread.spec->key}, {"text", unread.text},
                            {"reason", unread.reason}, {"taken", unread.taken}});
    for (const NotFromFile& item : ValuesNotFromFile(snapshot, DecimalSeparator()))
        if (item.kind == NotFromFile::Kind::Skipped)
            problems.push_back({{"what", item.what}, {"reason", item.reason}});
    return Return(problems.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // extern "C"
