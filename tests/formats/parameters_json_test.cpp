// SPDX-License-Identifier: GPL-3.0-or-later
// The parameters in JSON are the doubles of the floats' shortest texts,
// whatever the decimal separator of the regional settings.
#include "formats/parameters_json.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace modalsynth {
namespace {

TEST(ParametersJson, ValuesAreTheShortestTextsUnderADecimalComma)
{
    MODALSYNTH_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
    const test::ScopedNumericLocale comma("ru_RU.UTF-8");
    ModelParameters model{};
    model.a1 = 0.2f;
    model.part = 0.01f;
    model.alfastep = 0.5f;
    const nlohmann::json json = formats::ParametersJson(model, std::nullopt);
    // 0.2f is 0.20000000298..., its shortest text "0.2".
    EXPECT_EQ(json.at("parameters").at("a1").get<double>(), 0.2);
    EXPECT_EQ(json.at("parameters").at("part").get<double>(), 0.01);
    EXPECT_EQ(json.at("parameters").at("alfastep").get<double>(), 0.5);
}

}  // namespace
}  // namespace modalsynth
