// SPDX-License-Identifier: GPL-3.0-or-later
// The stored designs: at most eight, named by default after their pattern
// and alfa, a JSON file that round-trips, and a file that does not fit loads
// nothing and says why.
#include "model/coefficients.h"
#include "analysis/design_analysis.h"
#include "analysis/stored_designs.h"
#include "formats/stored_designs_json.h"
#include "output/stored_designs_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace modalsynth {
namespace {

using analysis::StoredDesign;
using analysis::StoredDesigns;

// Exercises the list of stored designs and its JSON form, in memory and through a file. Sample
// makes a filled design that the reader accepts, and OneDesignWith, CustomDesign and NineDesigns
// spoil or adapt the JSON written from such a design. The reader returns no value on success and a
// reason on failure, and the failure tests start from a list that already holds a design, to see
// that it is left alone.
StoredDesign Sample(const char* name, PoleForm form, float alfa)
{
    StoredDesign design;
    design.name = name;
    design.form = form;
    // The two numbers count for the custom form only. The coefficients have to come from ShapeOf
    // because the reader refuses a named form whose c2 and c1 are not its own.
    const PatternShape shape = ShapeOf(form, 2.2, 2.4);
    design.c2 = shape.c2;
    design.c1 = shape.c1;
    design.alfa = alfa;
    design.e = 0.1 + alfa / 1000;
    design.umax = 7.25;
    design.overshootPercent = 8.15;
    design.settlingTime5 = std::nullopt;  // none: stored as null
    design.trueDegreeOfStability = 0.1 * alfa;
    // A third has no finite decimal or binary form, so it survives the file only if enough digits
    // are written.
    design.designPoles = {{-alfa, 0}, {-alfa, 1.0 / 3}, {-alfa, -1.0 / 3}};
    design.truePoles = {{-1e-300, 0}, {-123.456789012345, 98.7654321}};
    design.y = {{0, 0}, {0.001, 1e-7}, {5, 1.0000001}};
    design.u = {{0, 0}, {0.001, 3.14159}, {4.5, -2.5}};
    return design;
}

TEST(StoredDesigns, DefaultNameIsThePatternAndAlfa)
{
    EXPECT_EQ(analysis::DefaultDesignName(PoleForm::Butterworth, 8.25f), "Баттерворта, alfa = 8.25");
    EXPECT_EQ(analysis::DefaultDesignName(PoleForm::Binomial, 13), "биномиальное, alfa = 13");
}

TEST(StoredDesigns, KeepAtMostEight)
{
    StoredDesigns designs;
    // The alfas run from 1 to 8, which lets the checks below tell by alfa which design was
    // removed.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(designs.Add(Sample("d", PoleForm::Itae, static_cast<float>(i + 1))));
    EXPECT_FALSE(designs.Add(Sample("ninth", PoleForm::Itae, 9)));
    ASSERT_EQ(designs.All().size(), 8u);
    // Later designs move down by one: index 0 now means the design with alfa = 2, and index 1 the
    // one with alfa = 3.
    designs.Remove(0);
    designs.Rename(0, "второй");
    designs.SetVisible(1, false);
    EXPECT_EQ(designs.All().size(), 7u);
    EXPECT_EQ(designs.All()[0].name, "второй");
    EXPECT_EQ(designs.All()[0].alfa, 2.0f);
    EXPECT_FALSE(designs.All()[1].visible);
    // The limit applies to the designs held now, not to all ever added: seven are left, so an
    // eighth fits again.
    EXPECT_TRUE(designs.Add(Sample("again", PoleForm::Itae, 9)));
}

TEST(StoredDesigns, AFileRoundTripsExactly)
{
    StoredDesigns designs;
    ASSERT_TRUE(designs.Add(Sample("первый «расчет»", PoleForm::Bessel, 8.25f)));
    // The custom form with 2.2 and 2.4 has a product of 5.28, above the 1 that stability asks for,
    // so the file can be read back. The float 0.1f also has no exact decimal value as short as its
    // name.
    StoredDesign hidden = Sample("hidden", PoleForm::Custom, 0.1f);
    hidden.visible = false;
    ASSERT_TRUE(designs.Add(hidden));
    // One from a real design of the shipped plant.
    ModelParameters model;
    model.x1 = 1;
    model.Ku = 2;
    model.part = 0.01f;
    model.u0 = 10;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.factor = 10;
    model.tfinite = 5;
    model.dt = 0.001f;
    model.form = PoleForm::Butterworth;
    const analysis::DesignReport report = analysis::AnalyseDesign(model, 8);
    // Made-up curves, not the run's own: 501 points from t = 0 to 5, y rising to 0.5 and u falling
    // to -5. StoreDesign must take them over unchanged.
    std::vector<StoredDesign::Point> y, u;
    for (int i = 0; i <= 500; ++i) {
        y.push_back({i * 0.01, i * 1e-3});
        u.push_back({i * 0.01, -i * 1e-2});
    }
    const StoredDesign stored =
        analysis::StoreDesign(report, PoleForm::Butterworth, ShapeOf(PoleForm::Butterworth, 0, 0), y, u);
    EXPECT_EQ(stored.name, "Баттерворта, alfa = 8");
    EXPECT_EQ(stored.y, y);
    EXPECT_EQ(stored.u, u);
    EXPECT_EQ(stored.e, report.metrics.e);
    EXPECT_EQ(stored.c2, 2);
    EXPECT_EQ(stored.designPoles.size(), 3u);
    // The design places the three poles of the plant alone, while the true loop also has the two
    // lags, hence five.
    EXPECT_EQ(stored.truePoles.size(), 5u);
    ASSERT_TRUE(designs.Add(stored));

    const test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "designs.json";
    SaveStoredDesigns(designs, file);
    // Saving must leave the target file and nothing else in the folder, such as a temporary file.
    EXPECT_EQ(test::FolderContent(dir.Path()), std::vector<std::filesystem::path>{"designs.json"});
    StoredDesigns loaded;
    EXPECT_EQ(LoadStoredDesigns(file, loaded), std::nullopt);
    EXPECT_EQ(loaded.All(), designs.All());
    // The text is compared too, so the check does not rest on the designs' own equality alone.
    EXPECT_EQ(formats::StoredDesignsJson(loaded), formats::StoredDesignsJson(designs));
}

struct BadFileCase {
    const char* name;
    std::string text;
    const char* reason;  // a part of the reason
    auto NameParts() const { return std::tuple(name); }
};

class StoredDesignsBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(StoredDesignsBadFile, LoadsNothingAndSaysWhy)
{
    const BadFileCase& c = GetParam();
    StoredDesigns designs;
    // With a design already in the list, a reader that cleared it or added some designs before
    // failing would be caught.
    ASSERT_TRUE(designs.Add(Sample("kept", PoleForm::Itae, 5)));
    const std::vector<StoredDesign> before = designs.All();
    const std::optional<std::string> reason = formats::ReadStoredDesignsJson(c.text, designs);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
    EXPECT_EQ(designs.All(), before);
}

// Writes one good design and changes a single field, so that just this field can be the cause of a
// refusal. The value is JSON text: "\"8\"" puts in a string, "8" would put in a number. An empty
// value removes the field.
std::string OneDesignWith(const std::string& key, const std::string& value)
{
    StoredDesigns designs;
    designs.Add(Sample("x", PoleForm::Itae, 5));
    nlohmann::json document = nlohmann::json::parse(formats::StoredDesignsJson(designs));
    if (value.empty())
        document["stored_designs"][0].erase(key);
    else
        document["stored_designs"][0][key] = nlohmann::json::parse(value);
    return document.dump();
}

// Under the custom form c2 and c1 are not compared with a named form's coefficients, so they reach
// the stability check.
std::string CustomDesign(double c2, double c1)
{
    nlohmann::json document = nlohmann::json::parse(OneDesignWith("form", "\"custom\""));
    document["stored_designs"][0]["c2"] = c2;
    document["stored_designs"][0]["c1"] = c1;
    return document.dump();
}

// One design and eight copies make nine, one more than the limit.
std::string NineDesigns()
{
    nlohmann::json document = nlohmann::json::parse(OneDesignWith("name", "\"x\""));
    for (int i = 0; i < 8; ++i)
        document["stored_designs"].push_back(document["stored_designs"][0]);
    return document.dump();
}

// Some cases sit just past a limit: 1e39 is a valid double but above the largest float, about
// 3.4e38, and c2·c1 = 1.0000001 exceeds 1 yet is too close to it. A JSON object in memory cannot
// hold a key twice, so the inner duplicate is spliced into the text before "name"; both calls
// there build the same text, which keeps the found position valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredDesignsBadFile,
    ::testing::Values(BadFileCase{"not_json", "{\"stored_designs\": [", "не в формате JSON"},
                      BadFileCase{"empty", "", "не в формате JSON"},
                      BadFileCase{"not_an_object", "[1, 2]", "не объект"},
                      BadFileCase{"no_list", "{}", "нет поля «stored_designs»"},
                      BadFileCase{"list_not_a_list", "{\"stored_designs\": 3}", "не список"},
                      BadFileCase{"nine", NineDesigns(), "больше 8"},
                      BadFileCase{"missing_alfa", OneDesignWith("alfa", ""), "расчет 1: нет поля «alfa»"},
                      BadFileCase{"unknown_form", OneDesignWith("form", "\"chebyshev\""), "неизвестная форма"},
                      BadFileCase{"alfa_text", OneDesignWith("alfa", "\"8\""), "«alfa» — не число"},
                      BadFileCase{"alfa_beyond_float", OneDesignWith("alfa", "1e39"), "вне диапазона"},
                      BadFileCase{"visible_number", OneDesignWith("visible", "1"), "«visible»"},
                      BadFileCase{"pole_not_a_pair", OneDesignWith("true_poles", "[[1, 2, 3]]"), "не пара"},
                      BadFileCase{"curve_point", OneDesignWith("u", "[[0, 1, 2]]"), "«u» точка не пара"},
                      BadFileCase{"curve_not_a_list", OneDesignWith("y", "{}"), "«y» — не список"},
                      BadFileCase{"name_number", OneDesignWith("name", "5"), "«name» — не строка"},
                      BadFileCase{"alfa_zero", OneDesignWith("alfa", "0"), "alfa должна быть больше 0"},
                      BadFileCase{"alfa_negative", OneDesignWith("alfa", "-5"), "alfa должна быть больше 0"},
                      BadFileCase{"itae_with_another_shape", OneDesignWith("c2", "-7"), "не те, что у формы «itae»"},
                      BadFileCase{"custom_unstable", CustomDesign(-7, 3), "c2 > 0"},
                      BadFileCase{"custom_at_the_stability_edge", CustomDesign(1, 1.0000001), "слишком близка"},
                      BadFileCase{"duplicate_key", "{\"stored_designs\": [], \"stored_designs\": []}",
                                  "поле «stored_designs» задано дважды"},
                      BadFileCase{"duplicate_key_inside", OneDesignWith("name", "\"a\"").replace(
                                      OneDesignWith("name", "\"a\"").find("\"name\""), 0, "\"e\":1,"),
                                  "поле «e» задано дважды"},
                      BadFileCase{"name_of_201_characters", OneDesignWith("name", "\"" + std::string(201, 'x') + "\""),
                                  "имя длиннее 200 знаков"}),
    test::ReadableCaseName());

