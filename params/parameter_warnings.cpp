// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_warnings.h"

#include "params/escaped_text.h"
#include "params/ini_lookup.h"
#include "params/ini_syntax.h"
#include "params/parameter_reading.h"
#include "params/parameter_text.h"

namespace modalsynth {
namespace {

// How much of a text a warning shows, in bytes.
constexpr std::size_t kShownBytes = 60;

// Built from kMaxValueLength when the program starts, so both numbers in the message follow the
// reader's limit if it changes.
const std::string kCutReason =
    "значение длиннее " + std::to_string(kMaxValueLength) + " байт, прочитаны первые " + std::to_string(kMaxValueLength);

// Joins the problems of one value into a single text: two reasons come out as "a; b", and the
// first gets no separator before it.
void AddReason(std::string& reasons, std::string_view reason)
{
    if (!reasons.empty())
        reasons += "; ";
    reasons += reason;
}

std::string ByteOrderMarkWarning(const ParameterSnapshot& snapshot)
{
    return "Предупреждение: файл «" + EscapedText(snapshot.file.string()) +
           "» начинается с метки порядка байтов (BOM); она пропущена, значения прочитаны после нее";
}

}  // namespace

// The checks on a value are independent, so one value can collect several reasons; a row with none
// is left out.
std::vector<UnreadValue> FindUnreadValues(const ParameterSnapshot& snapshot, std::string_view separator)
{
    std::vector<UnreadValue> unread;
    for (const ParameterSpec& spec : kParameterTable) {
        IniValue value = FindIniValue(snapshot.text, spec.section, spec.key);
        std::string reasons;
        if (value.cut)
            AddReason(reasons, kCutReason);
        if (value.text.find('\0') != std::string::npos)
            AddReason(reasons, "в значении нулевой байт");
        const std::optional<std::string> unreadable = UnreadableReason(spec, value.text, separator);
        if (unreadable)
            AddReason(reasons, *unreadable);
        // Only the row bound to ModelParameters::form gets this check, so a problem of the custom
        // shape, which is looked for in the whole snapshot, is reported once and not at every key.
        const std::optional<std::string> unstable =
            spec.choice == &ModelParameters::form ? CustomShapeProblem(snapshot, separator) : std::nullopt;
        if (unstable)
            AddReason(reasons, *unstable);
        // The last field is `taken`: a cut or a null byte alone leaves it true, an unreadable text
        // or a shape problem makes it false. The text is moved here because the checks above still
        // need it. The spec pointer refers to the row in kParameterTable and is not owned.
        if (!reasons.empty())
            unread.push_back({&spec, std::move(value.text), std::move(reasons), !unreadable && !unstable});
    }
    return unread;
}

std::vector<UnreadValue> FindUnreadValues(const std::filesystem::path& file, std::string_view separator)
{
    return FindUnreadValues(ReadParameterSnapshot(file), separator);
}

std::string WarningLine(const UnreadValue& unread, std::string_view separator)
{
    const std::string head = "Предупреждение: [" + std::string(unread.spec->section) + "] " +
                             std::string(unread.spec->key) + "=" + EscapedText(unread.text, kShownBytes);
    // A value that was taken gets no mention of a default, since none replaced it.
    if (unread.taken)
        return head + " прочитано не полностью (" + unread.reason + ")";
    return head + " не прочитано (" + unread.reason + "), взято значение по умолчанию " +
           DefaultText(*unread.spec, separator);
}

std::vector<std::string> ParameterWarnings(const ParameterSnapshot& snapshot, std::string_view separator)
{
    std::vector<std::string> lines;
    if (ini::ContentStart(snapshot.text) != 0)
        lines.push_back(ByteOrderMarkWarning(snapshot));
    for (const UnreadValue& unread : FindUnreadValues(snapshot, separator))
        lines.push_back(WarningLine(unread, separator));
    if (std::optional<std::string> beyond = BeyondFloatProblem(snapshot, separator))
        lines.push_back(std::move(*beyond));
    return lines;
}

}  // namespace modalsynth
