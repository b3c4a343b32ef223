// SPDX-License-Identifier: GPL-3.0-or-later
// The two-halves 128-bit integer against the compiler's unsigned __int128.
#include "model/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace modalsynth {
namespace {

// Does the same arithmetic twice, on UInt128's two 64-bit halves and on the compiler's 128-bit
// type, and compares the results bit for bit. ToNative and FromNative carry values between the two
// through High, Low and FromHalves. The product and division tests combine a table of edge words
// before turning to random ones; the last test uses random words alone. The seeds are fixed.
__extension__ typedef unsigned __int128 Native;

Native ToNative(UInt128 value) { return Native{value.High()} << 64 | value.Low(); }
UInt128 FromNative(Native value)
{
    return UInt128::FromHalves(static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value));
}

// Words of the shapes that break carries and corrections: all ones, single
// bits, halves of ones, and random ones with short or long runs.
std::vector<std::uint64_t> EdgeWords()
{
    std::vector<std::uint64_t> words{0, 1, 2, 3, 0xFFFFFFFFu, 0x100000000u, 0xFFFFFFFF00000000u, ~std::uint64_t{0},
                                     ~std::uint64_t{0} - 1, std::uint64_t{1} << 63, (std::uint64_t{1} << 63) + 1,
                                     0x8000000080000000u, 0x80000000FFFFFFFFu, 0xFFFFFFFF80000000u};
    for (int bit = 0; bit < 64; bit += 7)
        words.push_back(std::uint64_t{1} << bit);
    return words;
}

std::uint64_t RandomWord(std::mt19937_64& random)
{
    // A quarter of the words are shifted right by 0 to 63 and so tend to be short, a quarter are a
    // run of ones from the top with the two lowest bits flipped at random, and the rest are plain.
    // In case 1 the shift binds before the xor: a shift of 60 and a mask of 3 give
    // 0xF000000000000003.
    switch (random() % 4) {
    case 0: return random() >> (random() % 64);
    case 1: return ~std::uint64_t{0} << (random() % 64) ^ (random() % 4);
    default: return random();
    }
}

TEST(UInt128, ProductIsTheFullProduct)
{
    std::mt19937_64 random(11);
    const std::vector<std::uint64_t> edges = EdgeWords();
    auto check = [](std::uint64_t a, std::uint64_t b) {
        // Widening a first keeps the high half, which a 64-bit product would drop. A failed ASSERT
        // leaves only the lambda, so the loops go on.
        ASSERT_EQ(ToNative(UInt128::Product(a, b)), Native{a} * b) << a << " * " << b;
    };
    for (std::uint64_t a : edges)
        for (std::uint64_t b : edges)
            check(a, b);
    for (int i = 0; i < 1000000; ++i)
        check(RandomWord(random), RandomWord(random));
}

// Quotients that fit in 64 bits: a high half below the divisor. Divisors
// whose lower half is large against the upper need the most corrections.
TEST(UInt128, DivideGivesQuotientAndRemainder)
{
    std::mt19937_64 random(12);
    const std::vector<std::uint64_t> edges = EdgeWords();
    auto check = [](std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
        const Native numerator = Native{high} << 64 | low;
        std::uint64_t remainder = 0;
        const std::uint64_t quotient = UInt128::Divide(UInt128::FromHalves(high, low), divisor, remainder);
        ASSERT_EQ(quotient, static_cast<std::uint64_t>(numerator / divisor)) << high << ":" << low << " / " << divisor;
        ASSERT_EQ(remainder, static_cast<std::uint64_t>(numerator % divisor)) << high << ":" << low << " % " << divisor;
    };
    for (std::uint64_t divisor : edges)
        for (std::uint64_t high : edges)
            for (std::uint64_t low : edges)
                if (divisor != 0 && high < divisor)
                    check(high, low, divisor);
    for (int i = 0; i < 1000000; ++i) {
        // Setting the lowest bit keeps the divisor from being zero, which the % on the next line
        // needs.
        const std::uint64_t divisor = RandomWord(random) | 1;
        check(RandomWord(random) % divisor, RandomWord(random), divisor);
        // Just below a multiple of the divisor: the estimate is the largest.
        const std::uint64_t q = RandomWord(random);
        const Native nearMultiple = Native{q} * divisor + (divisor - 1);
        // The numerator is less than (q + 1) * divisor, so its high half stays below the divisor.
        // With q = 5 and divisor = 7 it is 41, which must give back 5 and the largest remainder,
        // 6.
        if (static_cast<std::uint64_t>(nearMultiple >> 64) < divisor)
            check(static_cast<std::uint64_t>(nearMultiple >> 64), static_cast<std::uint64_t>(nearMultiple), divisor);
    }
}

int LeadingZerosOneByOne(Native value)
{
    int zeros = 0;
    // For zero the probe bit is shifted out after 128 steps and the answer is 128; for 1 it is
    // 127.
    for (Native bit = Native{1} << 127; bit != 0 && (value & bit) == 0; bit >>= 1)
        ++zeros;
    return zeros;
}

TEST(UInt128, ShiftsAddsSubtractsAndComparesAsNative)
{
    std::mt19937_64 random(13);
    for (int i = 0; i < 200000; ++i) {
        const Native a = Native{RandomWord(random)} << 64 | RandomWord(random);
        const Native b = Native{RandomWord(random)} << 64 | RandomWord(random);
        // Stays within 0 to 127, since shifting the native type by 128 is undefined.
        const int count = static_cast<int>(random() % 128);
        const UInt128 x = FromNative(a), y = FromNative(b);
        ASSERT_EQ(ToNative(x << count), a << count) << count;
        ASSERT_EQ(ToNative(x >> count), a >> count) << count;
        ASSERT_EQ(ToNative(x + y), a + b);
        ASSERT_EQ(ToNative(x - y), a - b);
        ASSERT_EQ(x < y, a < b);
        ASSERT_EQ(x == y, a == b);
        ASSERT_EQ(CountLeadingZeros(x >> count), LeadingZerosOneByOne(a >> count));
    }
}

}  // namespace
}  // namespace modalsynth
