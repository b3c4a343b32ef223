// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/roster.h"

#include "cli/csv_records.h"
#include "cli/path_checks.h"
#include "output/exit_error.h"
#include "output/system_text.h"
#include "params/escaped_text.h"
#include "params/whole_file_read.h"

#include <algorithm>
#include <array>
#include <map>

namespace modalsynth::cli {
namespace {

// The code points of Windows-1251's bytes 0x80 to 0xBF; 0xC0 to 0xFF are А to я.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Picks the sequence length by the size of the code point, then puts six bits in each trailing
// byte. For example 0x0410 is below 0x800: 0xC0 | 0x10 gives 0xD0 and 0x80 | 0x10 gives 0x90. It
// does not check for surrogates or values past U+10FFFF, so callers must pass valid code points.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of UTF-8 text, or nothing when it is not valid UTF-8
// (overlong forms, surrogates and code points past U+10FFFF included).
std::optional<std::u32string> Utf8CodePoints(std::string_view text)
{
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The leading bits give the sequence length; 0 marks a byte that cannot start one, such as
        // a stray continuation byte 10xxxxxx.
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        // Also stops a sequence cut off by the end of the text, so the loop below cannot read past
        // it.
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        // The shift leaves just the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3
        // and 0x07 for 4.
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // Indexed by length, the least code point that needs that many bytes; entry 0 only fills
        // the place. The bytes 0xC0 0x80 decode to 0, below 0x80, and are refused as overlong.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        points += c;
        i += length;
    }
    return points;
}

// Cannot fail, as each byte has a mapping; 0x98 becomes the replacement character U+FFFD. The
// upper quarter is an offset from U+0410: 0xE0 gives 0x0410 + 0x20 = 0x0430.
std::string FromCp1251(std::string_view bytes)
{
    std::string out;
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        AppendUtf8(out, byte < 0x80 ? char32_t{byte} : byte < 0xC0 ? char32_t{kCp1251High[byte - 0x80]}
                                                                   : char32_t{0x0410u + (byte - 0xC0u)});
    }
    return out;
}

// The separator the header line has more of outside quotes.
char SeparatorOf(std::string_view text)
{
    std::size_t semicolons = 0, commas = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '\n' && !quoted)
            break;
        // A doubled quote inside a quoted field flips the state twice and so leaves it as it was.
        // A line break within quotes does not end the header.
        quoted = c == '"' ? !quoted : quoted;
        semicolons += !quoted && c == ';';
        commas += !quoted && c == ',';
    }
    // A tie, including a header with neither character, goes to the comma.
    return semicolons > commas ? ';' : ',';
}

// Strips spaces and tabs only; a no-break space stays. Text of nothing but blanks gives an empty
// string, and otherwise the last kept character is at or after the first, so the length is at
// least 1.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string MatchedName(const std::string& name)
{
    std::string out;
    // A blank is remembered here and written only when another character follows, which collapses
    // runs and drops trailing blanks; leading ones are dropped because `out` is still empty then.
    bool blank = false;
    // Not UTF-8 (a title block read from a PDF is), matched byte for byte.
    const std::optional<std::u32string> points = Utf8CodePoints(name);
    if (!points)
        return name;
    for (char32_t c : *points) {
        if (c == ' ' || c == '\t' || c == 0x00A0 || c == '\n' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        else if (c >= 0x0410 && c <= 0x042F)
            c += 0x20;
        // Ё (0x0401) lies outside the range А to Я lowered above, so both of its cases are mapped
        // here straight to е (0x0435).
        if (c == 0x0401 || c == 0x0451)
            c = 0x0435;
        AppendUtf8(out, c);
    }
    return out;
}

Roster ReadRoster(const std::string& path)
{
    // Always throws, so the code after each call may rely on the condition having been ruled out.
    const auto fail = [&path](const std::string& reason) {
        throw ExitError(kExitError, "Список группы " + ShownPath(path) + ": " + reason);
    };
    CheckReadableFile(path, "список группы");
    const WholeFileRead read = ReadWholeFileOnce(path);
    if (read.error != 0)
        fail("не читается: " + SystemReason(read.error));
    if (read.bytes.size() > kMostRosterBytes)
        fail("файл больше " + std::to_string(kMostRosterBytes >> 20) + " МиБ — это не список группы");
    Roster roster;
    std::string_view bytes = read.bytes;
    // Dropped before decoding so that the mark does not become part of the first header field.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // UTF-8 has to be tried first: the Windows-1251 conversion accepts any bytes and could never
    // reject a file. Plain ASCII is therefore reported as UTF-8.
    const bool utf8 = Utf8CodePoints(bytes).has_value();
    roster.encoding = utf8 ? "UTF-8" : "Windows-1251";
    const std::string text = utf8 ? std::string(bytes) : FromCp1251(bytes);
    roster.separator = SeparatorOf(text);
    const std::vector<std::vector<std::string>> records = CsvRecords(text, roster.separator);
    if (records.size() < 2)
        fail("нет ни одного студента: первая строка — заголовок, далее строки «номер студента" +
             std::string(1, roster.separator) + "ФИО" + roster.separator + "группа" + roster.separator + "вариант»");
    std::map<std::string, std::size_t> ids, names;
    // Record 0 is the header; it is skipped without checking its column names, so the order of the
    // columns alone decides their meaning.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& record = records[r];
        // A blank line is passed over but still counts in the numbers shown in messages.
        if (record.size() == 1 && Trimmed(record[0]).empty())
            continue;
        const std::string line = "строка " + std::to_string(r + 1);
        if (record.size() < 4)
            fail(line + ": полей " + std::to_string(record.size()) +
                 ", а нужно четыре: номер студента, ФИО, группа, вариант");
        // Tested before adding, so exactly kMostRosterStudents students are accepted and the next
        // one fails.
        if (roster.students.size() == kMostRosterStudents)
            fail("студентов больше " + std::to_string(kMostRosterStudents));
        RosterStudent student{Trimmed(record[0]), Trimmed(record[1]), Trimmed(record[2]), Trimmed(record[3]), {}};
        student.key = MatchedName(student.name);
        // The key is tested rather than the name: a name made only of no-break spaces survives
        // Trimmed, yet its key is empty.
        if (student.id.empty() || student.key.empty())
            fail(line + ": пустой номер студента или ФИО");
        // Ids are compared exactly, case included. A failed emplace keeps the earlier entry, so
        // `at` gives the record that first used the id.
        if (const auto [at, added] = ids.emplace(student.id, r + 1); !added)
            fail(line + ": номер студента «" + EscapedText(student.id, 60) + "» уже есть в строке " +
                 std::to_string(at->second));
        // Compared by key, so «Пётр» and «Петр» with the same surname collide. CheckRoster finds
        // students by this key and needs it to be unique.
        if (const auto [at, added] = names.emplace(student.key, r + 1); !added)
            fail(line + ": студент «" + EscapedText(student.name, 60) + "» уже есть в строке " +
                 std::to_string(at->second) + " — отчеты не различить по ФИО");
        roster.students.push_back(std::move(student));
    }
    // Reached with no students when the header is followed only by blank lines, which pass the
    // earlier count of records.
    if (roster.students.empty())
        fail("нет ни одного студента");
    return roster;
}

}  // namespace modalsynth::cli
