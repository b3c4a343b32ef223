// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/ini_update.h"

#include "params/ini_syntax.h"

#include <optional>
#include <vector>

namespace modalsynth {
namespace {

// The text's first line break, "\n" when it has none.
std::string_view LineBreak(std::string_view text)
{
    // Whichever break character comes first decides for the whole text, so keys added to a file
    // with mixed endings follow its first line.
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return "\n";
    // compare clamps its two bytes to what is left, so a lone "\r" as the last byte is read as
    // "\r" and not past the end. The result may be a view into text, which must outlive it.
    return text.compare(at, 2, "\r\n") == 0 ? "\r\n" : text.substr(at, 1);
}

// A replacement value within the line, between its blanks and quotes.
std::string WithValue(std::string_view line, std::size_t valueStart, const std::string& value)
{
    // For the line `A = "x" ` valueStart is 3; from moves to 4 and to moves back to 7, the quotes
    // then narrow them to 5 and 6, and the result is `A = "` + value + `" `.
    std::size_t from = valueStart;
    while (from < line.size() && ini::IsBlank(line[from]))
        ++from;
    std::size_t to = line.size();
    while (to > from && ini::IsBlank(line[to - 1]))
        --to;
    // The length test stops a single quote character from counting as both the opening and the
    // closing one.
    const bool quoted = to - from >= 2 && (line[from] == '"' || line[from] == '\'') && line[to - 1] == line[from];
    if (quoted) {
        ++from;
        --to;
    }
    return std::string(line.substr(0, from)) + value + std::string(line.substr(to));
}

struct Found {
    std::optional<std::size_t> sectionHeader;  // line index of the section's header
    std::size_t lastFilled = 0;                 // last line of the section holding anything
    std::optional<std::size_t> keyLine;
    // Counted from the start of the key's line, not of the text.
    std::size_t valueStart = 0;
};

Found Find(std::string_view text, const std::vector<ini::LineSpan>& lines, std::string_view section, std::string_view key)
{
    Found found;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        const ini::Line kind = ini::Classify(line);
        if (kind.kind == ini::Line::Kind::Header) {
            if (inSection)
                break;  // any header ends the section; a repeated one is never searched
            // A header without "]" ends a running section but opens none, so the keys below it
            // belong to no section.
            if (kind.closedHeader && ini::SameName(kind.name, section)) {
                inSection = true;
                found.sectionHeader = found.lastFilled = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        // Comment lines count as filled and blank ones don't, so an added key lands above the
        // blank lines that separate this section from the next.
        if (!ini::Trim(line).empty())
            found.lastFilled = i;
        if (kind.kind == ini::Line::Kind::Key && ini::SameName(kind.name, key)) {
            found.keyLine = i;
            found.valueStart = kind.valueStart;
            break;
        }
    }
    return found;
}

std::string UpdateOne(std::string_view text, const IniChange& change)
{
    // The spans are offsets into text. They also hold for the copy in out, because a single edit
    // is made to it.
    const std::vector<ini::LineSpan> lines = ini::SplitLines(text);
    const Found found = Find(text, lines, change.section, change.key);
    const std::string keyLine = std::string(change.key) + "=" + change.value;
    const std::string_view lineBreak = LineBreak(text);
    std::string out(text);
    if (found.keyLine) {
        const ini::LineSpan& at = lines[*found.keyLine];
        const std::string_view line = text.substr(at.begin, at.end - at.begin);
        out.replace(at.begin, at.end - at.begin, WithValue(line, found.valueStart, change.value));
    } else if (found.sectionHeader) {
        const ini::LineSpan& after = lines[found.lastFilled];
        // Only a line that reaches the end of the text has next equal to end. "[A]\nx=1" then
        // becomes "[A]\nx=1\ny=2": the break goes in front of the new key and the text still ends
        // without one.
        if (after.next == after.end)  // the last line of the text has no line break yet
            out.insert(after.end, std::string(lineBreak) + keyLine);
        else
            out.insert(after.next, keyLine + std::string(lineBreak));
    } else {
        // An unfinished last line is closed first, or the new header would be glued to it.
        if (!out.empty() && !ini::IsLineEnd(out.back()))
            out += lineBreak;
        out += "[" + std::string(change.section) + "]" + std::string(lineBreak) + keyLine + std::string(lineBreak);
    }
    return out;
}

}  // namespace

std::string UpdateIniText(std::string_view text, std::span<const IniChange> changes)
{
    // Changes build on one another: on an empty text, a=1 and b=2 for a missing section S give
    // "[S]\na=1\nb=2\n", since the second change finds the section the first one added.
    std::string out(text);
    for (const IniChange& change : changes)
        out = UpdateOne(out, change);
    return out;
}

}  // namespace modalsynth
