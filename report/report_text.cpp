// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_text.h"

#include "params/log_format.h"
#include "params/shortest_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace modalsynth::analysis {
namespace {

// A value with `decimals` decimals and its unit, or `missing` when it does
// not exist.
std::string Value(const std::optional<double>& value, int decimals, const std::string& unit = "",
                  const std::string& missing = "нет")
{
    // The test stands here as well as in FixedText so that a missing value gets no unit: "нет",
    // not "нет с".
    if (!value)
        return missing;
    return FixedText(value, decimals) + (unit.empty() ? "" : " " + unit);
}

// A percentage with one decimal ("20.0 %"), or with every digit it needs
// when one decimal would show another value ("99.99999 %").
std::string PercentText(double percent)
{
    // The rounded text is read back and compared exactly with the input. 20 prints as "20.0",
    // reads back as 20 and is kept; 99.99999 prints as "100.0", reads back as 100 and goes to
    // ShortestText instead.
    const std::string oneDecimal = Value(percent, 1);
    double shown = 0;
    std::from_chars(oneDecimal.data(), oneDecimal.data() + oneDecimal.size(), shown);
    if (shown == percent)
        return oneDecimal + " %";
    return ShortestText(percent) + " %";
}

// Four significant digits in fixed notation: the power of ten of the leading digit sets the
// decimals. 12.3456 has power 1, so 3 - 1 = 2 decimals and "12.35"; 0.0123456 has power -2, so 5
// decimals and "0.01235". The value must be finite and not zero, because its logarithm is taken.
std::string Significant4(double value)
{
    // From 10000 up the difference is negative, and max turns it into 0 decimals: 123456 gives 3 -
    // 5 = -2 and prints as "123456", its whole part in full.
    const int decimals = std::max(0, 3 - static_cast<int>(std::floor(std::log10(std::fabs(value)))));
    return Value(value, decimals);
}

// One line stands for a conjugate pair: the imaginary part is written as "±" and its absolute
// value. PoleLines therefore passes the pole with im >= 0 and skips its mirror image.
std::string PoleText(const Pole& pole)
{
    std::string text = Value(pole.re, 4);
    if (pole.im != 0)
        text += " ± " + Value(std::fabs(pole.im), 4) + "j";
    return text + "   ζ=" + Value(pole.damping, 3) + ", ωn=" + Value(pole.naturalFrequency, 3) + " 1/с";
}

}  // namespace

