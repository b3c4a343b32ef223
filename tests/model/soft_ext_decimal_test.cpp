// SPDX-License-Identifier: GPL-3.0-or-later
// Decimal text to the software extended type against glibc's strtold (the
// x87 format, correctly rounded), bit for bit, on random texts of the forms
// the parameter file and the typed alfa take: digits, a decimal point or
// comma, an exponent; short and very long, small and at the ends of the range,
// and exactly at, just below and just above the halfway points between two
// extended values.
#include "params/number_text.h"
#include "model/soft_ext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <random>
#include <string>

namespace {

using modalsynth::SoftExt;

constexpr int kRandomTexts = 1'000'000;

SoftExt Soft(long double x)
{
    const auto words = std::bit_cast<std::array<std::uint64_t, 2>>(x);
    return SoftExt::FromBits(static_cast<std::uint16_t>(words[1]), words[0]);
}

long double Strtold(const std::string& text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtold_l(text.c_str(), nullptr, c);
}

class Texts {
public:
    explicit Texts(std::uint64_t seed) : random_(seed) {}

    int Between(int low, int high) { return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1)); }

    std::string Digits(int count)
    {
        std::string digits;
        for (int i = 0; i < count; ++i)
            digits += static_cast<char>('0' + random_() % 10);
        return digits;
    }

    // A number as the parameter file holds it, with the separator given.
    std::string Number(const std::string& separator)
    {
        const int length = random_() % 64 == 0 ? Between(40, 900) : random_() % 8 == 0 ? Between(20, 40) : Between(1, 20);
        std::string text = random_() % 4 == 0 ? (random_() % 2 ? "-" : "+") : "";
        if (random_() % 8 == 0)
            text += std::string(Between(1, 30), '0');
        std::string digits = Digits(length);
        const int point = Between(-1, length);  // -1: none
        if (point >= 0)
            digits.insert(static_cast<std::size_t>(point), separator);
        text += digits;
        // Most without an exponent or with a small one; some at the ends of
        // the range (the costly ones to convert).
        const unsigned kind = random_() % 32;
        if (kind < 12)
            return text;
        if (kind < 22)
            text += Exponent(Between(-40, 40));
        else if (kind < 29)
            text += Exponent(Between(-400, 400));
        else if (kind == 29)
            text += Exponent(Between(4900, 4960) * (random_() % 2 ? 1 : -1) - length);
        else if (kind == 30)
            text += Exponent(Between(-4960, 4960));
        else
            text += Exponent(random_() % 2 ? 99999 : -99999);
        return text;
    }

    std::string Exponent(int value)
    {
        const std::string sign = value < 0 ? "-" : random_() % 2 ? "+" : "";
        return std::string(random_() % 2 ? "e" : "E") + sign + std::to_string(std::abs(value));
    }

    std::uint64_t Bits() { return random_(); }

private:
    std::mt19937_64 random_;
};

