// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_verification.h"

#include "params/number_text.h"
#include "params/sha256.h"
#include "engine/null_sinks.h"
#include "model/pole_pattern.h"
#include "model/step_response.h"
#include "report/report_alterations.h"
#include "report/report_answers.h"
#include "report/report_charts.h"
#include "report/report_content.h"
#include "report/report_files.h"
#include "formats/stored_designs_json.h"
#include "report/report_reading.h"
#include "report/report_sections.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace modalsynth::report {
namespace {


// The most samples of a spread a report's recomputation takes (the view and
// the command line use 200 by default), and the longest a recomputation may
// run: a hand-in cannot keep the checker busy for long.
constexpr double kMostVerifiedSamples = 10000;
constexpr std::chrono::seconds kMostRecomputeTime{60};

std::string HashLine(const std::string& name, const std::string& printed, const std::string& actual)
{
    return "вложение «" + name + "»: SHA-256 в отчете " + printed + ", у вложения " + actual;
}

// The attachments' hashes against those the report prints: the HTML's list
// beside each, and the title block's for the parameter file.
std::vector<std::string> HashMismatches(const ShownReport& shown, const ReportAttachment* parameters)
{
    std::vector<std::string> lines;
    for (const ReportAttachment& attached : shown.attachments)
        if (attached.printedSha256 && *attached.printedSha256 != Sha256Hex(attached.bytes))
            lines.push_back(HashLine(attached.name, *attached.printedSha256, Sha256Hex(attached.bytes)));
    if (parameters && shown.parameterSha256 && *shown.parameterSha256 != Sha256Hex(parameters->bytes))
        lines.push_back(HashLine(parameters->name, *shown.parameterSha256 + " (титульный лист)", Sha256Hex(parameters->bytes)));
    return lines;
}

// A number of the design's JSON, or an error naming its key.
double JsonNumber(const nlohmann::json& value, const char* key)
{
    if (!value.is_number())
        throw std::runtime_error(std::string("в design.json нет числа ") + key);
    return value.get<double>();
}

// What the report was computed from, as its design's JSON says: alfa, the
// pattern (the binomial one when the JSON names none), the clipped loop
// when it has "saturated", the spread with its percent, samples and seed.
ReportRequest RequestOf(const nlohmann::json& design, std::shared_ptr<const ParameterSnapshot> snapshot)
{
    const double alfa = JsonNumber(design.value("alfa", nlohmann::json()), "alfa");
    if (!std::isfinite(alfa) || std::abs(alfa) > 3.4e38)
        throw std::runtime_error("alfa в design.json вне диапазона");
    PoleForm form = PoleForm::Binomial;
    if (design.contains("design")) {
        const nlohmann::json name = design["design"].value("form", nlohmann::json());
        const auto known = name.is_string() ? std::find(kPoleFormKeys.begin(), kPoleFormKeys.end(), name.get<std::string>())
                                            : kPoleFormKeys.end();
        if (known == kPoleFormKeys.end())
            throw std::runtime_error("в design.json неизвестное распределение полюсов");
        form = static_cast<PoleForm>(known - kPoleFormKeys.begin());
    }
    analysis::DesignSettings settings{design.contains("saturated"), std::nullopt};
    if (design.contains("spread")) {
        const nlohmann::json& spread = design["spread"];
        analysis::SpreadOptions options;
        options.percent = JsonNumber(spread.value("percent", nlohmann::json()), "spread.percent");
        const double samples = JsonNumber(spread.value("samples", nlohmann::json()), "spread.samples");
        const nlohmann::json seed = spread.value("seed", nlohmann::json());
        if (!(options.percent >= 0 && options.percent < 100) || !(samples >= 0 && samples <= 1e6) ||
            samples != std::floor(samples) || !seed.is_number_unsigned())
            throw std::runtime_error("разброс в design.json вне допустимых значений");
        if (samples > kMostVerifiedSamples)
            throw std::runtime_error("разброс в design.json просит " + std::to_string(static_cast<long>(samples)) +
                                     " образцов, а проверка пересчитывает не больше 10000");
        options.samples = static_cast<int>(samples);
        options.seed = seed.get<std::uint64_t>();
        settings.spread = options;
    }
    return {analysis::MakeDesign(std::move(snapshot), form, static_cast<float>(alfa), settings), true, std::nullopt, {}};
}

// The report computed again, stopped when it takes longer than `limit`.
ReportContent RecomputedWithin(const ReportRequest& request, std::chrono::seconds limit)
{
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable_any finished;
    std::jthread timer([&](std::stop_token done) {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, done, limit, [] { return false; }) && !done.stop_requested())
            stop.request_stop();
    });
    try {
        NullLog log;
        return ComputeReport(request, log, stop.get_token());
    } catch (const RunCancelled&) {
        throw std::runtime_error("пересчет отчета прерван: он дольше " + std::to_string(limit.count()) +
                                 " с, а отчет этой программы пересчитывается за секунды");
    }
}

