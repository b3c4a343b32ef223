// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_reading.h"
#include "params/parameter_warnings.h"
#include "tests/support/test_support.h"
#include "tests/params/utf8_check.h"

#include <gtest/gtest.h>

#include <random>

namespace modalsynth {
namespace {

using Lines = std::vector<std::string>;

// Only a label for the snapshots built below: the text travels beside it, so no such file has to
// exist. The expected byte-order-mark warnings spell this path out and must change together with
// it.
const std::filesystem::path kFile = "/params/p.txt";
// Longer than the 2047 bytes that are read of a value, so "2." followed by all of it is cut; the
// cases take a substr where the exact length matters.
const std::string kZeros(3000, '0');

struct WarningCase {
    const char* name;
    // A std::string with an explicit length where needed: the 14 bytes of nul_byte hold a NUL, at
    // which a plain C string would end.
    std::string text;
    // All warnings in the order they are given; empty means the text must give none.
    Lines expected;
    auto NameParts() const { return std::tuple(name); }
};

class ParameterWarningLines : public ::testing::TestWithParam<WarningCase> {};

// The lists are compared whole, so a missing, extra or reordered warning fails the case. The check
// of each line then holds the wording itself to one printable line, even where it matches what was
// expected.
TEST_P(ParameterWarningLines, SayWhatIsNotReadOnOneLineOfUtf8)
{
    const WarningCase& c = GetParam();
    const Lines lines = ParameterWarnings({kFile, c.text}, ".");
    EXPECT_EQ(lines, c.expected);
    for (const std::string& line : lines)
        EXPECT_TRUE(test::IsOneLineOfUtf8(line)) << line;
}

// The limit counts the bytes of the value without its quotes: "2." and 2045 zeros make 2047 and
// pass silently, 2046 zeros make 2048 and are cut. A cut value that still converts is reported as
// read in part; one that does not is reported as unread, with the default taken. A long value is
// quoted up to 60 characters, hence "2." and 58 zeros before the ellipsis. 0x123456789 is
// 4886718377, above 2147483647. The literal "\xFF\xFE" "10" is split because a hex escape would
// otherwise take in the digits 1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterWarningLines,
    ::testing::Values(
        WarningCase{"clean_file", test::kExampleFile, {}},
        WarningCase{"byte_order_mark",
                    "\xEF\xBB\xBF[Data]\nKu=2\n",
                    {"Предупреждение: файл «/params/p.txt» начинается с метки порядка байтов (BOM); она пропущена, "
                     "значения прочитаны после нее"}},
        WarningCase{"byte_order_mark_and_a_value",
                    "\xEF\xBB\xBF; comment\r\n[Data]\r\nu0=x\r\n",
                    {"Предупреждение: файл «/params/p.txt» начинается с метки порядка байтов (BOM); она пропущена, "
                     "значения прочитаны после нее",
                     "Предупреждение: [Data] u0=x не прочитано (не число), взято значение по умолчанию 0.1"}},
        WarningCase{"nul_byte",
                    std::string("[Data]\nKu=2\0x\n", 14),
                    {"Предупреждение: [Data] Ku=2\\x00x не прочитано (в значении нулевой байт; не число), взято "
                     "значение по умолчанию 0.1"}},
        WarningCase{"value_cut_still_read",
                    "[Data]\nKu=2." + kZeros + "\n",
                    {"Предупреждение: [Data] Ku=2." + kZeros.substr(0, 58) +
                     "… прочитано не полностью (значение длиннее 2047 байт, прочитаны первые 2047)"}},
        WarningCase{"value_cut_and_unread",
                    "[Data]\nKu=" + std::string(3000, 'x') + "\n",
                    {"Предупреждение: [Data] Ku=" + std::string(60, 'x') +
                     "… не прочитано (значение длиннее 2047 байт, прочитаны первые 2047; не число), взято значение "
                     "по умолчанию 0.1"}},
        WarningCase{"value_of_2047_bytes", "[Data]\nKu=2." + kZeros.substr(0, 2045) + "\n", {}},
        WarningCase{"value_of_2048_bytes",
                    "[Data]\nKu=2." + kZeros.substr(0, 2046) + "\n",
                    {"Предупреждение: [Data] Ku=2." + kZeros.substr(0, 58) +
                     "… прочитано не полностью (значение длиннее 2047 байт, прочитаны первые 2047)"}},
        WarningCase{"quoted_value_of_2047_bytes", "[Data]\nKu=\"2." + kZeros.substr(0, 2045) + "\"\n", {}},
        WarningCase{"integer_out_of_range",
                    "[Model]\ntfinite=99999999999999999999\n",
                    {"Предупреждение: [Model] tfinite=99999999999999999999 не прочитано (целое число вне диапазона "
                     "от -2147483648 до 2147483647), взято значение по умолчанию 10"}},
        WarningCase{"hexadecimal_out_of_range",
                    "[Model]\nfactor=0x123456789\n",
                    {"Предупреждение: [Model] factor=0x123456789 не прочитано (целое число вне диапазона от "
                     "-2147483648 до 2147483647), взято значение по умолчанию 10"}},
        WarningCase{"integer_given_a_fraction",
                    "[Model]\nfactor=2.5\n",
                    {"Предупреждение: [Model] factor=2.5 не прочитано (целый параметр, а записано дробное число), "
                     "взято значение по умолчанию 10"}},
        WarningCase{"invalid_utf8",
                    "[Data]\nu0=\xFF\xFE" "10\n",
                    {"Предупреждение: [Data] u0=\\xFF\\xFE10 не прочитано (не число), взято значение по умолчанию 0.1"}},
        WarningCase{"terminal_control",
                    "[Data]\nu0=1\x1B[2J\n",
                    {"Предупреждение: [Data] u0=1\\x1B[2J не прочитано (не число), взято значение по умолчанию 0.1"}},
        WarningCase{"cyrillic_kept",
                    "[Data]\nu0=десять\n",
                    {"Предупреждение: [Data] u0=десять не прочитано (не число), взято значение по умолчанию 0.1"}}),
    test::ReadableCaseName());

// A warning informs; the value taken stays what the reader takes.
TEST(ParameterWarningLines, LeaveTheValuesAsTheReaderTakesThem)
{
    // Where 0.1 is expected, the default stands. Just one byte-order mark is skipped, so a second
    // one sticks to [Data] and Ku is not found. A NUL does not end the value at the 2 before it.
    // In value_cut_before_its_bad_end the x is byte 3003 of the value, past the 2047 that are
    // read, so the number still converts.
    const struct {
        const char* name;
        std::string text;
        float ku;
    } cases[] = {
        {"byte_order_mark", "\xEF\xBB\xBF[Data]\nKu=2\n", 2.0f},
        {"byte_order_mark_twice", "\xEF\xBB\xBF\xEF\xBB\xBF[Data]\nKu=2\n", 0.1f},
        {"byte_order_mark_before_a_comment", "\xEF\xBB\xBF;\n[Data]\nKu=2\n", 2.0f},
        {"nul_byte", std::string("[Data]\nKu=2\0x\n", 14), 0.1f},
        {"value_cut_still_read", "[Data]\nKu=2." + kZeros + "\n", 2.0f},
        {"value_cut_before_its_bad_end", "[Data]\nKu=2." + kZeros + "x\n", 2.0f},
    };
    for (const auto& c : cases) {
        // A new model for each case, so that no value can carry over from the case before.
        ModelParameters model;
        ReadModelParameters(ParameterSnapshot{kFile, c.text}, model);
        // Compared exactly, which is why the table holds 0.1f: the double 0.1 is a different
        // number.
        EXPECT_EQ(model.Ku, c.ku) << c.name;
    }
}

// Whatever the file holds, every warning is one line of valid UTF-8.
TEST(ParameterWarningLines, AnyFileGivesOneLineOfUtf8PerWarning)
{
    // Fragments that join into headers, keys and values, mixed with what could break a line: a
    // lone invalid byte, U+2028, an escape character and a NUL. The NUL needs the (1, '\0') form,
    // since "\0" would convert to an empty string. Three runs of 700 nines in a row make 2100
    // bytes and pass the 2047-byte limit.
    const std::string pieces[] = {"\n", "\r\n", "[Data]", "[Model]", "Ku=", "u0=", "factor=", "tfinite=", "2",
                                  "0x", "\xFF", "\xD0\xB0", "\xE2\x80\xA8", "\x1B", std::string(1, '\0'),
                                  "\xEF\xBB\xBF", "\"", std::string(700, '9')};
    // A fixed seed, so that a failing round comes back on the next run.
    std::mt19937 random(6);
    // Both bounds are inclusive, hence the - 1.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += pieces[pick(random)];
        // Only the form of the warnings is checked here, as the random text has no known expected
        // list.
        for (const std::string& line : ParameterWarnings({kFile, text}, ","))
            EXPECT_TRUE(test::IsOneLineOfUtf8(line)) << round << ": " << line;
    }
}

}  // namespace
}  // namespace modalsynth
