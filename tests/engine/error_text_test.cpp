// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/error_text.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

// Checks that a period is added only when the last character sorts after '.', as letters, digits,
// '?' and ':' do. Blank, '!', ')' and '-' sort before it, and empty text stays empty. Comparing
// signed bytes would fail the Cyrillic case.
TEST(ErrorBoxText, AddsAPeriodAfterCharactersThatSortAfterIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Floating point overflow", "Floating point overflow."},
        {"Cannot open clipboard", "Cannot open clipboard."},
        {"value 42", "value 42."},
        {"why?", "why?."},
        {"note:", "note:."},
        {"Шаг не продвигает время", "Шаг не продвигает время."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see above)", "(see above)"},
        {"trailing blank ", "trailing blank "},
        {"dash-", "dash-"},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

}  // namespace
}  // namespace modalsynth
