// SPDX-License-Identifier: GPL-3.0-or-later
// The software extended type against the x87 unit itself, bit for bit: the
// 10 bytes of every result and the exception flags raised, on random
// operands of every shape and on a table of special values. The unit is
// driven through inline assembly, one instruction per operation, its status
// word read right after.
#include "model/soft_ext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using modalsynth::SoftExt;

// The flags compared: invalid, zero divide, overflow, underflow, inexact
// (the denormal-operand flag is not kept by the software type).
constexpr unsigned kCompared = 0x3D;

// Operations per random test.
constexpr int kRandomCases = 10'000'000;

long double Hard(SoftExt x) { return std::bit_cast<long double>(std::array<std::uint64_t, 2>{x.Significand(), x.SignExponent()}); }

SoftExt Soft(long double x)
{
    const auto words = std::bit_cast<std::array<std::uint64_t, 2>>(x);
    return SoftExt::FromBits(static_cast<std::uint16_t>(words[1]), words[0]);
}

std::string Text(SoftExt x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", x.SignExponent(), static_cast<unsigned long long>(x.Significand()));
    return text;
}

// Not one of the formats the x87 refuses (unnormals, pseudo-infinities, pseudo-NaNs).
bool Canonical(SoftExt x) { return (x.SignExponent() & 0x7FFF) == 0 || (x.Significand() >> 63) != 0; }

// ---- The x87 unit ----

// st(1) = a, st(0) = b; the AT&T mnemonics "fsubrp" and "fdivrp" compute a - b and a / b.
#define MODALSYNTH_X87_BINARY(name, instruction)                                                             \
    unsigned name(long double a, long double b, long double& result)                                         \
    {                                                                                                        \
        std::uint16_t status;                                                                                \
        asm volatile("fnclex\n\tfldt %[a]\n\tfldt %[b]\n\t" instruction "\n\tfstpt %[r]\n\tfnstsw %[s]"      \
                     : [r] "=m"(result), [s] "=m"(status)                                                    \
                     : [a] "m"(a), [b] "m"(b)                                                                \
                     : "st", "st(1)");                                                                       \
        return status & kCompared;                                                                           \
    }
MODALSYNTH_X87_BINARY(X87Add, "faddp")
MODALSYNTH_X87_BINARY(X87Subtract, "fsubrp")
MODALSYNTH_X87_BINARY(X87Multiply, "fmulp")
MODALSYNTH_X87_BINARY(X87Divide, "fdivrp")

unsigned X87Sqrt(long double a, long double& result)
{
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %[a]\n\tfsqrt\n\tfstpt %[r]\n\tfnstsw %[s]"
                 : [r] "=m"(result), [s] "=m"(status)
                 : [a] "m"(a)
                 : "st");
    return status & kCompared;
}

unsigned X87ToFloat(long double a, float& result)
{
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %[a]\n\tfstps %[r]\n\tfnstsw %[s]" : [r] "=m"(result), [s] "=m"(status) : [a] "m"(a) : "st");
    return status & kCompared;
}

unsigned X87ToDouble(long double a, double& result)
{
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %[a]\n\tfstpl %[r]\n\tfnstsw %[s]" : [r] "=m"(result), [s] "=m"(status) : [a] "m"(a) : "st");
    return status & kCompared;
}

unsigned X87FromFloat(float a, long double& result)
{
    std::uint16_t status;
    asm volatile("fnclex\n\tflds %[a]\n\tfstpt %[r]\n\tfnstsw %[s]" : [r] "=m"(result), [s] "=m"(status) : [a] "m"(a) : "st");
    return status & kCompared;
}

unsigned X87FromDouble(double a, long double& result)
{
    std::uint16_t status;
    asm volatile("fnclex\n\tfldl %[a]\n\tfstpt %[r]\n\tfnstsw %[s]" : [r] "=m"(result), [s] "=m"(status) : [a] "m"(a) : "st");
    return status & kCompared;
}

unsigned X87FromInt32(std::int32_t a, long double& result)
{
    std::uint16_t status;
    asm volatile("fnclex\n\tfildl %[a]\n\tfstpt %[r]\n\tfnstsw %[s]" : [r] "=m"(result), [s] "=m"(status) : [a] "m"(a) : "st");
    return status & kCompared;
}

