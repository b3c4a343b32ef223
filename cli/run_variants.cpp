// SPDX-License-Identifier: GPL-3.0-or-later
// variants: lab variants drawn from templates with a seed, numbered on from
// the first number through the templates in the order given. Each drawn set
// is swept as `sweep` would (CheckDrawnSet); a set the template does not
// allow, or whose reported figures print the same as an earlier variant's,
// is drawn again. The files are written together or not at all.
#include "cli/command.h"

#include "cli/drawn_set_check.h"
#include "cli/path_checks.h"
#include "output/exit_error.h"
#include "output/system_text.h"
#include "params/number_text.h"
#include "params/same_file.h"
#include "params/system_reason.h"
#include "params/variant_template.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace modalsynth::cli {
namespace {

// How many sets one variant may draw before the template is given up.
constexpr int kMostDraws = 100;

struct TemplateFile {
    ParameterSnapshot text;
    VariantTemplate read;
};

struct Variant {
    std::string number;  // as written in the file's name and its [Report] variant
    std::filesystem::path file;
    std::string text;
    std::vector<std::string> reportedFigures;
};

// The number zero-padded to `width` digits.
std::string Padded(int number, std::size_t width)
{
    const std::string digits = std::to_string(number);
    return std::string(width - std::min(width, digits.size()), '0') + digits;
}

// The keys as key=yes, joined with " или ".
std::string AllowingKeys(const std::vector<std::string_view>& keys)
{
    std::string text;
    for (std::string_view key : keys)
        text += (text.empty() ? "" : " или ") + std::string(key) + "=yes";
    return text;
}

// A set drawn from `from` for variant `number`, kept by the template's
// [Variants] and printing answers unlike every variant in `earlier`.
Variant DrawOne(const TemplateFile& from, const std::filesystem::path& file, const std::string& number,
                std::mt19937_64& random, const std::vector<Variant>& earlier)
{
    std::optional<Refusal> refused;
    std::vector<std::string_view> keys;  // the [Variants] keys that would have allowed a refused draw
    for (int draw = 0; draw < kMostDraws; ++draw) {
        auto drawn = std::make_shared<const ParameterSnapshot>(
            ParameterSnapshot{file, DrawVariant(from.read, random, number)});
        DrawnSetCheck check = CheckDrawnSet(from.read, drawn);
        if (!check.refusal) {
            const auto same = std::find_if(earlier.begin(), earlier.end(), [&](const Variant& other) {
                return other.reportedFigures == check.reportedFigures;
            });
            if (same == earlier.end())
                return {number, file, drawn->text, std::move(check.reportedFigures)};
            check.refusal = Refusal{"ответы (alfa оптимума, Ke, b2, b1, e, umax, допустимая alfa) до напечатанных "
                                    "знаков те же, что у варианта " + same->number,
                                    {}};
        }
        if (!check.refusal->allowingKey.empty() &&
            std::find(keys.begin(), keys.end(), check.refusal->allowingKey) == keys.end())
            keys.push_back(check.refusal->allowingKey);
        refused = std::move(check.refusal);
    }
    std::string message = "Вариант " + number + ": " + std::to_string(kMostDraws) + " наборов из шаблона " +
                          ShownPath(from.text.file.string()) + " отклонены, последний — " + refused->reason;
    if (!keys.empty())
        message += " (разрешить: [Variants] " + AllowingKeys(keys) + ")";
    throw ExitError(kExitError, message);
}

}  // namespace

int RunVariants(const CliOptions& options)
{
    // Every template is read before a set is drawn: a bad one is said at once.
    std::vector<TemplateFile> templates;
    for (const std::string& path : options.templateFiles) {
        CheckGivenParameterFile(path);
        ParameterSnapshot text = ReadParameterSnapshot(path);
        TemplateReading reading = ReadVariantTemplate(text.text, DecimalSeparator());
        if (!reading.read)
            throw ExitError(kExitError, "Шаблон " + ShownPath(path) + ": " + reading.whyNot);
        templates.push_back({std::move(text), std::move(*reading.read)});
    }
    const std::filesystem::path folder = *options.outDir;
    const int lastNumber = options.firstNumber - 1 + options.count * static_cast<int>(templates.size());
    const std::size_t width = std::max<std::size_t>(2, std::to_string(lastNumber).size());

    std::mt19937_64 random(*options.seed);
    std::vector<Variant> variants;
    int number = options.firstNumber;
    for (const TemplateFile& from : templates) {
        for (int i = 0; i < options.count; ++i, ++number) {
            const std::string numberText = Padded(number, width);
            const std::filesystem::path file = folder / ("variant-" + numberText + ".txt");
            for (const TemplateFile& given : templates)
                if (SameFile(file, given.text.file))
                    throw ExitError(kExitUsage, ShownPath(file.string()) + " — это шаблон; он не будет перезаписан");
            variants.push_back(DrawOne(from, file, numberText, random, variants));
        }
    }

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw ExitError(kExitError, "Нельзя создать папку " + ShownPath(folder.string()) + ": " + SystemReason(error.value()));
    std::vector<std::unique_ptr<OutputFile>> files;
    std::vector<OutputFile*> written;
    for (const Variant& variant : variants) {
        files.push_back(std::make_unique<OutputFile>(variant.file.string()));
        files.back()->Write(variant.text);
        written.push_back(files.back().get());
    }
    CommitAll(written);
    std::cout << "Записано вариантов: " << variants.size() << " в папку " << ShownPath(folder.string()) << '\n';
    return 0;
}

}  // namespace modalsynth::cli