ReportVerification Verify(const std::filesystem::path& file)
{
    const ShownReport shown = ReadShownReport(file);
    ReportVerification checked;
    checked.student = shown.student;
    checked.group = shown.group;
    checked.variant = shown.variant;
    const auto named = [&shown](const char* name) {
        return std::find_if(shown.attachments.begin(), shown.attachments.end(),
                            [name](const ReportAttachment& a) { return a.name == name; });
    };
    const auto design = named(kDesignAttachment);
    const auto storedDesigns = named(kStoredDesignsAttachment);
    const auto parameters = std::find_if(shown.attachments.begin(), shown.attachments.end(), [](const ReportAttachment& a) {
        return a.name != kDesignAttachment && a.name != kStoredDesignsAttachment;
    });
    if (design == shown.attachments.end()) {
        checked.result = ReportVerification::Result::NoAttachments;
        checked.reason = shown.attachments.empty() ? "в файле нет вложений" : "в файле нет вложения design.json";
        return checked;
    }
    const nlohmann::json json = nlohmann::json::parse(design->bytes, nullptr, false);
    if (!json.is_object())
        throw std::runtime_error("вложение design.json не читается как JSON");
    const nlohmann::json path = json.value("parameter_file", nlohmann::json());
    auto snapshot = std::make_shared<ParameterSnapshot>();
    snapshot->file = path.is_string() ? path.get<std::string>()
                                      : (parameters != shown.attachments.end() ? parameters->name : "modalsynth.txt");
    if (parameters != shown.attachments.end())
        snapshot->text = parameters->bytes;
    checked.hashes = HashMismatches(shown, parameters != shown.attachments.end() ? &*parameters : nullptr);

    // The stored designs the report shows, read once for every reading of the parameter file.
    analysis::StoredDesigns stored;
    if (storedDesigns != shown.attachments.end())
        if (const std::optional<std::string> why = formats::ReadStoredDesignsJson(storedDesigns->bytes, stored))
            throw std::runtime_error(std::string("вложение ") + kStoredDesignsAttachment + " не читается: " + *why);

    // The report recomputed and compared, with the parameter file read under
    // the decimal separator given.
    const auto attempt = [&](const std::string& separator) {
        ReportVerification verification = checked;
        OverrideDecimalSeparator(separator);
        struct Restored {
            ~Restored() { OverrideDecimalSeparator(std::nullopt); }
        } restored;
        ReportRequest request = RequestOf(json, snapshot);
        request.storedDesigns = stored.All();
        ReportContent content = RecomputedWithin(request, kMostRecomputeTime);
        // An alfa that is the sweep's optimum reads as the optimum in the report.
        if (content.design && content.optimum && content.optimum->alfa == content.design->analysis.alfa)
            content.design->fromSweep = true;
        // The fields a student fills, and the date, as the report shows them.
        const auto field = [&shown](const char* label) {
            const auto found = shown.titleFields.find(label);
            return found == shown.titleFields.end() ? std::string() : found->second;
        };
        content.identity = {field(kStudentLabel), field(kGroupLabel), field(kVariantLabel), field(kTeacherLabel), shown.course};
        content.createdAt = field(kCreatedAtLabel);
        verification.answers = ReportAnswers(content);
        if (content.design) {
            const float alfa = content.design->analysis.alfa;
            verification.designAlfa = alfa;
            const std::vector<ChartPoint>& swept = content.sweepChart.Series(kSweepErrorSeries);
            verification.designSwept = std::any_of(swept.begin(), swept.end(),
                                                   [alfa](const ChartPoint& p) { return static_cast<float>(p.x) == alfa; });
        }
        const ReportDocument document = BuildReport(content);
        verification.numbers = CompareNumbers(shown.tokens, HtmlTokens(document.Html()), shown.reorderWindow);
        verification.alterations = ReportAlterations(shown, document, DrawReportCharts(content), content,
                                                     !verification.numbers.mismatches.empty());
        verification.result =
            verification.numbers.mismatches.empty() && verification.hashes.empty() && verification.alterations.empty()
                ? ReportVerification::Result::Matches
                : ReportVerification::Result::Differs;
        return verification;
    };
    // A parameter file with decimal commas reads as its writer's regional
    // settings read it: a report made under a comma passes where the
    // checker's settings have a point, and the other way round.
    const std::string own = DecimalSeparator();
    ReportVerification first = attempt(own);
    if (first.result == ReportVerification::Result::Matches || own.empty())
        return first;
    if (snapshot->text.find(',') == std::string::npos)
        return first;
    try {
        ReportVerification second = attempt(own == "," ? "." : ",");
        return second.result == ReportVerification::Result::Matches ? second : first;
    } catch (const std::exception&) {
        return first;
    }
}

}  // namespace

ReportVerification VerifyReport(const std::filesystem::path& file)
{
    try {
        return Verify(file);
    } catch (const std::exception& error) {
        ReportVerification failed;
        failed.reason = error.what();
        return failed;
    }
}

}  // namespace modalsynth::report