// FCOMI (signalling, as < and > compile) or FUCOMI (quiet, as ==) of a with b.
unsigned X87Compare(long double a, long double b, bool signalling, SoftExt::Order& order)
{
    std::uint16_t status;
    bool zero, parity, carry;
    if (signalling)
        asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\tfcomip %%st(1), %%st\n\tfstp %%st(0)\n\tfnstsw %[s]"
                     : "=@ccz"(zero), "=@ccp"(parity), "=@ccc"(carry), [s] "=m"(status)
                     : [a] "m"(a), [b] "m"(b)
                     : "st", "st(1)");
    else
        asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\tfucomip %%st(1), %%st\n\tfstp %%st(0)\n\tfnstsw %[s]"
                     : "=@ccz"(zero), "=@ccp"(parity), "=@ccc"(carry), [s] "=m"(status)
                     : [a] "m"(a), [b] "m"(b)
                     : "st", "st(1)");
    order = parity ? SoftExt::Order::Unordered
            : zero ? SoftExt::Order::Equal
            : carry ? SoftExt::Order::Less
                    : SoftExt::Order::Greater;
    return status & kCompared;
}

// ---- Operands ----

constexpr std::uint64_t kJ = std::uint64_t{1} << 63;

// The values every operation is tried on, each against each.
std::vector<SoftExt> SpecialValues()
{
    const std::vector<std::pair<std::uint16_t, std::uint64_t>> magnitudes = {
        {0, 0},                                   // zero
        {0, 1},                                   // smallest denormal
        {0, 3},                                   //
        {0, kJ - 1},                              // largest denormal
        {0, kJ},                                  // pseudo-denormal
        {0, kJ | 5},                              //
        {1, kJ},                                  // smallest normal
        {1, kJ | 1},                              //
        {0x3FFF, kJ},                             // 1
        {0x3FFF, kJ | 1},                         // 1 + ulp
        {0x3FFF, ~std::uint64_t{0}},              // 2 - ulp
        {0x3FFE, kJ},                             // 1/2
        {0x3FFF, 0xC000000000000000u},            // 1.5
        {0x4000, 0xC000000000000000u},            // 3
        {0x7FFE, ~std::uint64_t{0}},              // largest
        {0x7FFE, kJ},                             //
        {0x7FFF, kJ},                             // infinity
        {0x7FFF, 0xC000000000000000u},            // quiet NaN, the indefinite's payload
        {0x7FFF, 0xC000000000000001u},            // quiet NaN with a payload
        {0x7FFF, 0xDEADBEEF00000000u},            //
        {0x7FFF, 0x8000000000000001u},            // signalling NaNs
        {0x7FFF, 0xA000000000000000u},            //
        {0x7FFF, 0},                              // pseudo-infinity
        {0x7FFF, 0x4000000000000001u},            // pseudo-NaN
        {0x3FFF, 0x4000000000000000u},            // unnormal
        {0x3FFF + 127, ~std::uint64_t{0} << 39},  // float max and its halfway point to infinity
        {0x3FFF + 127, ~std::uint64_t{0} << 40},  //
        {0x3FFF - 149, kJ},                       // smallest float denormal, its half, just above
        {0x3FFF - 150, kJ},                       //
        {0x3FFF - 150, kJ | 1},                   //
        {0x3FFF - 126, kJ},                       // smallest normal float
        {0x3FFF - 127, ~std::uint64_t{0}},        // rounds up to it
        {0x3FFF + 1023, ~std::uint64_t{0} << 10}, // double max and its halfway point to infinity
        {0x3FFF + 1023, ~std::uint64_t{0} << 11}, //
        {0x3FFF - 1074, kJ},                      // smallest double denormal, its half
        {0x3FFF - 1075, kJ},                      //
        {0x3FFF - 1022, kJ},                      // smallest normal double
        {0x3FFF - 1023, ~std::uint64_t{0}},       //
        {0x3FFF, kJ | 0x400},                     // 1 + halfway at 53 and 24 bits
        {0x3FFF, kJ | (std::uint64_t{1} << 39)},  //
    };
    std::vector<SoftExt> values;
    for (const auto& [field, significand] : magnitudes)
        for (std::uint16_t sign : {0, 0x8000})
            values.push_back(SoftExt::FromBits(static_cast<std::uint16_t>(field | sign), significand));
    return values;
}

