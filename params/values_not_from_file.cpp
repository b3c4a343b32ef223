// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/values_not_from_file.h"

#include "params/escaped_text.h"
#include "params/ini_lookup.h"
#include "params/ini_syntax.h"
#include "params/parameter_table.h"
#include "params/parameter_text.h"
#include "params/parameter_warnings.h"

#include <optional>
#include <set>

namespace modalsynth {
namespace {

// How much of a skipped line its item shows, in bytes.
constexpr std::size_t kShownBytes = 60;

// The label that Absent and Unread items carry in `what`.
std::string Named(std::string_view section, std::string_view key)
{
    return "[" + std::string(section) + "] " + std::string(key);
}

// The table's spelling of a section name, when the table has that section.
std::optional<std::string_view> TableSection(std::string_view name)
{
    // The view returned belongs to the table and not to the file's text, so differently spelled
    // headers of one section give equal views and can be compared with == or kept in a set.
    for (const ParameterSpec& spec : kParameterTable)
        if (ini::SameName(spec.section, name))
            return spec.section;
    return std::nullopt;
}

// The section is compared exactly, so it must be in the table's spelling, as TableSection returns
// it; only the key is matched by SameName.
const ParameterSpec* TableKey(std::string_view section, std::string_view key)
{
    for (const ParameterSpec& spec : kParameterTable)
        if (spec.section == section && ini::SameName(spec.key, key))
            return &spec;
    return nullptr;
}

// Why the reader passes over each line of the text it passes over, in order.
void AddSkippedLines(std::string_view text, std::vector<NotFromFile>& items)
{
    // Where a line stands: before any section (or after a header without
    // "]"), in the first section of a table name, in a repeat of one, or in
    // a section the table does not have.
    enum class Place { Outside, Read, Repeated, Other } place = Place::Outside;
    std::string_view section;
    std::set<std::string_view> seenSections;
    // Rows are remembered by address, so a key repeated in another spelling that SameName accepts
    // still counts as a repeat.
    std::set<const ParameterSpec*> seenKeys;
    const std::vector<ini::LineSpan> lines = ini::SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        const std::string_view content = ini::Trim(line);
        if (content.empty() || content.front() == ';')
            continue;
        const ini::Line kind = ini::Classify(line);
        // Inside a section the table lacks, lines are passed over without an item until the next
        // header, even one without "]".
        if (place == Place::Other && kind.kind != ini::Line::Kind::Header)
            continue;
        std::string reason;
        if (kind.kind == ini::Line::Kind::Other) {
            reason = "не заголовок раздела, не «ключ=значение» и не комментарий";
        } else if (kind.kind == ini::Line::Kind::Header && !kind.closedHeader) {
            // An unclosed header ends the current section for this scan: key lines after it are
            // reported as outside any section until a closed header comes.
            place = Place::Outside;
            reason = "заголовок раздела без «]»";
        } else if (kind.kind == ini::Line::Kind::Header) {
            const std::optional<std::string_view> known = TableSection(kind.name);
            // The insert succeeds only for the first header of a known section, which makes it
            // Read; a second [Data] fails to insert and becomes Repeated.
            place = !known ? Place::Other : seenSections.insert(*known).second ? Place::Read : Place::Repeated;
            section = known.value_or("");
            if (place == Place::Repeated)
                reason = "раздел [" + std::string(section) + "] повторен, читается только первый";
        } else if (place == Place::Outside) {
            reason = "ключ вне раздела";
        } else if (place == Place::Repeated) {
            reason = "ключ повторного раздела [" + std::string(section) + "]";
        } else if (place == Place::Read) {
            const ParameterSpec* spec = TableKey(section, kind.name);
            // For "Ku=1" and then "Ku=2" in one section, the first line inserts the row and gives
            // no reason; the second finds it there and is reported.
            if (spec == nullptr)
                reason = "в разделе [" + std::string(section) + "] нет такого ключа";
            else if (!seenKeys.insert(spec).second)
                reason = "ключ " + std::string(spec->key) + " повторен, читается первый";
        }
        // No reason means that the line is a key that is read, the first header of a known
        // section, or the header of an unknown one.
        if (reason.empty())
            continue;
        // The index counts from 0, the line numbers shown to the user from 1.
        const std::string what = "строка " + std::to_string(i + 1) + " «" + EscapedText(content, kShownBytes) + "»";
        // The warning is put together before `reason` is moved into the item below.
        std::string warning = "Предупреждение: " + what + " пропущена (" + reason + ")";
        items.push_back({NotFromFile::Kind::Skipped, what, std::move(reason), std::move(warning)});
    }
}

}  // namespace

std::vector<NotFromFile> ValuesNotFromFile(const ParameterSnapshot& snapshot, std::string_view separator)
{
    std::vector<NotFromFile> items;
    for (const ParameterSpec& spec : kParameterTable) {
        // A key written with nothing after "=" has an empty text too, so it counts as absent just
        // like a missing one.
        if (spec.optional || !FindIniValue(snapshot.text, spec.section, spec.key).text.empty())
            continue;
        const std::string reason = "значения нет в файле";
        items.push_back({NotFromFile::Kind::Absent, Named(spec.section, spec.key), reason,
                         "Предупреждение: " + Named(spec.section, spec.key) + " — " + reason +
                             ", взято значение по умолчанию " + DefaultText(spec, separator)});
    }
    for (const UnreadValue& unread : FindUnreadValues(snapshot, separator))
        items.push_back({NotFromFile::Kind::Unread, Named(unread.spec->section, unread.spec->key), unread.reason,
                         WarningLine(unread, separator)});
    // The skipped lines must come last, after the two groups in table order, to keep the order the
    // header promises.
    AddSkippedLines(snapshot.text, items);
    return items;
}

}  // namespace modalsynth
