// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the command line: the whole process (fork and exec, load,
// command, exit) of `modalsynth-cli coefficients 10` and of
// `modalsynth-cli --json FILE response 13`, 50 runs each; the median counts.
// For comparison, a process that does nothing (/bin/true) and a response that
// also draws an SVG picture (loads Qt). The lab report of the shipped file
// (`report --pdf FILE`, `report --html FILE`) end to end, with its size in MB,
// and `verify` of each (which computes the report's numbers again); the PDF
// also with every section (the clipped loop, the spread and three stored
// designs with their curves), to be within 1.5 s and 3 MB, its verify within 1 s.
// A sweep of 3·10^4 alfa values plain and with its picture (`--png`, which
// adds the sweep checks and the drawing): the difference is the picture's cost.
// The teacher's answer table of 60 variant files drawn from a template
// (`answers DIR --csv FILE`), to be within 2 s, and `verify` of the 60 PDF
// reports of those files, alone and against the answer table (`verify
// --answers`), to be within 30 s.
#include <benchmark/benchmark.h>

#include "bench/child_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Real time per run; the counter cpu_ms is the processor time of the child,
// which a busy machine disturbs less.
void Measure(benchmark::State& state, const std::vector<std::string>& args, const char* program = MODALSYNTH_CLI)
{
    double cpuSeconds = 0;
    for (auto _ : state) {
        const ChildRun run = RunChild(program, args);
        if (run.status != 0)
            state.SkipWithError("modalsynth-cli failed");
        cpuSeconds += run.cpuSeconds;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

const std::string kOutput = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench.out").string();

// The floor: a process that does nothing, started the same way.
void BM_process_true(benchmark::State& state)
{
    Measure(state, {}, "/bin/true");
}

void BM_cli_coefficients(benchmark::State& state)
{
    Measure(state, {"coefficients", "10"});
}

void BM_cli_response_json(benchmark::State& state)
{
    Measure(state, {"--json", kOutput, "response", "13"});
}

void BM_cli_response_svg(benchmark::State& state)
{
    Measure(state, {"--svg", kOutput, "response", "13"});
}

// Three stored designs as the view writes them, each with y and u of 512 points.
const std::string kDesigns = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench-designs.json").string();

void WriteDesigns()
{
    std::ofstream file(kDesigns);
    file << "{\"stored_designs\": [";
    for (int d = 0; d < 3; ++d) {
        const double alfa = 8 + 2 * d;
        file << (d ? ", " : "") << "{\"name\": \"alfa " << alfa << "\", \"form\": \"binomial\", \"c2\": 3, \"c1\": 3, "
             << "\"alfa\": " << alfa << ", \"visible\": true, \"e\": 0.3, \"umax\": 5, \"overshoot_percent\": 0, "
             << "\"settling_time_5\": 0.5, \"true_degree_of_stability\": " << alfa - 0.5
             << ", \"design_poles\": [[" << -alfa << ", 0]], \"true_poles\": [[" << -alfa + 0.5 << ", 0]]";
        for (const char* curve : {"y", "u"}) {
            file << ", \"" << curve << "\": [";
            for (int i = 0; i < 512; ++i) {
                const double t = 5.0 * i / 511, settled = 1 - std::exp(-alfa * t);
                file << (i ? ", " : "") << "[" << t << ", " << (curve[0] == 'y' ? settled : alfa * (1 - settled)) << "]";
            }
            file << "]";
        }
        file << "}";
    }
    file << "]}\n";
}

const std::vector<std::string> kEverySection = {"--saturate", "--spread", "10", "--designs", kDesigns};

// The report end to end, and the size of the file it wrote.
void MeasureReport(benchmark::State& state, const char* format, std::vector<std::string> options = {})
{
    options.insert(options.end(), {format, kOutput, "report"});
    Measure(state, options);
    std::error_code error;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(kOutput, error)) / (1024.0 * 1024.0);
}

// The shipped file with alfa from 5 to 15 in steps of 1/3000 and tfinite = 1.
const std::string kLongSweep = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench-sweep.txt").string();
const std::string kPicture = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench.png").string();

void WriteLongSweep()
{
    std::ofstream(kLongSweep) << ShippedPlant("3.33333e-4", "1");
}

void BM_cli_sweep_30k(benchmark::State& state)
{
    Measure(state, {"--params", kLongSweep, "sweep"});
}

void BM_cli_sweep_30k_png(benchmark::State& state)
{
    Measure(state, {"--params", kLongSweep, "--png", kPicture, "sweep"});
}

// 60 variants of the shipped plant, drawn once by the command itself.
const std::filesystem::path kVariants = std::filesystem::temp_directory_path() / "modalsynth-cli-bench-variants";

void WriteVariants()
{
    const std::string templateFile = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench-template.txt").string();
    std::ofstream(templateFile) << "[Data]\nx1=1\nf0=0.5\nKu=1..3 step 0.5\nKf=1\npart=0.01\nu0=8..25\n"
                                   "[L1P]\na2=0.01\na1=0.15|0.2|0.25\n[alfa]\nalfa1=5\nalfa2=15\nalfastep=0.5\n"
                                   "[Model]\nfactor=10\ntfinite=5\n[Design]\nform=binomial|itae\n";
    RunChild(MODALSYNTH_CLI,
             {"--template", templateFile, "--count", "60", "--seed", "1", "--out", kVariants.string(), "variants"});
    std::filesystem::remove(templateFile);
}

void BM_cli_answers_60(benchmark::State& state)
{
    Measure(state, {"--csv", kOutput, "answers", kVariants.string()});
}

// The PDF report of each variant and the answer table, written at the first run that needs them.
const std::filesystem::path kHandIns = std::filesystem::temp_directory_path() / "modalsynth-cli-bench-hand-ins";
const std::string kAnswerTable = (kHandIns / "answers.csv").string();

std::vector<std::string> HandIns()
{
    static std::vector<std::string> reports;
    if (!reports.empty())
        return reports;
    std::filesystem::create_directories(kHandIns);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kVariants))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::string report = (kHandIns / file.filename().replace_extension(".pdf")).string();
        if (RunChild(MODALSYNTH_CLI, {"--params", file.string(), "--pdf", report, "report"}).status != 0)
            return {};
        reports.push_back(report);
    }
    if (RunChild(MODALSYNTH_CLI, {"--csv", kAnswerTable, "answers", kVariants.string()}).status != 0)
        return {};
    return reports;
}

