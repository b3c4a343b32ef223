// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_verification.h"

#include "params/sha256.h"
#include "engine/null_sinks.h"
#include "model/pole_pattern.h"
#include "report/report_answers.h"
#include "report/report_content.h"
#include "report/report_reading.h"
#include "report/report_sections.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace modalsynth::report {
namespace {

constexpr const char* kDesignJson = "design.json";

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
        options.samples = static_cast<int>(samples);
        options.seed = seed.get<std::uint64_t>();
        settings.spread = options;
    }
    return {analysis::MakeDesign(std::move(snapshot), form, static_cast<float>(alfa), settings), true, std::nullopt, {}};
}

ReportVerification Verify(const std::filesystem::path& file)
{
    const ShownReport shown = ReadShownReport(file);
    ReportVerification verification;
    verification.student = shown.student;
    verification.group = shown.group;
    verification.variant = shown.variant;
    const auto design = std::find_if(shown.attachments.begin(), shown.attachments.end(),
                                     [](const ReportAttachment& a) { return a.name == kDesignJson; });
    const auto parameters = std::find_if(shown.attachments.begin(), shown.attachments.end(),
                                         [](const ReportAttachment& a) { return a.name != kDesignJson; });
    if (design == shown.attachments.end()) {
        verification.result = ReportVerification::Result::NoAttachments;
        verification.reason = shown.attachments.empty() ? "в файле нет вложений" : "в файле нет вложения design.json";
        return verification;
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
    verification.hashes = HashMismatches(shown, parameters != shown.attachments.end() ? &*parameters : nullptr);

    NullLog log;
    ReportContent content = ComputeReport(RequestOf(json, std::move(snapshot)), log);
    // An alfa that is the sweep's optimum reads as the optimum in the report.
    if (content.design && content.optimum && content.optimum->alfa == content.design->analysis.alfa)
        content.design->fromSweep = true;
    verification.answers = ReportAnswers(content);
    verification.numbers = CompareNumbers(shown.tokens, HtmlTokens(BuildReport(content).Html()), shown.reorderWindow);
    verification.result = verification.numbers.mismatches.empty() && verification.hashes.empty()
                              ? ReportVerification::Result::Matches
                              : ReportVerification::Result::Differs;
    return verification;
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
