// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep with runs computed ahead on worker threads, or provided from
// elsewhere, must match the sequential sweep bit for bit: lines, points,
// coefficients, and faults.
#include "engine/chart_recorder.h"
#include "model/exceptions.h"
#include "model/run_outcome.h"
#include "model/sweep_step.h"
#include "params/parameter_reading.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

namespace modalsynth {
namespace {

// Runs one parameter file through the sweep in several ways and demands the same outcome from
// them. RunSweep gathers what a sweep leaves behind, in the log, the chart and the engine, into a
// SweepRecord, along with the fault that ended it. ExpectSameSweep takes the record made without
// workers as the reference and compares it with sweeps on one to three workers and with sweeps fed
// by EveryOtherRun. The remaining tests plant made-up runs to see when the sweep accepts them, and
// check the default number of workers.
struct SweepRecord {
    std::vector<std::string> lines;
    std::array<std::vector<ChartPoint>, 3> points;
    // Read from the engine after the sweep, also after a fault, and compared through Bits rather
    // than by value.
    float alfa, Ke, b2, b1;
    std::string fault;  // empty when the sweep completed

    bool operator==(const SweepRecord&) const = default;
};

// Bit patterns, so that -0 and 0 or two NaN-free values compare exactly.
std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    // Copying the bytes is the defined way to read a float's representation; a pointer cast would
    // break the aliasing rules. With IEEE floats 0.0f gives 0x00000000 and -0.0f gives 0x80000000,
    // which == would call equal.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Log, chart, pump and engine are new on every call, so nothing carries over from one sweep to the
// next. With workers = 0 the runs are computed on the calling thread.
SweepRecord RunSweep(const std::filesystem::path& file, unsigned workers,
                     std::shared_ptr<const ProvidedRuns> provided = nullptr)
{
    test::CapturedLog log;
    ChartRecorder chart;
    test::CountingPump events;
    SynthesisEngine engine(file, log);
    // Both settings have to be in place before SweepCommand, which does the whole sweep before it
    // returns.
    engine.sweepWorkers = workers;
    engine.providedRuns = std::move(provided);
    SweepRecord record{};
    try {
        engine.SweepCommand(chart, events);
    } catch (const Exception& fault) {
        // The type name goes in front of the message so that two faults with the same text still
        // differ. An exception not derived from Exception is not caught here and fails the test.
        record.fault = std::string(typeid(fault).name()) + ": " + fault.what();
    }
    // Collected after the catch, so a sweep that faulted is still compared on the lines and points
    // it produced before the fault.
    record.lines = log.lines;
    for (int i = 0; i < 3; ++i)
        record.points[static_cast<std::size_t>(i)] = chart.Series(i);
    record.alfa = engine.alfa;
    record.Ke = engine.Controller().Ke;
    record.b2 = engine.Controller().b2;
    record.b1 = engine.Controller().b1;
    return record;
}

// The runs of every other place of the sweep's schedule (from `first` on),
// computed apart, as the browser page's workers hand them over; none when
// the file cannot be read.
std::shared_ptr<const ProvidedRuns> EveryOtherRun(const std::filesystem::path& file, std::size_t first)
{
    auto runs = std::make_shared<ProvidedRuns>();
    try {
        // The parameters travel with the runs, because the sweep uses provided runs only if they
        // were computed for its own parameters.
        ReadModelParameters(file, runs->model);
    } catch (const Exception&) {
        // With a null pointer RunSweep provides nothing, and the sweep meets the unreadable file
        // itself, as the sequential one does.
        return nullptr;
    }
    const ModelParameters& model = runs->model;
    std::size_t index = 0;
    // Walks the same alfas as the sweep, with alfa2 excluded. The bound of 1000 places only guards
    // against very long ranges: the longest generated one, -2 to 30 by 0.25, has 128.
    for (float alfa = model.alfa1; alfa < model.alfa2 && index < 1000; ++index) {
        // With first = 0 places 0, 2, 4 are provided, with first = 1 places 1, 3, 5. The sweep has
        // to compute the others itself, so both kinds of run alternate in one sweep.
        if (index % 2 == first)
            runs->byIndex.emplace(index, ComputeRunOutcome(model, alfa, {}));
        // The alfas must come from the same stepping function as the sweep's: a provided run whose
        // alfa differs from the one at its place is ignored, and the comparison would then prove
        // nothing about provided runs.
        const float next = NextSweepAlfa(alfa, model.alfastep);
        // Written as a negation so that a NaN ends the loop too. A step of 0, a negative one, or
        // one lost in rounding (2 + 1e-9 is 2 again in 32 bits) also stops here.
        if (!(next > alfa))
            break;
        alfa = next;
    }
    return runs;
}

// The checks are non-fatal, so one mismatch still lets the others report, each with the label of
// the sweep that differed.
void ExpectSameRecord(const SweepRecord& other, const SweepRecord& sequential, const std::string& label)
{
    EXPECT_EQ(other.lines, sequential.lines) << label;
    EXPECT_EQ(other.points, sequential.points) << label;
    EXPECT_EQ(other.fault, sequential.fault) << label;
    EXPECT_EQ(Bits(other.alfa), Bits(sequential.alfa)) << label;
    EXPECT_EQ(Bits(other.Ke), Bits(sequential.Ke)) << label;
    EXPECT_EQ(Bits(other.b2), Bits(sequential.b2)) << label;
    EXPECT_EQ(Bits(other.b1), Bits(sequential.b1)) << label;
}

// Six sweeps over one file: the sequential reference, three with 1 to 3 workers, and two with half
// of the runs provided. Returns the reference so that the caller can see what kind of sweep it
// was.
SweepRecord ExpectSameSweep(const std::string& content, const std::string& label)
{
    test::TempDir dir;
    const auto file = dir.Write("modalsynth.txt", content);
    const SweepRecord sequential = RunSweep(file, 0);
    for (unsigned workers : {1u, 2u, 3u})
        ExpectSameRecord(RunSweep(file, workers), sequential, label + " workers " + std::to_string(workers));
    for (const std::size_t first : {0u, 1u})
        ExpectSameRecord(RunSweep(file, 2, EveryOtherRun(file, first)), sequential,
                         label + " runs provided from " + std::to_string(first));
    return sequential;
}

// Each argument holds the key=value lines of one section, separated by line breaks when there are
// several.
std::string File(const std::string& data, const std::string& l1p, const std::string& alfa, const std::string& model)
{
    return "[Data]\n" + data + "\n[L1P]\n" + l1p + "\n[alfa]\n" + alfa + "\n[Model]\n" + model + "\n";
}

TEST(ParallelSweep, MatchesTheSequentialSweepAtEveryStop)
{
    // The rows end the sweep in different ways. Workers may already have computed runs beyond the
    // stop, and these must leave no trace: in control_above_1000 the sweep ends at alfa = 11,
    // where Ke = 11^3 = 1331, although the range goes on to 20.
    const std::pair<const char*, std::string> cases[] = {
        {"shipped", test::kExampleFile},
        {"complete_46", File("x1=1\nKu=1\npart=0.01\nu0=1e30", "a2=1\na1=1", "alfa1=0.5\nalfa2=5\nalfastep=0.1", "tfinite=1")},
        {"control_above_1000", File("x1=1\nKu=1\npart=0.01\nu0=100", "a2=1\na1=1", "alfa1=8\nalfa2=20\nalfastep=1", "tfinite=2")},
        {"divergence", File("x1=1\nKu=1\npart=0.1\nu0=1e30", "a2=1\na1=1", "alfa1=1\nalfa2=30\nalfastep=1", "tfinite=10")},
        {"first_run_diverges", File("x1=1\nKu=1\npart=200", "a2=1\na1=1", "alfa1=1\nalfa2=3\nalfastep=1", "tfinite=100")},
        {"empty_range", File("x1=1", "", "", "")},
        {"step_zero", File("x1=1\nKu=1\npart=0.01", "a2=1\na1=1", "alfa1=2\nalfa2=4\nalfastep=0", "tfinite=1")},
        {"step_too_small", File("x1=1\nKu=1\npart=0.01", "a2=1\na1=1", "alfa1=2\nalfa2=4\nalfastep=1e-9", "tfinite=1")},
        {"stalled_time", File("x1=1\nKu=1\npart=0.01", "a2=1\na1=1", "alfa1=2\nalfa2=4\nalfastep=1", "factor=-10\ntfinite=1")},
        {"zero_alfa_mid_sweep", File("x1=1\nKu=1", "a2=1\na1=1", "alfa1=-1\nalfa2=1\nalfastep=0.5", "tfinite=0")},
        {"zero_part", File("x1=1\nKu=1\npart=0", "a2=1\na1=1", "alfa1=1\nalfa2=3\nalfastep=1", "factor=1\ntfinite=1")},
        {"alfa_overflow", File("Ku=1e38", "a2=1e-40", "alfa1=3e38\nalfa2=3.4e38\nalfastep=1e38", "tfinite=0")},
        {"state_overflow_late", File("x1=1\nKu=1\npart=0.01\nu0=1e30", "a2=1e-30\na1=1", "alfa1=1\nalfa2=1e13\nalfastep=1e11", "tfinite=1")},
        {"no_error_below_start", File("x1=1e20\nKu=1\npart=0.01\nu0=1e30", "a2=1\na1=1", "alfa1=2\nalfa2=4\nalfastep=1", "tfinite=1")},
        {"no_parameter_load", File("x1=1e39", "", "", "")},
    };
    for (const auto& [label, content] : cases)
        ExpectSameSweep(content, label);
}

TEST(ParallelSweep, MatchesTheSequentialSweepOnGeneratedFiles)
{
    // The fixed seed repeats the same files from run to run of one build. Another standard library
    // or compiler may give other files, since neither the distribution's algorithm nor the order
    // in which the arguments of File are evaluated is fixed by the language.
    std::mt19937 random(20261215);
    // Draws one entry with equal chance for each, so an entry listed twice comes up twice as
    // often: x1 is 1 in two of five draws.
    auto pick = [&](std::initializer_list<const char*> values) {
        std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
        return std::string(values.begin()[index(random)]);
    };
    int faulted = 0, plottedSeveral = 0;
    for (int i = 0; i < 300; ++i) {
        // Mostly ordinary values, with the edge values now and then.
        const std::string content = File(
            "x1=" + pick({"1", "1", "0.1", "0", "1e20"}) + "\nKu=" + pick({"1", "2", "0.5", "1", "2", "-1", "0"}) +
                "\npart=" + pick({"0.01", "0.01", "0.1", "0.05", "0.01", "0", "200"}) +
                "\nu0=" + pick({"1", "10", "100", "1e30"}),
            "a2=" + pick({"0.01", "1", "0.1", "1", "0.01", "0", "1e-30"}) + "\na1=" + pick({"0.2", "1", "0", "5"}),
            "alfa1=" + pick({"-2", "0.5", "1", "5", "1", "0.5"}) + "\nalfa2=" + pick({"0", "3", "8", "15", "30", "8"}) +
                "\nalfastep=" + pick({"0.5", "1", "0.25", "2", "0.5", "1", "0", "-1", "1e-9"}),
            "factor=" + pick({"10", "5", "20", "10", "10", "0", "-10"}) + "\ntfinite=" + pick({"0", "1", "2", "5", "2"}));
        // The label carries the whole file, so a failure can be repeated without the generator.
        const SweepRecord record = ExpectSameSweep(content, "generated " + std::to_string(i) + ":\n" + content);
        faulted += !record.fault.empty();
        plottedSeveral += record.points[0].size() >= 3;
        // Stops at the first file that differs, so its report is not buried under those of later
        // files.
        if (HasFailure())
            break;
    }
    // The generated files reach both faults and sweeps of several runs.
    EXPECT_GT(faulted, 30);
    EXPECT_GT(plottedSeveral, 30);
}

// A provided run is what the sweep commits, fault included, but only for
// the parameters and the alfa it was computed for.
TEST(ProvidedRuns, AreTakenForTheirOwnParametersAndAlfaOnly)
{
    test::TempDir dir;
    const auto file = dir.Write("modalsynth.txt", test::kExampleFile);
    ModelParameters model;
    ReadModelParameters(file, model);
    // Puts a single outcome at place 1, the second alfa of the schedule, which is 5.5 in the
    // shipped file. The other places are left to the sweep.
    const auto provide = [&](const ModelParameters& computedOn, RunOutcome outcome) {
        auto runs = std::make_shared<ProvidedRuns>();
        runs->model = computedOn;
        runs->byIndex.emplace(1, std::move(outcome));
        return RunSweep(file, 2, std::move(runs));  // taken before worker threads
    };
    // Invented results that the real run at 5.5 does not give, so the plotted point tells which
    // run was used: 123 shows up in series 0 and 0.5 in series 1.
    const RunOutcome made{.kind = RunOutcome::Kind::Finished, .alfa = 5.5f, .result = {123.0f, 0.5f}, .error = nullptr};

    const SweepRecord taken = provide(model, made);
    ASSERT_GT(taken.points[0].size(), 2u);
    EXPECT_EQ(taken.points[0][1].x, 5.5f);
    EXPECT_EQ(taken.points[0][1].y, 123.0f);
    EXPECT_EQ(taken.points[1][1].y, 0.5f);

    ModelParameters otherFile = model;
    // A difference in u0 alone makes it another set of parameters.
    otherFile.u0 += 1;
    RunOutcome otherAlfa = made;
    // The right place is not enough either: place 1 has alfa 5.5, so a run made for 5.25 is passed
    // over and computed anew.
    otherAlfa.alfa = 5.25f;
    for (const SweepRecord& ignored : {provide(otherFile, made), provide(model, otherAlfa)}) {
        ASSERT_GT(ignored.points[0].size(), 2u);
        EXPECT_NE(ignored.points[0][1].y, 123.0f);
    }

    RunOutcome fault = made;
    fault.kind = RunOutcome::Kind::Failed;
    // The fault is carried as an exception pointer and surfaces only when the sweep reaches that
    // place. The run at alfa 5 is committed before it, hence the single point below.
    fault.error = std::make_exception_ptr(EZeroDivide());
    const SweepRecord faulted = provide(model, fault);
    EXPECT_EQ(faulted.points[0].size(), 1u);
    EXPECT_EQ(faulted.fault, std::string(typeid(EZeroDivide).name()) + ": " + EZeroDivide().what());
}

// By default a sweep computes ahead with one worker per core this process may
// run on (where threads can be started at all).
TEST(SweepParallel, DefaultWorkersAreTheAvailableCores)
{
    test::TempDir dir;
    test::CapturedLog log;
    // The file need not exist, because no command is given and only the default setting is read.
    const SynthesisEngine engine(dir.Path() / "absent.txt", log);
    EXPECT_TRUE(kThreadsAvailable);
    EXPECT_EQ(engine.sweepWorkers, AvailableCores());
}

}  // namespace
}  // namespace modalsynth