void MeasureHandIns(benchmark::State& state, std::vector<std::string> options)
{
    const std::vector<std::string> reports = HandIns();
    if (reports.size() != 60) {
        state.SkipWithError("the reports of the variants were not written");
        return;
    }
    options.insert(options.end(), reports.begin(), reports.end());
    Measure(state, options);
}

void BM_cli_verify_60(benchmark::State& state)
{
    MeasureHandIns(state, {"verify"});
}

void BM_cli_verify_60_answers(benchmark::State& state)
{
    MeasureHandIns(state, {"verify", "--answers", kAnswerTable});
}

void BM_cli_report_pdf(benchmark::State& state)
{
    MeasureReport(state, "--pdf");
}

void BM_cli_report_pdf_every_section(benchmark::State& state)
{
    MeasureReport(state, "--pdf", kEverySection);
}

void BM_cli_report_html(benchmark::State& state)
{
    MeasureReport(state, "--html");
}

// verify of a report of the shipped file written once before the runs.
const std::string kVerifyPdf = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench-verify.pdf").string();
const std::string kVerifyHtml = (std::filesystem::temp_directory_path() / "modalsynth-cli-bench-verify.html").string();

void MeasureVerify(benchmark::State& state, const char* format, const std::string& report,
                   std::vector<std::string> options = {})
{
    options.insert(options.end(), {format, report, "report"});
    if (RunChild(MODALSYNTH_CLI, options).status != 0)
        state.SkipWithError("report failed");
    Measure(state, {"verify", report});
}

void BM_cli_verify_pdf(benchmark::State& state)
{
    MeasureVerify(state, "--pdf", kVerifyPdf);
}

void BM_cli_verify_pdf_every_section(benchmark::State& state)
{
    MeasureVerify(state, "--pdf", kVerifyPdf, kEverySection);
}

void BM_cli_verify_html(benchmark::State& state)
{
    MeasureVerify(state, "--html", kVerifyHtml);
}

}  // namespace

BENCHMARK(BM_process_true)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_coefficients)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_response_json)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_response_svg)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_sweep_30k)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_sweep_30k_png)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_answers_60)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_verify_60)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_verify_60_answers)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_report_pdf)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_report_pdf_every_section)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_report_html)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_verify_pdf)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_verify_pdf_every_section)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cli_verify_html)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    WriteLongSweep();
    WriteVariants();
    WriteDesigns();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& file : {kOutput, kLongSweep, kPicture, kVerifyPdf, kVerifyHtml, kDesigns})
        std::filesystem::remove(file);
    std::filesystem::remove_all(kVariants);
    std::filesystem::remove_all(kHandIns);
}