// What decides the exponents of a random pair: close ones for sums, ones
// whose sum or difference lands near the ends of the range for products and
// quotients.
enum class Pairing { Sum, Product, Quotient };

class Operands {
public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    std::uint64_t Bits() { return random_(); }
    std::int64_t Between(std::int64_t low, std::int64_t high)
    {
        return low + static_cast<std::int64_t>(random_() % static_cast<std::uint64_t>(high - low + 1));
    }

    // A significand of the shapes that matter: random; few leading bits (exact
    // results and halfway cases); runs of ones (carries).
    std::uint64_t Significand()
    {
        switch (random_() % 4) {
        case 0: return kJ | (random_() << Between(1, 63));
        case 1: return ~std::uint64_t{0} << Between(0, 63);
        default: return kJ | random_();
        }
    }

    SoftExt Value(std::int64_t field)
    {
        const auto sign = static_cast<std::uint16_t>(random_() & 0x8000);
        if (field <= 0) {
            // Denormals, now and then a pseudo-denormal.
            const std::int64_t shift = std::min<std::int64_t>(64, 1 - field + (random_() % 8 == 0 ? 0 : 1));
            const std::uint64_t significand = shift >= 64 ? 0 : Significand() >> shift;
            return SoftExt::FromBits(sign, significand);
        }
        return SoftExt::FromBits(static_cast<std::uint16_t>(sign | std::min<std::int64_t>(field, 0x7FFE)), Significand());
    }

    // Any 80-bit pattern, unsupported formats included.
    SoftExt Raw() { return SoftExt::FromBits(static_cast<std::uint16_t>(random_()), random_()); }

    SoftExt Special()
    {
        static const std::vector<SoftExt> specials = SpecialValues();
        return specials[random_() % specials.size()];
    }

    // A finite value near the ends of the range, of 1, or anywhere.
    SoftExt Single()
    {
        switch (random_() % 8) {
        case 0: return Raw();
        case 1: return Special();
        case 2: return Value(Between(-70, 70));
        case 3: return Value(Between(0x7FFE - 70, 0x7FFE));
        case 4: return Value(Between(0x3FFF - 70, 0x3FFF + 70));
        default: return Value(Between(0, 0x7FFE));
        }
    }

    std::pair<SoftExt, SoftExt> Pair(Pairing pairing)
    {
        switch (random_() % 16) {
        case 0: return {Raw(), Raw()};
        case 1: return {Special(), Single()};
        case 2: return {Single(), Special()};
        default: break;
        }
        // The exponent field of the result, then the operands' fields that give it.
        const std::int64_t target = random_() % 3 == 0   ? Between(-80, 80)
                                    : random_() % 2 == 0 ? Between(0x7FFE - 80, 0x7FFE + 10)
                                                         : Between(1, 0x7FFE);
        if (pairing == Pairing::Sum) {
            const std::int64_t a = std::max<std::int64_t>(0, target);
            return {Value(a), Value(a + Between(-70, 70))};
        }
        const std::int64_t a = Between(std::max<std::int64_t>(0, target - 0x3FFF), std::min<std::int64_t>(0x7FFE, target + 0x3FFF));
        const std::int64_t b = pairing == Pairing::Product ? target - a + 0x3FFF : a - target + 0x3FFF;
        return {Value(a), Value(b + Between(-2, 2))};
    }

private:
    std::mt19937_64 random_;
};

// ---- Comparison ----

struct Mismatch {
    std::string operands;
    std::string soft;
    std::string hard;
};

// Collects the first few disagreements of a test.
class Mismatches {
public:
    // `operands` describes the case, only called on a disagreement.
    template <typename Describe>
    void Note(const Describe& operands, SoftExt soft, unsigned softFlags, SoftExt hard, unsigned hardFlags)
    {
        if (soft.SignExponent() == hard.SignExponent() && soft.Significand() == hard.Significand() && softFlags == hardFlags)
            return;
        Add(operands(), Text(soft) + " flags " + std::to_string(softFlags), Text(hard) + " flags " + std::to_string(hardFlags));
    }
    void Add(const std::string& operands, const std::string& soft, const std::string& hard)
    {
        if (count_++ < 10)
            ADD_FAILURE() << operands << ": software " << soft << ", x87 " << hard;
    }
    ~Mismatches() { EXPECT_EQ(count_, 0u) << "disagreements in all"; }

private:
    unsigned count_ = 0;
};

