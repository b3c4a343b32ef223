// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/number_comparison.h"

#include <algorithm>
#include <optional>

namespace modalsynth::report {
namespace {

// Tokens that must agree for the texts to be in step again after a difference.
constexpr std::size_t kAnchor = 4;
// The most tokens one difference may span on both sides together: a chart's
// labels in a PDF's text are some hundred.
constexpr std::size_t kMostSkipped = 1500;

class Alignment {
public:
    Alignment(const std::vector<TextToken>& shown, const std::vector<TextToken>& expected)
        : shown_(shown), expected_(expected)
    {
    }

    // Whether the texts agree for kAnchor tokens (or up to both ends) from these places.
    bool InStep(std::size_t s, std::size_t e) const
    {
        for (std::size_t k = 0; k < kAnchor; ++k) {
            if (e + k == expected_.size())
                return k > 0 || s + k == shown_.size();
            if (s + k == shown_.size() || shown_[s + k].text != expected_[e + k].text)
                return false;
        }
        return true;
    }

    // The fewest tokens to pass over (shown, expected) from these places to be in step again.
    std::optional<std::pair<std::size_t, std::size_t>> Resume(std::size_t s, std::size_t e) const
    {
        for (std::size_t total = 1; total <= kMostSkipped; ++total)
            for (std::size_t fromExpected = 0; fromExpected <= total; ++fromExpected) {
                const std::size_t fromShown = total - fromExpected;
                if (s + fromShown <= shown_.size() && e + fromExpected <= expected_.size() &&
                    InStep(s + fromShown, e + fromExpected))
                    return std::pair(fromShown, fromExpected);
            }
        return std::nullopt;
    }

    // Where the expected text's first tokens stand in the shown one (the
    // shown one may start with what the expected one leaves out).
    std::size_t Start() const
    {
        for (std::size_t s = 0; s < shown_.size(); ++s)
            if (InStep(s, 0))
                return s;
        return 0;
    }

private:
    const std::vector<TextToken>& shown_;
    const std::vector<TextToken>& expected_;
};

// A number that differs, with the place of the shown text where it was looked for.
struct Unpaired {
    NumberMismatch mismatch;
    std::size_t at;
};

// The numbers of a difference paired in order: each expected number with
// the shown number in its place, or with none. The shown numbers left over,
// and those that differ, are kept as `spare` (their places).
void CompareDifference(const std::vector<TextToken>& shown, std::size_t s, std::size_t shownEnd,
                       const std::vector<TextToken>& expected, std::size_t e, std::size_t expectedEnd,
                       std::size_t& compared, std::vector<Unpaired>& differing, std::vector<std::size_t>& spare)
{
    std::vector<std::size_t> shownNumbers;
    for (std::size_t i = s; i < shownEnd; ++i)
        if (shown[i].number)
            shownNumbers.push_back(i);
    std::size_t paired = 0;
    for (; e < expectedEnd; ++e) {
        if (!expected[e].number)
            continue;
        ++compared;
        const bool hasShown = paired < shownNumbers.size();
        const std::size_t instead = hasShown ? shownNumbers[paired++] : s;
        if (!hasShown || shown[instead].text != expected[e].text) {
            differing.push_back({{expected[e].where, hasShown ? shown[instead].text : std::string(), expected[e].text},
                                 instead});
            if (hasShown)
                spare.push_back(instead);
        }
    }
    spare.insert(spare.end(), shownNumbers.begin() + static_cast<std::ptrdiff_t>(paired), shownNumbers.end());
}

// Whether a spare shown number near `at` is the expected one; it is then used up.
bool TakeNearby(const std::vector<TextToken>& shown, std::vector<std::size_t>& spare, std::size_t at,
                const std::string& text, std::size_t window)
{
    const auto found = std::find_if(spare.begin(), spare.end(), [&](std::size_t i) {
        return (i > at ? i - at : at - i) <= window && shown[i].text == text;
    });
    if (found == spare.end())
        return false;
    spare.erase(found);
    return true;
}

}  // namespace

NumberComparison CompareNumbers(const std::vector<TextToken>& shown, const std::vector<TextToken>& expected,
                                std::size_t reorderWindow)
{
    const Alignment alignment(shown, expected);
    NumberComparison result;
    std::vector<Unpaired> differing;
    std::vector<std::size_t> spare;
    std::size_t s = alignment.Start(), e = 0;
    while (e < expected.size()) {
        if (s < shown.size() && shown[s].text == expected[e].text) {
            result.compared += expected[e].number ? 1 : 0;
            ++s, ++e;
            continue;
        }
        const auto skip = alignment.Resume(s, e);
        const std::size_t shownEnd = skip ? s + skip->first : shown.size();
        const std::size_t expectedEnd = skip ? e + skip->second : expected.size();
        CompareDifference(shown, s, shownEnd, expected, e, expectedEnd, result.compared, differing, spare);
        s = shownEnd;
        e = expectedEnd;
    }
    for (const Unpaired& number : differing)
        if (reorderWindow == 0 || !TakeNearby(shown, spare, number.at, number.mismatch.expected, reorderWindow))
            result.mismatches.push_back(number.mismatch);
    return result;
}

}  // namespace modalsynth::report