// The accepted side of the limits: 200 characters where 201 are refused, and a custom shape with
// c2·c1 = 3.75.
TEST(StoredDesigns, ANameOf200CharactersAndAStableCustomShapeLoad)
{
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "я";  // 2 bytes each: the limit counts characters
    nlohmann::json document = nlohmann::json::parse(CustomDesign(2.5, 1.5));
    document["stored_designs"][0]["name"] = name;
    StoredDesigns designs;
    ASSERT_EQ(formats::ReadStoredDesignsJson(document.dump(), designs), std::nullopt);
    ASSERT_EQ(designs.All().size(), 1u);
    EXPECT_EQ(designs.All()[0].name, name);
    EXPECT_EQ(designs.All()[0].c2, 2.5);
}

// A file that cannot be found is reported as a reason, not thrown, and the list keeps its design.
TEST(StoredDesigns, AMissingFileLoadsNothingAndSaysWhy)
{
    const test::TempDir dir;
    StoredDesigns designs;
    ASSERT_TRUE(designs.Add(Sample("kept", PoleForm::Itae, 5)));
    const std::optional<std::string> reason = LoadStoredDesigns(dir.Path() / "none.json", designs);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("нет"), std::string::npos);
    EXPECT_EQ(designs.All().size(), 1u);
}

}  // namespace
}  // namespace modalsynth
