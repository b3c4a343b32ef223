// SPDX-License-Identifier: GPL-3.0-or-later
// variants: lab variants drawn from a template with a seed. Each drawn set
// is swept as `sweep` would; a set whose sweep does not cross u0, or ends
// early on a run that does not complete, is drawn again unless the template
// allows it. The files are written together or not at all.
#include "cli/command.h"

#include "analysis/sweep_summary.h"
#include "analysis/u0_limit.h"
#include "cli/path_checks.h"
#include "engine/chart_recorder.h"
#include "engine/error_text.h"
#include "engine/null_sinks.h"
#include "model/exceptions.h"
#include "output/exit_error.h"
#include "output/system_text.h"
#include "params/log_format.h"
#include "params/number_text.h"
#include "params/system_reason.h"
#include "params/parameter_warnings.h"
#include "params/same_file.h"
#include "params/variant_template.h"

#include <iostream>
#include <memory>

namespace modalsynth::cli {
namespace {

// How many sets one variant may draw before the template is given up.
constexpr int kMostDraws = 100;

// Why a drawn set is refused, or nothing when it is taken. Values it does not
// read are the template's own fault: an error at once.
std::optional<std::string> Refusal(const VariantTemplate& from, const std::shared_ptr<const ParameterSnapshot>& drawn)
{
    const std::vector<UnreadValue> unread = FindUnreadValues(*drawn, DecimalSeparator());
    if (!unread.empty())
        throw ExitError(kExitError, "Вариант не читается: " + WarningLine(unread.front(), DecimalSeparator()));
    NullLog log;
    SynthesisEngine engine(drawn->file, log);
    engine.givenText = drawn;
    engine.sweepWorkers = 0;
    ChartRecorder chart;
    analysis::SummarisingChart summarising(chart);
    NullEvents events;
    const ModelParameters& model = engine.Parameters();
    try {
        engine.SweepCommand(summarising, events);
        if (!from.allowDivergence) {
            const analysis::SweepSummary summary =
                summarising.Summary(engine.sweepOptimum ? std::optional(engine.sweepOptimum->alfa) : std::nullopt);
            if (const std::optional<analysis::FailedRun> failed = analysis::RunThatEndedSweep(model, summary))
                return FormatLine("перебор оборван при alfa=%.3f — ", {failed->alfa}) + analysis::CauseText(*failed);
        }
    } catch (const Exception& fault) {
        return "сбой перебора: " + ErrorBoxText(fault.what());
    }
    if (!from.allowNoU0Crossing && !analysis::U0CrossingOfPoints(chart.Series(kSweepControlSeries), model.u0))
        return "umax перебора не пересекает u0";
    return std::nullopt;
}

// 1 to 99 as "01" to "99".
std::string TwoDigits(int number)
{
    return std::string(1, static_cast<char>('0' + number / 10 % 10)) + static_cast<char>('0' + number % 10);
}

}  // namespace

int RunVariants(const CliOptions& options)
{
    CheckGivenParameterFile(*options.templateFile);
    const ParameterSnapshot templateText = ReadParameterSnapshot(*options.templateFile);
    const TemplateReading reading = ReadVariantTemplate(templateText.text, DecimalSeparator());
    if (!reading.read)
        throw ExitError(kExitError, "Шаблон " + ShownPath(*options.templateFile) + ": " + reading.whyNot);
    const std::filesystem::path folder = *options.outDir;

    std::mt19937_64 random(*options.seed);
    std::vector<std::pair<std::filesystem::path, std::string>> variants;
    for (int number = 1; number <= options.count; ++number) {
        const std::filesystem::path file = folder / ("variant-" + TwoDigits(number) + ".txt");
        if (SameFile(file, templateText.file))
            throw ExitError(kExitUsage, ShownPath(file.string()) + " — это шаблон; он не будет перезаписан");
        std::optional<std::string> refused;
        for (int draw = 0; draw < kMostDraws; ++draw) {
            auto drawn = std::make_shared<const ParameterSnapshot>(
                ParameterSnapshot{file, DrawVariant(*reading.read, random, TwoDigits(number))});
            refused = Refusal(*reading.read, drawn);
            if (!refused) {
                variants.emplace_back(file, drawn->text);
                break;
            }
        }
        if (refused)
            throw ExitError(kExitError, "Вариант " + TwoDigits(number) + ": " + std::to_string(kMostDraws) +
                                            " наборов из шаблона отклонены, последний — " + *refused +
                                            " (разрешить: [Variants] allow_divergence=yes или allow_no_u0_crossing=yes)");
    }

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw ExitError(kExitError, "Нельзя создать папку " + ShownPath(folder.string()) + ": " + SystemReason(error.value()));
    std::vector<std::unique_ptr<OutputFile>> files;
    std::vector<OutputFile*> written;
    for (const auto& [file, text] : variants) {
        files.push_back(std::make_unique<OutputFile>(file.string()));
        files.back()->Write(text);
        written.push_back(files.back().get());
    }
    CommitAll(written);
    std::cout << "Записано вариантов: " << variants.size() << " в папку " << ShownPath(folder.string()) << '\n';
    return 0;
}

}  // namespace modalsynth::cli
