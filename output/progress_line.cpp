// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/progress_line.h"

#include "model/available_cores.h"
#include "params/parameter_reading.h"
#include "model/run_counter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace modalsynth {
namespace {

using Seconds = std::chrono::duration<double>;

// The time of one simulation pass on one core (engine_bench's BM_pass: 25 to
// 32 ns on the shared build machine): the estimate before the start.
constexpr double kSecondsPerPass = 3e-8;
// A command estimated above ten minutes gets a warning before it starts.
constexpr double kLongRunSeconds = 600;

// Whether a line is on the terminal now; the writes of the indicator and of
// ClearProgressLine take turns.
std::mutex shownMutex;
// Read and written under shownMutex, so it agrees with what the terminal shows.
bool shown = false;

std::string Clock(double seconds)
{
    // Rounding to whole seconds comes before the split into fields, so 59.6 becomes 60 and prints
    // as "1:00", not "0:60". 3725 prints as "1:02:05".
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace

std::optional<ModelParameters> ReadWithoutFault(const ParameterSnapshot& snapshot)
{
    try {
        ModelParameters model;
        // A fault partway may leave the model half filled; it is local, so the caller gets nothing
        // of it.
        ReadModelParameters(snapshot, model);
        return model;
    } catch (...) {
        return std::nullopt;
    }
}

double PassesPerRun(float tfinite, float dt)
{
    // A NaN fails both comparisons and also gives 0. A last partial step counts as a whole one: 1
    // / 0.3 gives 4.
    return tfinite > 0 && dt > 0 ? std::ceil(double{tfinite} / double{dt}) : 0;
}

ProgressLine::ProgressLine(std::uint64_t expectedRuns, double passesPerRun)
    : start_(endedRuns.load(std::memory_order_relaxed)), expected_(expectedRuns)
{
    // At least one core is assumed, so the division is never by zero. With 1000 runs of 1e8 passes
    // on 4 cores the estimate is 750 s, above the limit, and is shown as 13 minutes.
    const double estimate = static_cast<double>(expectedRuns) * passesPerRun * kSecondsPerPass /
                            std::max(1u, AvailableCores());
    if (estimate > kLongRunSeconds)
        std::fprintf(stderr, "Предупреждение: по оценке расчет займет около %.0f мин (%llu расчетов по %.0f шагов)\n",
                     std::ceil(estimate / 60), static_cast<unsigned long long>(expectedRuns), passesPerRun);
    if (!::isatty(STDERR_FILENO))
        return;
    thread_ = std::jthread([this](std::stop_token stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The predicate is never true, so the wait ends by the timeout or by a stop request,
            // which wakes it at once. A command done within the first half second shows no line.
            wake_.wait_for(lock, stop, std::chrono::milliseconds(500), [] { return false; });
            if (stop.stop_requested())
                return;
            Show();
        }
    });
}

ProgressLine::~ProgressLine()
{
    if (!thread_.joinable())
        return;
    thread_.request_stop();
    thread_.join();
    // Erased after the join, when the thread can no longer draw the line again.
    ClearProgressLine();
}

void ProgressLine::Show()
{
    // The counter is shared and may already hold earlier runs, so progress is measured from its
    // value at construction.
    const std::uint64_t done = endedRuns.load(std::memory_order_relaxed) - start_;
    // Never below `done`, so the unsigned difference below cannot wrap round.
    const std::uint64_t total = std::max(expected_, done);
    const double gone = Seconds(std::chrono::steady_clock::now() - began_).count();
    std::string left = "?";
    // The runs left are taken to go at the average pace so far: 10 of 40 in 30 s leaves 90 s,
    // "1:30". Before the first run ends there is no pace to divide by.
    if (done > 0)
        left = "≈ " + Clock(gone * static_cast<double>(total - done) / static_cast<double>(done));
    char line[256];
    std::snprintf(line, sizeof line, "\rРасчетов: %llu/%llu (%.0f %%), прошло %s, осталось %s\033[K",
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                  total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0,
                  Clock(gone).c_str(), left.c_str());
    const std::lock_guard guard(shownMutex);
    std::fputs(line, stderr);
    std::fflush(stderr);
    shown = true;
}

void ClearProgressLine()
{
    const std::lock_guard guard(shownMutex);
    if (!shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown = false;
}

}  // namespace modalsynth