using SoftBinary = SoftExt (*)(SoftExt, SoftExt, unsigned&);
using HardBinary = unsigned (*)(long double, long double, long double&);

// Returns the flags the x87 raised.
unsigned CheckBinary(Mismatches& mismatches, SoftBinary soft, HardBinary hard, SoftExt a, SoftExt b)
{
    unsigned softFlags = 0;
    const SoftExt softResult = soft(a, b, softFlags);
    long double hardResult;
    const unsigned hardFlags = hard(Hard(a), Hard(b), hardResult);
    mismatches.Note([&] { return Text(a) + " , " + Text(b); }, softResult, softFlags, Soft(hardResult), hardFlags);
    return hardFlags;
}

// The special values each against each, then random pairs, which must
// reach every flag in `reached`: the random operands do get to the ends of
// the range, and to exact results.
void CheckBinaryEverywhere(SoftBinary soft, HardBinary hard, Pairing pairing, std::uint64_t seed, unsigned reached)
{
    Mismatches mismatches;
    const std::vector<SoftExt> specials = SpecialValues();
    for (SoftExt a : specials)
        for (SoftExt b : specials)
            CheckBinary(mismatches, soft, hard, a, b);
    Operands operands(seed);
    unsigned raised = 0;
    bool exact = false;
    for (int i = 0; i < kRandomCases; ++i) {
        const auto [a, b] = operands.Pair(pairing);
        const unsigned flags = CheckBinary(mismatches, soft, hard, a, b);
        raised |= flags;
        exact = exact || flags == 0;
    }
    EXPECT_EQ(raised & reached, reached);
    EXPECT_TRUE(exact);
}

TEST(SoftExtAgainstX87, TheAssemblyComputesWhatItIsMeantTo)
{
    long double r;
    X87Subtract(5, 3, r);
    EXPECT_EQ(r, 2);
    X87Divide(3, 4, r);
    EXPECT_EQ(r, 0.75L);
    EXPECT_EQ(X87Divide(1, 0, r), 0x04u);
    SoftExt::Order order;
    X87Compare(1, 2, true, order);
    EXPECT_EQ(order, SoftExt::Order::Less);
}

constexpr unsigned kInvalid = 0x01, kZeroDivide = 0x04, kOverflow = 0x08, kUnderflow = 0x10, kInexact = 0x20;

// A sum's denormal result is exact (both operands lie on the denormals'
// grid): sums never underflow.
TEST(SoftExtAgainstX87, Sum)
{
    CheckBinaryEverywhere(SoftExt::Sum, X87Add, Pairing::Sum, 1, kInvalid | kOverflow | kInexact);
}
TEST(SoftExtAgainstX87, Difference)
{
    CheckBinaryEverywhere(SoftExt::Difference, X87Subtract, Pairing::Sum, 2, kInvalid | kOverflow | kInexact);
}
// Differences whose smaller operand lies 64 to 130 places below the larger:
// rounding the larger's significand minus one place depends only on whether
// bits of the smaller fell below the 128 kept (the sticky bit). The
// random pairs seldom reach these.
TEST(SoftExtAgainstX87, DifferencesDecidedByTheStickyBit)
{
    Mismatches mismatches;
    for (int distance = 63; distance <= 130; ++distance)
        for (std::uint64_t larger : {kJ, kJ | 1, kJ | 2, ~std::uint64_t{0}})
            for (std::uint64_t smaller : {kJ, kJ | 1, kJ | 3, kJ | (std::uint64_t{1} << 62), ~std::uint64_t{0}})
                for (std::uint16_t sign : {0, 0x8000}) {
                    const SoftExt a = SoftExt::FromBits(0x3FFF, larger);
                    const SoftExt b = SoftExt::FromBits(static_cast<std::uint16_t>((0x3FFF - distance) | sign), smaller);
                    CheckBinary(mismatches, SoftExt::Difference, X87Subtract, a, b);
                    CheckBinary(mismatches, SoftExt::Sum, X87Add, a, b);
                }
}

