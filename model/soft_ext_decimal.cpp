// SPDX-License-Identifier: GPL-3.0-or-later
// Decimal text to the software extended type, correctly rounded: the digits
// as a big integer, scaled by the power of ten exactly, and the quotient or
// the leading bits rounded once.
#include "model/soft_ext.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace modalsynth {
namespace {

using U128 = SoftU128;

// A natural number in 32-bit words, least significant first, no leading zero word.
class Natural {
public:
    explicit Natural(std::uint32_t value)
    {
        if (value != 0)
            words_.push_back(value);
    }

    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (std::uint32_t& word : words_) {
            carry += std::uint64_t{word} * factor;
            word = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0)
            words_.push_back(static_cast<std::uint32_t>(carry));
    }

    void MultiplyByPowerOfFive(std::int64_t count)
    {
        constexpr std::uint32_t kFiveTo13 = 1220703125;
        for (; count >= 13; count -= 13)
            MultiplyAdd(kFiveTo13, 0);
        std::uint32_t rest = 1;
        for (; count > 0; --count)
            rest *= 5;
        MultiplyAdd(rest, 0);
    }

    void ShiftLeft(std::int64_t bits)
    {
        if (words_.empty() || bits <= 0)
            return;
        const auto whole = static_cast<std::size_t>(bits / 32);
        const int part = static_cast<int>(bits % 32);
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& word : words_) {
                const std::uint32_t next = word >> (32 - part);
                word = word << part | carry;
                carry = next;
            }
            if (carry != 0)
                words_.push_back(carry);
        }
        words_.insert(words_.begin(), whole, 0);
    }

    void ShiftRightOne()
    {
        for (std::size_t i = 0; i < words_.size(); ++i)
            words_[i] = words_[i] >> 1 | (i + 1 < words_.size() ? words_[i + 1] << 31 : 0);
        Trim();
    }

    bool IsZero() const { return words_.empty(); }

    std::int64_t BitLength() const
    {
        if (words_.empty())
            return 0;
        return static_cast<std::int64_t>(words_.size() - 1) * 32 + (32 - std::countl_zero(words_.back()));
    }

    // Bits [first, first + 128) as a number, and whether any bit below them is set.
    U128 BitsFrom(std::int64_t first, bool& lowerSet) const
    {
        U128 value = 0;
        lowerSet = false;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const std::int64_t at = static_cast<std::int64_t>(i) * 32 - first;
            if (at <= -32)
                lowerSet = lowerSet || words_[i] != 0;
            else if (at < 0) {
                lowerSet = lowerSet || (words_[i] << (32 + at)) != 0;
                value |= U128{words_[i] >> -at};
            } else if (at < 128)
                value |= U128{words_[i]} << static_cast<int>(at);
        }
        return value;
    }

    friend bool operator<(const Natural& a, const Natural& b)
    {
        if (a.words_.size() != b.words_.size())
            return a.words_.size() < b.words_.size();
        return std::lexicographical_compare(a.words_.rbegin(), a.words_.rend(), b.words_.rbegin(), b.words_.rend());
    }

    // this -= smaller, which is not greater.
    void Subtract(const Natural& smaller)
    {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            std::int64_t difference = std::int64_t{words_[i]} - borrow - (i < smaller.words_.size() ? smaller.words_[i] : 0);
            borrow = difference < 0 ? 1 : 0;
            words_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        Trim();
    }

private:
    void Trim()
    {
        while (!words_.empty() && words_.back() == 0)
            words_.pop_back();
    }

    std::vector<std::uint32_t> words_;
};

// Significant digits kept: more than any halfway point between two
// extended values has (about 11,500), so the digits beyond only tell the
// rounding that the value lies above the kept ones.
constexpr std::size_t kKeptDigits = 11600;

// Decimal exponents (of the leading digit) beyond which the value
// overflows, or rounds to zero below half the smallest denormal.
constexpr std::int64_t kOverflowLead = 4933;
constexpr std::int64_t kZeroLead = -4952;

// The exponent's digits saturate far beyond both bounds.
constexpr std::int64_t kExponentCap = 1000000000;

}  // namespace

SoftExt SoftExt::FromDecimal(std::string_view text, unsigned& flags)
{
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative)
        ++at;

    // value = digits * 10^exponent, plus something below the last kept
    // digit when `dropped` is set.
    std::string digits;
    std::int64_t exponent = 0;
    bool dropped = false;
    bool afterPoint = false;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        const char c = text[at];
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (digits.empty() && c == '0') {
            exponent -= afterPoint ? 1 : 0;
        } else if (digits.size() < kKeptDigits) {
            digits += c;
            exponent -= afterPoint ? 1 : 0;
        } else {
            dropped = dropped || c != '0';
            exponent += afterPoint ? 0 : 1;
        }
    }
    if (at < text.size()) {
        ++at;
        const bool negativeExponent = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        std::int64_t written = 0;
        for (; at < text.size(); ++at)
            written = std::min(written * 10 + (text[at] - '0'), kExponentCap);
        exponent += negativeExponent ? -written : written;
    }

    const SoftExt zero = FromBits(negative ? 0x8000 : 0, 0);
    if (digits.empty())
        return zero;
    const std::int64_t lead = static_cast<std::int64_t>(digits.size()) - 1 + exponent;
    if (lead >= kOverflowLead) {
        flags |= x87::kOverflow | x87::kInexact;
        return FromBits(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
    }
    if (lead <= kZeroLead) {
        flags |= x87::kUnderflow | x87::kInexact;
        return zero;
    }

    Natural number(0);
    for (std::size_t i = 0; i < digits.size(); i += 9) {
        const std::size_t count = std::min<std::size_t>(9, digits.size() - i);
        std::uint32_t chunk = 0, scale = 1;
        for (std::size_t j = i; j < i + count; ++j) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[j] - '0');
            scale *= 10;
        }
        number.MultiplyAdd(scale, chunk);
    }

    // 10^exponent = 5^exponent * 2^exponent: the power of two goes to the
    // binary exponent, the power of five multiplies or divides exactly.
    if (exponent >= 0) {
        number.MultiplyByPowerOfFive(exponent);
        const std::int64_t length = number.BitLength();
        bool lowerSet = false;
        const U128 top = number.BitsFrom(length - 128, lowerSet);
        return Round(negative, static_cast<int>(length - 1 + exponent), top | (lowerSet || dropped ? 1 : 0), flags);
    }
    Natural divisor(1);
    divisor.MultiplyByPowerOfFive(-exponent);
    // Scaled so that the quotient has 66 or 67 bits.
    const std::int64_t scale = divisor.BitLength() - number.BitLength() + 66;
    number.ShiftLeft(scale);
    divisor.ShiftLeft(-scale);
    divisor.ShiftLeft(66);
    U128 quotient = 0;
    for (int bit = 66; bit >= 0; --bit) {
        if (!(number < divisor)) {
            number.Subtract(divisor);
            quotient |= U128{1} << bit;
        }
        divisor.ShiftRightOne();
    }
    // Above 2^65: its leading bit is in the upper half.
    const int length = 128 - std::countl_zero(static_cast<std::uint64_t>(quotient >> 64));
    const U128 significand = quotient << (128 - length) | (number.IsZero() && !dropped ? 0 : 1);
    return Round(negative, static_cast<int>(length - 1 + exponent - scale), significand, flags);
}

}  // namespace modalsynth
