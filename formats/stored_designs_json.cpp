// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/stored_designs_json.h"

#include "formats/optional_json.h"
#include "params/escaped_text.h"
#include "model/pole_pattern.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace modalsynth::formats {
namespace {

using analysis::StoredDesign;
using analysis::StoredDesigns;
using nlohmann::json;

// Shared by the writer and the reader, so the two cannot disagree on the top-level key.
constexpr const char* kListKey = "stored_designs";

// A pole is written as the pair [Re, Im], the shape ReadPoles insists on; two numbers in braces
// make an array, since only pairs led by a string turn into an object.
json Poles(const std::vector<std::complex<double>>& poles)
{
    json list = json::array();
    for (const std::complex<double>& pole : poles)
        list.push_back({pole.real(), pole.imag()});
    return list;
}

// Reading: every misfit throws this with the reason, which Load returns.
struct Misfit {
    // Text for the user, handed on as it stands, or prefixed with the number of the design it came
    // from.
    std::string reason;
};

// Returns a reference into the parsed document, so the result must not outlive it.
const json& Field(const json& object, const char* key)
{
    // Needed before the lookup below: on a const object, operator[] with an absent key is
    // undefined, not an error that could be caught.
    if (!object.contains(key))
        throw Misfit{std::string("нет поля «") + key + "»"};
    return object[key];
}

// Takes integers as well as fractions. The key serves only the message, so a bad number inside a
// list is reported under the list's name.
double Number(const json& value, const char* key)
{
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        throw Misfit{std::string("поле «") + key + "» — не число"};
    return value.get<double>();
}

// The key itself must be there; only its value may be null, which is what OptionalJson writes for
// a missing value. Leaving the key out is a misfit.
std::optional<double> OptionalNumber(const json& object, const char* key)
{
    const json& value = Field(object, key);
    if (value.is_null())
        return std::nullopt;
    return Number(value, key);
}

// Refuses the whole list at the first bad pole; an empty list is accepted and gives no poles.
std::vector<std::complex<double>> ReadPoles(const json& object, const char* key)
{
    const json& list = Field(object, key);
    if (!list.is_array())
        throw Misfit{std::string("поле «") + key + "» — не список"};
    std::vector<std::complex<double>> poles;
    for (const json& pole : list) {
        if (!pole.is_array() || pole.size() != 2)
            throw Misfit{std::string("в поле «") + key + "» полюс не пара [Re, Im]"};
        poles.emplace_back(Number(pole[0], key), Number(pole[1], key));
    }
    return poles;
}

// Reads what Curve writes: pairs of time and value, kept in the order of the file.
std::vector<StoredDesign::Point> ReadCurve(const json& object, const char* key)
{
    const json& list = Field(object, key);
    if (!list.is_array())
        throw Misfit{std::string("поле «") + key + "» — не список"};
    std::vector<StoredDesign::Point> curve;
    for (const json& point : list) {
        if (!point.is_array() || point.size() != 2)
            throw Misfit{std::string("в поле «") + key + "» точка не пара [t, значение]"};
        curve.push_back({Number(point[0], key), Number(point[1], key)});
    }
    return curve;
}

json Curve(const std::vector<StoredDesign::Point>& curve)
{
    json list = json::array();
    for (const StoredDesign::Point& point : curve)
        list.push_back({point.t, point.value});
    return list;
}

// The characters of UTF-8 text (its bytes that do not continue one).
std::size_t Characters(const std::string& text)
{
    // A continuation byte has 10 as its top two bits, so masking with 0xC0 gives 0x80. The letter
    // «я» is the bytes D1 8F: D1 counts, 8F does not, which makes one character.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Whether a standard pattern's stored shape is its own (to the last digits a
// hand-edited file may round).
bool IsShapeOf(PoleForm form, double c2, double c1)
{
    // The tolerance is relative to the pattern's own value: for a coefficient of 3 a difference up
    // to 3e-12 passes, while 3.0000001 is refused.
    const PatternShape shape = ShapeOf(form, c2, c1);
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fabs(b); };
    return near(c2, shape.c2) && near(c1, shape.c1);
}

// Checks the fields one after another and throws at the first misfit, so a message names one
// problem at a time. The design is built locally, and the caller sees it only when every field has
// passed.
StoredDesign ReadDesign(const json& object)
{
    if (!object.is_object())
        throw Misfit{"элемент списка — не объект"};
    StoredDesign design;
    const json& name = Field(object, "name");
    if (!name.is_string())
        throw Misfit{"поле «name» — не строка"};
    design.name = name.get<std::string>();
    // The limit counts characters, not bytes, so a Cyrillic name may be as long as a Latin one.
    if (Characters(design.name) > StoredDesigns::kMostNameCharacters)
        throw Misfit{"имя длиннее " + std::to_string(StoredDesigns::kMostNameCharacters) + " знаков"};
    const json& form = Field(object, "form");
    // The type is tested before the text is taken, because get would throw the library's own
    // exception on a non-string, and the caller catches only Misfit.
    const auto known = std::find(kPoleFormKeys.begin(), kPoleFormKeys.end(), form.is_string() ? form.get<std::string>() : "");
    if (known == kPoleFormKeys.end())
        throw Misfit{"неизвестная форма в поле «form»"};
    // The position in the key list is the enum's value. The writer indexes the same list the other
    // way, so its order must follow PoleForm.
    design.form = static_cast<PoleForm>(known - kPoleFormKeys.begin());
    design.c2 = Number(Field(object, "c2"), "c2");
    design.c1 = Number(Field(object, "c1"), "c1");
    // A custom shape is free as long as it is stable; any other form has fixed coefficients, and
    // the stored ones must agree with them.
    if (design.form == PoleForm::Custom) {
        if (const std::optional<std::string> unstable = UnstableShapeReason(design.c2, design.c1))
            throw Misfit{*unstable};
    } else if (!IsShapeOf(design.form, design.c2, design.c1)) {
        throw Misfit{"c2 и c1 не те, что у формы «" + std::string(kPoleFormKeys[static_cast<std::size_t>(design.form)]) +
                     "»"};
    }
    const double alfa = Number(Field(object, "alfa"), "alfa");
    // Tested after narrowing, because a finite double can still be too large for a float: 1e39 is
    // refused here.
    if (!std::isfinite(static_cast<float>(alfa)))
        throw Misfit{"поле «alfa» вне диапазона 32-битных чисел"};
    if (!(alfa > 0))
        throw Misfit{"alfa должна быть больше 0"};
    design.alfa = static_cast<float>(alfa);
    const json& visible = Field(object, "visible");
    if (!visible.is_boolean())
        throw Misfit{"поле «visible» — не true или false"};
    design.visible = visible.get<bool>();
    // These five may be null, but each key has to be present.
    design.e = OptionalNumber(object, "e");
    design.umax = OptionalNumber(object, "umax");
    design.overshootPercent = OptionalNumber(object, "overshoot_percent");
    design.settlingTime5 = OptionalNumber(object, "settling_time_5");
    design.trueDegreeOfStability = OptionalNumber(object, "true_degree_of_stability");
    design.designPoles = ReadPoles(object, "design_poles");
    design.truePoles = ReadPoles(object, "true_poles");
    design.y = ReadCurve(object, "y");
    design.u = ReadCurve(object, "u");
    return design;
}

}  // namespace