TEST(SoftExtAgainstX87, Product)
{
    CheckBinaryEverywhere(SoftExt::Product, X87Multiply, Pairing::Product, 3, kInvalid | kOverflow | kUnderflow | kInexact);
}
TEST(SoftExtAgainstX87, Quotient)
{
    CheckBinaryEverywhere(SoftExt::Quotient, X87Divide, Pairing::Quotient, 4,
                          kInvalid | kZeroDivide | kOverflow | kUnderflow | kInexact);
}

TEST(SoftExtAgainstX87, SquareRoot)
{
    Mismatches mismatches;
    const auto check = [&](SoftExt a) {
        unsigned softFlags = 0;
        const SoftExt soft = SoftExt::SquareRoot(a, softFlags);
        long double hard;
        const unsigned hardFlags = X87Sqrt(Hard(a), hard);
        mismatches.Note([&] { return Text(a); }, soft, softFlags, Soft(hard), hardFlags);
    };
    for (SoftExt a : SpecialValues())
        check(a);
    Operands operands(5);
    for (int i = 0; i < kRandomCases; ++i)
        check(operands.Single());
}

TEST(SoftExtAgainstX87, Comparisons)
{
    Mismatches mismatches;
    const auto check = [&](SoftExt a, SoftExt b) {
        for (bool signalling : {false, true}) {
            unsigned softFlags = 0;
            const SoftExt::Order soft = SoftExt::Compare(a, b, signalling, softFlags);
            SoftExt::Order hard;
            const unsigned hardFlags = X87Compare(Hard(a), Hard(b), signalling, hard);
            if (soft != hard || softFlags != hardFlags)
                mismatches.Add(Text(a) + (signalling ? " <> " : " == ") + Text(b),
                               std::to_string(static_cast<int>(soft)) + " flags " + std::to_string(softFlags),
                               std::to_string(static_cast<int>(hard)) + " flags " + std::to_string(hardFlags));
        }
        // The operators on canonical operands, as the compiled long double ones.
        const long double x = Hard(a), y = Hard(b);
        if (Canonical(a) && Canonical(b) &&
            ((a == b) != (x == y) || (a < b) != (x < y) || (a > b) != (x > y) || (a <= b) != (x <= y) ||
             (a >= b) != (x >= y) || (a != b) != (x != y)))
            mismatches.Add(Text(a) + " operators " + Text(b), "", "");
    };
    const std::vector<SoftExt> specials = SpecialValues();
    for (SoftExt a : specials)
        for (SoftExt b : specials)
            check(a, b);
    Operands operands(6);
    for (int i = 0; i < kRandomCases / 2; ++i) {
        const auto [a, b] = operands.Pair(Pairing::Sum);
        check(a, b);
        // Equal magnitudes and neighbours.
        check(a, SoftExt::FromBits(a.SignExponent() ^ static_cast<std::uint16_t>(operands.Bits() & 0x8000), a.Significand() + operands.Bits() % 3 - 1));
    }
}