std::string FixedText(const std::optional<double>& value, int decimals, const std::string& missing)
{
    if (!value)
        return missing;
    // The printf format is built for the decimals asked: 4 gives "%.4f".
    std::string text = FormatLine("%." + std::to_string(decimals) + "f", {*value});
    // A text made of nothing but "-", "0" and "." is a rounded zero and loses its minus: -0.00004
    // with 4 decimals gives "-0.0000", then "0.0000". "-0.0001" has another digit and keeps its
    // sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

// One line for how the run ended, then the metrics in a fixed order. A metric that does not exist
// keeps its place and reads "нет", so the number of lines is the same for a completed and a
// stopped run. ReportLines and ClippedLines both use it.
std::vector<std::string> RunLines(const RunRecord& report)
{
    const StepMetrics& m = report.metrics;
    std::vector<std::string> lines;
    const std::string passes = std::to_string(report.passes);
    // `completed` decides first; `end` is read only for a run that stopped early, and a text other
    // than kEndDiverged is printed as it stands.
    if (report.completed)
        lines.push_back("Расчет дошел до tfinite: " + passes + " шагов");
    else if (report.end == kEndDiverged)
        lines.push_back("Расчет прерван: ошибка E превысила 10 после " + passes + " шагов");
    else
        lines.push_back("Расчет прерван ошибкой после " + passes + " шагов: " + report.end);
    lines.push_back("Время нарастания (от 0.1 до 0.9): " + Value(m.riseTime, 4, "с"));
    lines.push_back("Время установления: в полосе 2 % " + Value(m.settlingTime2, 4, "с") + ", в полосе 5 % " +
                    Value(m.settlingTime5, 4, "с"));
    lines.push_back("Перерегулирование " + Value(m.overshootPercent, 2, "%") + ", недорегулирование " +
                    Value(m.undershootPercent, 2, "%"));
    lines.push_back("Максимум y=" + Value(m.peak, 5) + " при t=" + Value(m.peakTime, 4, "с"));
    lines.push_back("Ошибка в конце 1 - y = " + Value(m.finalError, 5));
    // IAE and e exist for runs that reach tfinite; the last pass tried is the one after those done.
    const std::string aborted = "нет (расчет прерван на шаге " + std::to_string(report.passes + 1) + ")";
    // After 120 passes done, a missing value reads "нет (расчет прерван на шаге 121)", without the
    // unit.
    lines.push_back("IAE = E = " + Value(m.iae, 5, "с", aborted) + ", e = x1·E = " + Value(m.e, 5, "", aborted));
    lines.push_back("ISE = " + Value(m.ise, 5) + " с, ITAE = " + Value(m.itae, 5) + " с²");
    lines.push_back("umax=" + Value(m.umax, 5) + " umin=" + Value(m.umin, 5));
    return lines;
}

namespace {

// The poles and what they say.
std::vector<std::string> PoleLines(const DesignReport& report)
{
    std::vector<std::string> lines;
    // The comparison is exact: a pole that differs from -alfa in its last bit, or has any
    // imaginary part, leads to the full list below.
    const bool triple = std::all_of(report.designPoles.begin(), report.designPoles.end(), [&](const Pole& pole) {
        return pole.re == -static_cast<double>(report.alfa) && pole.im == 0;
    });
    if (triple) {
        lines.push_back("Полюса по замыслу: " + Value(-static_cast<double>(report.alfa), 4) + " (трехкратный)");
    } else {
        lines.push_back("Полюса по замыслу:");
        // The pole with a negative imaginary part is skipped, since PoleText shows the pair with
        // "±"; real poles have im equal to 0 and pass.
        for (const Pole& pole : report.designPoles)
            if (pole.im >= 0)
                lines.push_back("  " + PoleText(pole));
    }
    lines.push_back("Полюса замкнутого контура с измерительными звеньями:");
    for (const Pole& pole : report.closedLoopPoles)
        if (pole.im >= 0)
            lines.push_back("  " + PoleText(pole));
    if (report.trueDegreeOfStability)
        lines.push_back("Истинная степень устойчивости " + Value(report.trueDegreeOfStability, 4, "1/с") + ": контур " +
                        (report.stable ? "устойчив" : "неустойчив"));
    // The boundary may be of any magnitude, hence significant digits and not fixed decimals. The
    // 1000000 is written into the text and not taken from the report.
    lines.push_back(report.stabilityBoundaryAlfa
                        ? "Граница устойчивости: при alfa от " + Significant4(*report.stabilityBoundaryAlfa) +
                              " контур с измерительными звеньями неустойчив"
                        : "Граница устойчивости: до alfa = 1000000 контур устойчив");
    // The unrounded radius is compared, so 1.000001 prints as "1.00000" and is still reported as
    // diverging; exactly 1 counts as stable.
    if (report.eulerSpectralRadius)
        lines.push_back("Проверка моделирования: спектральный радиус шага Эйлера " +
                        Value(report.eulerSpectralRadius, 5) +
                        (*report.eulerSpectralRadius > 1 ? " > 1, моделирование расходится: factor слишком мал"
                                                          : " ≤ 1, моделирование устойчиво"));
    else
        lines.push_back("Проверка моделирования: нет (part, dt или a2 равны 0)");
    // There is no default: None adds no line, and a new cause needs its own case to be reported.
    switch (report.failureCause) {
    case FailureCause::UnstableLoop:
        lines.push_back("Причина: неустойчив сам контур");
        break;
    case FailureCause::UnstableSimulation:
        lines.push_back("Причина: контур устойчив, расходится моделирование (увеличьте factor)");
        break;
    case FailureCause::Unknown:
        lines.push_back("Причина: контур и моделирование устойчивы; расчет не уложился в E ≤ 10");
        break;
    case FailureCause::None:
        break;
    }
    return lines;
}

}  // namespace

std::vector<std::string> ReportLines(const DesignReport& report)
{
    // The coefficients with the precision of the optimum's log line.
    std::vector<std::string> lines{FormatLine("Для степени устойчивости alfa=%.5f Ke=%.5f b2=%.10f b1=%.10f",
                                              {report.alfa, report.coefficients.Ke, report.coefficients.b2,
                                               report.coefficients.b1})};
    // The fields are given by position, so their order must follow RunRecord's. The record lets
    // RunLines word this run and the clipped one alike.
    const RunRecord run{report.completed, report.end, report.fault, report.passes, report.metrics};
    // The order in the braces is the order in the report: the run first, then the poles.
    for (auto part : {RunLines(run), PoleLines(report)})
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

std::vector<std::string> MarginLines(const LoopMargins& margins)
{
    std::vector<std::string> lines{"Запасы устойчивости (контур разомкнут на входе объекта):"};
    // The margin is printed as a ratio, then in decibels, with its frequency. The ratio and
    // frequency share one optional, so they are present or absent together.
    if (margins.gainMargin)
        lines.push_back("  по усилению " + Value(margins.gainMargin->gainMargin, 4) + " (" +
                        Value(GainMarginDb(margins.gainMargin->gainMargin), 2, "дБ") + ") при ω=" +
                        Value(margins.gainMargin->frequency, 3, "1/с"));
    else
        lines.push_back("  по усилению: нет (фаза не достигает -180°)");
    if (margins.phaseMargin)
        lines.push_back("  по фазе " + Value(margins.phaseMargin->phaseMarginDeg, 2, "°") + " при ω=" +
                        Value(margins.phaseMargin->frequency, 3, "1/с"));
    else
        lines.push_back("  по фазе: нет (|L| не равен 1 ни при какой частоте)");
    lines.push_back("  по запаздыванию " + Value(margins.delayMargin, 5, "с"));
    // A peak approached only as the frequency grows without bound has no number to print, so an
    // infinite frequency is written as "ω → ∞".
    lines.push_back("  пик чувствительности Ms=" + Value(margins.sensitivityPeak, 4) +
                    (std::isinf(margins.sensitivityPeakFrequency)
                         ? std::string(" при ω → ∞")
                         : " при ω=" + Value(margins.sensitivityPeakFrequency, 3, "1/с")));
    return lines;
}

std::vector<std::string> ClippedLines(const ClippedReport& report)
{
    // Without a clip the line ends in "нет", with no "при t=" before it.
    std::vector<std::string> lines{"С ограничением |u| ≤ " + Value(report.limit, 3) + ": первое превышение " +
                                   (report.firstClipTime ? "при t=" + Value(report.firstClipTime, 4, "с") : "нет")};
    // The run's lines are indented by two spaces to stand under the limit's heading.
    for (std::string& line : RunLines(report.run))
        lines.push_back("  " + line);
    lines.push_back("  Процесс: " + SettlingNote(report));
    return lines;
}

std::vector<std::string> SpreadLines(const SpreadReport& report)
{
    const SpreadOptions& o = report.options;
    // Four parameters, each at its lower or upper end, give 2^4 = 16 corners; `samples` counts the
    // random plants besides them.
    std::vector<std::string> lines{
        "Разброс ±" + PercentText(o.percent) + " по a2, a1, Ku, part: 16 углов и " + std::to_string(o.samples) +
            " выборок (seed " + std::to_string(o.seed) + "), регулятор номинальный",
        "  Доля устойчивых: " + Value(report.stableShare * 100, 1, "%")};
    // The share is a fraction: 0.975 prints as "97.5 %".
    const SpreadFailures& failed = report.failures;
    if (failed.Total() > 0) {
        std::vector<std::string> causes;
        // Causes that did not occur are dropped, so the brackets below list those with a count
        // above 0.
        for (const auto& [count, cause] :
             {std::pair(failed.eulerDiverges, "шаг Эйлера расходится при устойчивом контуре"),
              std::pair(failed.boundPassed, "E превысила 10 при устойчивых контуре и шаге Эйлера"),
              std::pair(failed.fault, "ошибка вычисления")})
            if (count > 0)
                causes.push_back(std::string(cause) + ": " + std::to_string(count));
        // The separator goes before every cause but the first: counts 3 and 1 give "…: 3; …: 1".
        std::string joined;
        for (const std::string& cause : causes)
            joined += (joined.empty() ? "" : "; ") + cause;
        lines.push_back("  Моделирование не удалось в " + std::to_string(failed.Total()) + " из " +
                        std::to_string(report.runs.size()) + " расчетов (" + joined +
                        "); в огибающую и наибольшие значения они не вошли");
    }
    // Appends one worst value with the plant that gave it. The plant's parameters go through
    // ShortestText, since a fixed number of decimals could show another plant.
    auto worst = [&lines](const std::string& name, const SpreadWorst& w, int decimals, const std::string& unit) {
        lines.push_back("  " + name + ": " + (w.value ? Value(w.value, decimals, unit) : "нет") +
                        " при a2=" + ShortestText(w.plant.a2) + " a1=" + ShortestText(w.plant.a1) +
                        " Ku=" + ShortestText(w.plant.Ku) + " part=" + ShortestText(w.plant.part));
    };
    // The worst values come from runs that succeeded: with 5 failures in 5 runs, or no runs, there
    // are none and the four lines are left out.
    if (failed.Total() < report.runs.size()) {
        worst("Наибольшее перерегулирование", report.overshootPercent, 2, "%");
        worst("Наибольшее время установления (5 %)", report.settlingTime5, 4, "с");
        worst("Наибольшее umax", report.umax, 5, "");
        worst("Наибольшее e", report.e, 5, "");
    }
    // This line stands outside the test because the degree of stability belongs to the loop and
    // not to a simulated run; it is printed even when the simulations all failed.
    worst("Наименьшая истинная степень устойчивости", report.trueDegreeOfStability, 4, "1/с");
    return lines;
}

}  // namespace modalsynth::analysis