// Every key written here is required by ReadDesign, so a key added, renamed or removed must change
// in both. A newly required key would also make files saved without it unreadable.
std::string StoredDesignsJson(const analysis::StoredDesigns& designs)
{
    json list = json::array();
    for (const StoredDesign& d : designs.All()) {
        list.push_back({{"name", d.name},
                        {"form", kPoleFormKeys[static_cast<std::size_t>(d.form)]},
                        {"c2", d.c2},
                        {"c1", d.c1},
                        {"alfa", d.alfa},
                        {"visible", d.visible},
                        {"e", OptionalJson(d.e)},
                        {"umax", OptionalJson(d.umax)},
                        {"overshoot_percent", OptionalJson(d.overshootPercent)},
                        {"settling_time_5", OptionalJson(d.settlingTime5)},
                        {"true_degree_of_stability", OptionalJson(d.trueDegreeOfStability)},
                        {"design_poles", Poles(d.designPoles)},
                        {"true_poles", Poles(d.truePoles)},
                        {"y", Curve(d.y)},
                        {"u", Curve(d.u)}});
    }
    // An indent of one space keeps the text smaller, since each number of a curve lands on its own
    // line.
    return json{{kListKey, list}}.dump(1) + "\n";
}

// Works in two stages: the parse, which also watches for repeated keys, then the conversion into
// designs. Returns nothing on success and otherwise the reason; each refusal comes before
// `designs` is touched, so the earlier list stays.
std::optional<std::string> ReadStoredDesignsJson(const std::string& text, analysis::StoredDesigns& designs)
{
    // A key given twice in one object is refused: the parser would keep one
    // of the two silently.
    std::vector<std::vector<std::string>> keys;
    // Holds the first repeated key only; later ones do not overwrite it.
    std::optional<std::string> repeated;
    // The stack has one list of keys for each object still open, so only keys of the same object
    // are compared. In {"a": {"b": 1}, "b": 2} the inner list is popped before the outer "b"
    // arrives, and nothing is repeated.
    const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == json::parse_event_t::object_end && !keys.empty()) {
            keys.pop_back();
        } else if (event == json::parse_event_t::key && !keys.empty()) {
            const std::string key = parsed.get<std::string>();
            if (std::find(keys.back().begin(), keys.back().end(), key) != keys.back().end() && !repeated)
                repeated = key;
            keys.back().push_back(key);
        }
        // Returning true keeps the value; false would make the parser drop it from the document.
        return true;
    };
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value,
    // tested next.
    const json document = json::parse(text, watch, false);
    if (document.is_discarded())
        return std::string("файл не в формате JSON");
    if (repeated)
        return "поле «" + EscapedText(*repeated, 60) + "» задано дважды в одном объекте";
    try {
        // Without this test an array at the top would be reported as a missing field, because
        // contains is false for anything but an object.
        if (!document.is_object())
            throw Misfit{"файл — не объект JSON"};
        const json& list = Field(document, kListKey);
        if (!list.is_array())
            throw Misfit{std::string("поле «") + kListKey + "» — не список"};
        if (list.size() > StoredDesigns::kMost)
            throw Misfit{"больше " + std::to_string(StoredDesigns::kMost) + " расчетов"};
        std::vector<StoredDesign> read;
        // Counts by index because the message needs the design's number, starting from 1. If the
        // third design lacks alfa, the reason reads «расчет 3: нет поля «alfa»»; the new Misfit
        // thrown in the inner handler goes to the outer one.
        for (std::size_t i = 0; i < list.size(); ++i) {
            try {
                read.push_back(ReadDesign(list[i]));
            } catch (const Misfit& misfit) {
                throw Misfit{"расчет " + std::to_string(i + 1) + ": " + misfit.reason};
            }
        }
        // Reached only when the entire list has been read, so one bad design keeps all the others
        // out too.
        designs.Replace(std::move(read));
    } catch (const Misfit& misfit) {
        return misfit.reason;
    }
    return std::nullopt;
}

}  // namespace modalsynth::formats