TEST(SoftExtAgainstX87, ToFloatAndDouble)
{
    Mismatches mismatches;
    const auto check = [&](SoftExt a) {
        unsigned softFlags = 0;
        const float softFloat = SoftExt::ToFloat(a, softFlags);
        float hardFloat;
        unsigned hardFlags = X87ToFloat(Hard(a), hardFloat);
        if (std::bit_cast<std::uint32_t>(softFloat) != std::bit_cast<std::uint32_t>(hardFloat) || softFlags != hardFlags)
            mismatches.Add("float of " + Text(a), std::to_string(std::bit_cast<std::uint32_t>(softFloat)) + " flags " + std::to_string(softFlags),
                           std::to_string(std::bit_cast<std::uint32_t>(hardFloat)) + " flags " + std::to_string(hardFlags));
        softFlags = 0;
        const double softDouble = SoftExt::ToDouble(a, softFlags);
        double hardDouble;
        hardFlags = X87ToDouble(Hard(a), hardDouble);
        if (std::bit_cast<std::uint64_t>(softDouble) != std::bit_cast<std::uint64_t>(hardDouble) || softFlags != hardFlags)
            mismatches.Add("double of " + Text(a), std::to_string(std::bit_cast<std::uint64_t>(softDouble)) + " flags " + std::to_string(softFlags),
                           std::to_string(std::bit_cast<std::uint64_t>(hardDouble)) + " flags " + std::to_string(hardFlags));
        // The explicit conversions round alike.
        if (std::bit_cast<std::uint32_t>(static_cast<float>(a)) != std::bit_cast<std::uint32_t>(hardFloat) ||
            std::bit_cast<std::uint64_t>(static_cast<double>(a)) != std::bit_cast<std::uint64_t>(hardDouble))
            mismatches.Add("cast of " + Text(a), "", "");
    };
    for (SoftExt a : SpecialValues())
        check(a);
    Operands operands(7);
    for (int i = 0; i < kRandomCases; ++i) {
        // Around the ends of the float and double ranges, and anywhere.
        switch (operands.Bits() % 4) {
        case 0: check(operands.Value(0x3FFF + operands.Between(-160, 130))); break;
        case 1: check(operands.Value(0x3FFF + operands.Between(-1090, -1000))); break;
        case 2: check(operands.Value(0x3FFF + operands.Between(1000, 1026))); break;
        default: check(operands.Single()); break;
        }
    }
}

TEST(SoftExtAgainstX87, FromFloatDoubleAndInteger)
{
    Mismatches mismatches;
    std::mt19937_64 random(8);
    const auto check = [&](const auto& what, SoftExt soft, unsigned softFlags, long double hard, unsigned hardFlags) {
        mismatches.Note(what, soft, softFlags, Soft(hard), hardFlags);
    };
    for (int i = 0; i < kRandomCases; ++i) {
        // Every pattern: denormals, infinities, quiet and signalling NaNs included.
        const auto floatBits = static_cast<std::uint32_t>(random());
        const auto doubleBits = random();
        const auto integer = static_cast<std::int32_t>(random() >> (random() % 32));
        const float f = std::bit_cast<float>(floatBits);
        const double d = std::bit_cast<double>(doubleBits);
        long double hard;
        unsigned softFlags = 0, hardFlags = X87FromFloat(f, hard);
        const SoftExt fromFloat = SoftExt::FromFloat(f, softFlags);
        check([&] { return "float " + std::to_string(floatBits); }, fromFloat, softFlags, hard, hardFlags);
        softFlags = 0;
        hardFlags = X87FromDouble(d, hard);
        const SoftExt fromDouble = SoftExt::FromDouble(d, softFlags);
        check([&] { return "double " + std::to_string(doubleBits); }, fromDouble, softFlags, hard, hardFlags);
        hardFlags = X87FromInt32(integer, hard);
        check([&] { return "int " + std::to_string(integer); }, SoftExt(integer), 0, hard, hardFlags);
    }
    for (std::int32_t integer : {0, 1, -1, INT32_MAX, INT32_MIN}) {
        long double hard;
        X87FromInt32(integer, hard);
        check([&] { return "int " + std::to_string(integer); }, SoftExt(integer), 0, hard, 0);
    }
}

// The operators the core writes, with operands of mixed types, as long
// double evaluates them.
TEST(SoftExt, OperatorsAndMixedOperandsAsLongDouble)
{
    const float f = 0.1f;
    const double d = 1.0 / 3;
    const SoftExt x = SoftExt(f) * d - 2 / SoftExt(d) + SoftExt(7) * f;
    const long double y = static_cast<long double>(f) * d - 2 / static_cast<long double>(d) + 7.0L * f;
    EXPECT_EQ(Text(x), Text(Soft(y)));
    EXPECT_EQ(Text(-x), Text(Soft(-y)));
    EXPECT_EQ(Text(x.Abs()), Text(Soft(__builtin_fabsl(y))));
    EXPECT_EQ(Text(SoftExt(2.5f).WithSignOf(SoftExt(-1))), Text(Soft(-2.5L)));
    EXPECT_TRUE(SoftExt(0.1L) == Soft(0.1L));
    EXPECT_TRUE(SoftExt(1).IsFinite());
    EXPECT_FALSE(SoftExt::FromBits(0xFFFF, 0xC000000000000000u).IsFinite());
}

}  // namespace
