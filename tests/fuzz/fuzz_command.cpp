// SPDX-License-Identifier: GPL-3.0-or-later
// A whole command on an arbitrary parameter file and typed text: the load,
// the coefficient command and, within a pass budget, the sweep. Every outcome
// must be a result, a message or one of the tool's own errors.
#include "model/exceptions.h"
#include "engine/null_sinks.h"
#include "engine/synthesis_engine.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace modalsynth;

// Passes a sweep may make at the most; slower files are left to the tests.
constexpr double kPassBudget = 3e5;

double SweepPassesAtMost(const ModelParameters& model)
{
    const double perRun = !(model.tfinite > 0) ? 0 : !(model.dt > 0) ? 1 : double(model.tfinite) / model.dt + 1;
    const double runs = !(model.alfa1 < model.alfa2) ? 0
                        : !(model.alfastep > 0)       ? 1
                                                       : (double(model.alfa2) - model.alfa1) / model.alfastep + 1;
    return perRun * runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("modalsynth-fuzz-" + std::to_string(getpid()) + ".txt");
    // First line: the typed degree of stability; the rest: the parameter file.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string typed = input.substr(0, lineEnd);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input.substr(std::min(lineEnd + 1, input.size()));

    NullLog log;
    NullMessages messages;
    SynthesisEngine engine(file, log);
    engine.sweepWorkers = 0;
    try {
        engine.CoefficientCommand(typed, messages);
    } catch (const Exception&) {
    }
    try {
        engine.LoadParameters();
        if (SweepPassesAtMost(engine.Parameters()) <= kPassBudget) {
            NullChart chart;
            NullEvents events;
            engine.SweepCommand(chart, events);
        }
    } catch (const Exception&) {
    }
    return 0;
}
