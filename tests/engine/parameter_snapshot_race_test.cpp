// SPDX-License-Identifier: GPL-3.0-or-later
// One command reads the parameter file once: while another thread replaces or
// rewrites the file, every echo shows one version of it, never a mix.
#include "tests/support/file_rewriter.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>

namespace modalsynth {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// One digit per key, so that a file cut anywhere holds each key's whole value
// or none of it: x1 f0 Ku Kf part u0 a2 a1 alfa1 alfa2 alfastep factor tfinite.
constexpr std::array<int, 13> kDigitsA = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 1, 2, 3};
constexpr std::array<int, 13> kDigitsB = {9, 8, 7, 6, 4, 3, 2, 1, 1, 3, 1, 5, 7};
constexpr const char* kKeys[13] = {"x1", "f0", "Ku", "Kf", "part", "u0", "a2", "a1",
                                   "alfa1", "alfa2", "alfastep", "factor", "tfinite"};

std::string FileText(const std::array<int, 13>& digits)
{
    std::string text;
    for (int i = 0; i < 13; ++i) {
        if (i == 0)
            text += "[Data]\n";
        if (i == 6)
            text += "[L1P]\n";
        if (i == 8)
            text += "[alfa]\n";
        if (i == 11)
            text += "[Model]\n";
        text += std::string(kKeys[i]) + "=" + std::to_string(digits[i]) + "\n";
    }
    return text;
}

std::string Printed(const char* format, double value)
{
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

// The echo of the first `read` keys of a version, the others at their
// defaults (0.1, and 10 for factor and tfinite), computed here from the
// digits: each value is exact, and dt = part / factor rounded to a float.
Lines Echo(const std::array<int, 13>& digits, int read)
{
    auto real = [&](int i) { return i < read ? static_cast<float>(digits[i]) : 0.1f; };
    auto integer = [&](int i) { return i < read ? digits[i] : 10; };
    std::string plant;
    for (int i = 0; i < 8; ++i)
        plant += (i ? " " : "") + std::string(kKeys[i]) + Printed("=%.3f", real(i));
    const int factor = integer(11);
    const float dt = static_cast<float>(static_cast<long double>(real(4)) / factor);
    return {"Расчет будет выполнен для следующих исходных данных:", plant, "Параметры интегрирования:",
            "Кратность dt=" + std::to_string(factor) + Printed(" dt=%.4f сек", dt) +
                Printed(" tfinite=%.2f сек", integer(12))};
}

// Loads the parameters at least 3000 times, and until the writer has written
// 100 versions, while the file is rewritten; checks every echo against
// `allowed` and returns the echoes seen.
std::set<Lines> LoadWhileRewritten(test::FileRewriter::Way way, const std::set<Lines>& allowed)
{
    test::TempDir dir;
    const fs::path file = dir.Write("p.txt", FileText(kDigitsA));
    test::CapturedLog log;
    SynthesisEngine engine(file, log);
    std::set<Lines> seen;
    test::FileRewriter rewriter(file, {FileText(kDigitsB), FileText(kDigitsA)}, way);
    for (int load = 0; load < 3000 || rewriter.Written() < 100; ++load) {
        log.lines.clear();
        engine.LoadParameters();
        if (!allowed.contains(log.lines)) {
            ADD_FAILURE() << "an echo of no single version:\n" << log.lines.at(1) << "\n" << log.lines.at(3);
            break;
        }
        seen.insert(log.lines);
    }
    return seen;
}

TEST(ParameterSnapshotRace, AtomicRenameEchoesOneWholeVersion)
{
    const std::set<Lines> seen = LoadWhileRewritten(test::FileRewriter::Way::Rename, {Echo(kDigitsA, 13), Echo(kDigitsB, 13)});
    EXPECT_EQ(seen.size(), 2u);  // both versions were read
}

// A file rewritten in place can be read half-written: the echo is then that
// of the beginning of one version (the keys past the cut at their defaults),
// never values of both.
TEST(ParameterSnapshotRace, TruncatingWriterEchoesTheBeginningOfOneVersion)
{
    std::set<Lines> allowed;
    for (int read = 0; read <= 13; ++read) {
        allowed.insert(Echo(kDigitsA, read));
        allowed.insert(Echo(kDigitsB, read));
    }
    LoadWhileRewritten(test::FileRewriter::Way::TruncateInPlace, allowed);
}

}  // namespace
}  // namespace modalsynth