// The exact decimal digits of a long double in fixed notation with
// `fraction` digits after the point (enough for the value to be exact).
std::string Exact(long double value, int fraction)
{
    const int size = std::snprintf(nullptr, 0, "%.*Lf", fraction, value);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*Lf", fraction, value);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// The sum of two nonnegative fixed-notation numbers with the same digits
// after the point, halved: their exact midpoint (one more fraction digit).
std::string Midpoint(std::string a, std::string b)
{
    const std::size_t width = std::max(a.size(), b.size());
    a.insert(0, width - a.size(), '0');
    b.insert(0, width - b.size(), '0');
    std::string sum(width + 1, '0');
    int carry = 0;
    for (std::size_t i = width; i-- > 0;) {
        if (a[i] == '.') {
            sum[i + 1] = '.';
            continue;
        }
        const int digit = (a[i] - '0') + (b[i] - '0') + carry;
        sum[i + 1] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    sum[0] = static_cast<char>('0' + carry);
    sum += '0';
    std::string half;
    int rest = 0;
    for (char c : sum) {
        if (c == '.') {
            half += '.';
            continue;
        }
        const int value = rest * 10 + (c - '0');
        half += static_cast<char>('0' + value / 2);
        rest = value % 2;
    }
    return half;
}

struct Check {
    int disagreements = 0;
    void operator()(const std::string& text, const std::string& separator)
    {
        const std::optional<std::string> canonical = modalsynth::CanonicalDecimal(text, separator);
        ASSERT_TRUE(canonical) << text;
        unsigned flags = 0;
        const SoftExt soft = SoftExt::FromDecimal(*canonical, flags);
        const SoftExt hard = Soft(Strtold(*canonical));
        if (soft.SignExponent() != hard.SignExponent() || soft.Significand() != hard.Significand()) {
            if (disagreements++ < 10)
                ADD_FAILURE() << "\"" << text.substr(0, 200) << (text.size() > 200 ? "...\"" : "\"") << ": software "
                              << std::hex << soft.SignExponent() << ":" << soft.Significand() << ", strtold "
                              << hard.SignExponent() << ":" << hard.Significand();
        }
    }
    ~Check() { EXPECT_EQ(disagreements, 0) << "disagreements in all"; }
};

TEST(SoftExtDecimal, RandomTextsAsStrtold)
{
    Check check;
    Texts texts(11);
    for (int i = 0; i < kRandomTexts; ++i) {
        const std::string separator = texts.Bits() % 2 ? "." : ",";
        check(texts.Number(separator), separator);
    }
}

// At the halfway point between two neighbouring extended values, and just
// below and above it: the digits decide the rounding to the last one.
TEST(SoftExtDecimal, HalfwayPointsAsStrtold)
{
    Check check;
    Texts texts(12);
    const auto around = [&](long double low, int fraction) {
        const long double high = std::nextafter(low, static_cast<long double>(INFINITY));
        const std::string middle = Midpoint(Exact(low, fraction), Exact(high, fraction));
        check(middle, ".");
        check(middle + "000000001", ".");
        // Cut after a few digits more than the value has: just below.
        const std::size_t first = middle.find_first_not_of("0.");
        check(middle.substr(0, first + static_cast<std::size_t>(texts.Between(19, 40))), ".");
        std::string comma = middle;
        std::replace(comma.begin(), comma.end(), '.', ',');
        check(comma, ",");
    };
    for (int i = 0; i < 20000; ++i) {
        // A random value with at most 80 binary digits after the point... in the normal range.
        const auto value = std::bit_cast<long double>(
            std::array<std::uint64_t, 2>{texts.Bits() | (std::uint64_t{1} << 63), static_cast<std::uint64_t>(0x3FFF + texts.Between(-16, 64))});
        around(value, 160);
    }
    for (int i = 0; i < 40; ++i) {
        // Denormals and the smallest normals: thousands of digits.
        const auto value = std::bit_cast<long double>(
            std::array<std::uint64_t, 2>{texts.Bits() >> texts.Between(0, 63), static_cast<std::uint64_t>(texts.Between(0, 1))});
        around(value, 16500);
    }
    // Beyond the largest value: the halfway point to where infinity would be.
    const long double largest = std::bit_cast<long double>(std::array<std::uint64_t, 2>{~std::uint64_t{0}, 0x7FFE});
    check(Exact(largest, 0), ".");
}

TEST(SoftExtDecimal, LongTextsAndRangeEnds)
{
    Check check;
    Texts texts(13);
    for (const char* text : {"0", "-0", "0.000e-99999", "1e99999", "-1e99999", "1e-99999", "-1e-99999", "1e4932",
                             "1.18973149535723176502e4932", "1.18973149535723176508e4932", "3.6451995318824746025e-4951",
                             "1.8225997659412373012e-4951", "1.8225997659412373013e-4951", "9e-4952", ".5", "5.",
                             "1e-4951", "1e-4952"})
        check(text, ".");
    // Beyond the significant digits the conversion keeps: digits past them
    // still push a halfway value up.
    for (int i = 0; i < 20; ++i) {
        std::string text = "1" + texts.Digits(texts.Between(11000, 13000)) + "e-" + std::to_string(texts.Between(0, 17000));
        check(text, ".");
    }
    const std::string halfAboveOne = Midpoint(Exact(1.0L, 70), Exact(std::nextafter(1.0L, 2.0L), 70));
    check(halfAboveOne + std::string(12000, '0'), ".");
    check(halfAboveOne + std::string(12000, '0') + "1", ".");
}

}  // namespace
