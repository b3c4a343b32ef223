#include "report_sections.h"

#include "coefficients.h"
#include "escaped_text.h"
#include "log_format.h"
#include "parameter_table.h"
#include "parameter_value_text.h"
#include "pole_pattern.h"
#include "report_text.h"
#include "shortest_text.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <array>
#include <cmath>

namespace modalsynth::report {
namespace {

using analysis::ShortestText;

// A value with `decimals` decimals as the log writes it ("." and no minus
// sign on a value that rounds to zero), or `missing` when it does not exist.
std::string Fixed(const std::optional<double>& value, int decimals, const std::string& missing = "нет")
{
    if (!value)
        return missing;
    std::string text = FormatLine("%." + std::to_string(decimals) + "f", {*value});
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string Sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

void TitleSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Heading(1, kReportTitle);
    doc.Table({},
              {{"Дата и время", c.createdAt},
               {"Программа", "modalsynth " + c.version},
               {"Файл параметров", EscapedText(c.parameterFile.string())},
               {"SHA-256 файла", c.parameterBytes ? Sha256(*c.parameterBytes) : "файла нет: все значения по умолчанию"}});
}

void FormulasSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Heading(2, "Объект, регулятор и измерительные звенья");
    const ModelParameters& m = c.model;
    doc.Lines({"Объект:                 a2·y‴ + a1·y″ + y′ = Ku·u",
               "                        " + ShortestText(m.a2) + "·y‴ + " + ShortestText(m.a1) + "·y″ + y′ = " +
                   ShortestText(m.Ku) + "·u",
               "Закон управления:       u = Ke·(1 − z − b1·z′ − b2·z″)",
               "Измерительные звенья:   z = W(s)·W(s)·y,  W(s) = 1 / (part·s + 1),  part = " + ShortestText(m.part) +
                   " с",
               "Коэффициенты Ke, b2, b1 ставят три полюса объекта с регулятором (без звеньев) по распределению "
               "ниже; alfa — степень устойчивости этих полюсов."});
}

void PatternSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Heading(2, "Распределение полюсов");
    const PatternShape shape = DesignShape(c.model);
    const double sigma = SlowestDecay(shape);
    std::vector<std::string> lines = {
        "Форма: " + std::string(kPoleFormNames[static_cast<std::size_t>(c.model.form)]) +
            " (form=" + std::string(kPoleFormKeys[static_cast<std::size_t>(c.model.form)]) + ")",
        "Характеристический полином: s³ + c2·ω·s² + c1·ω²·s + ω³, c2 = " + Fixed(shape.c2, 4) +
            ", c1 = " + Fixed(shape.c1, 4),
        "ω = alfa / σ, σ = " + Fixed(sigma, 4) + " (наибольшая вещественная часть корней формы при ω = 1, со знаком минус)"};
    if (c.design)
        lines.push_back("Для alfa = " + ShortestText(c.design->analysis.alfa) + ": ω = " +
                        Fixed(c.design->analysis.alfa / sigma, 4) + " 1/с");
    doc.Lines(lines);
}

void ParametersSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Heading(2, "Параметры");
    std::vector<std::vector<std::string>> rows;
    for (const ParameterSpec& spec : kParameterTable)
        rows.push_back({std::string(spec.section), std::string(spec.key), std::string(spec.label),
                        std::string(spec.unit),
                        analysis::ParameterValueText(spec, c.model)});
    doc.Table({"Раздел", "Ключ", "Смысл", "Единица", "Значение"}, rows);
    if (c.warnings.empty())
        doc.Paragraph("Все значения, что есть в файле, прочитаны.");
    else
        doc.Lines(c.warnings);
}

void SweepSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Heading(2, "Перебор степени устойчивости");
    doc.Chart(ReportChart::Sweep);
    doc.Paragraph("Строки журнала:");
    doc.Lines(c.sweepLog);
    doc.Paragraph(c.optimum ? "Оптимум перебора: alfa = " + ShortestText(c.optimum->alfa) + ", e = " +
                                  Fixed(c.optimum->e, 5)
                            : "Оптимум перебора не найден.");
    doc.Lines({c.u0LimitLine, c.eulerLine});
    const std::vector<ChartPoint>& errors = c.sweepChart.Series(0);
    const std::vector<ChartPoint>& controls = c.sweepChart.Series(1);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < c.checks.sweptAlfas.size(); ++i) {
        const bool plotted = i < errors.size() && i < controls.size();
        const std::optional<double> radius = i < c.checks.euler.radii.size() ? c.checks.euler.radii[i] : std::nullopt;
        rows.push_back({ShortestText(c.checks.sweptAlfas[i]), plotted ? Fixed(errors[i].y, 5) : "—",
                        plotted ? Fixed(controls[i].y, 5) : "—", Fixed(radius, 5)});
    }
    doc.Table({"alfa, 1/с", "e", "umax", "Спектральный радиус шага Эйлера"}, rows);
}

void DesignSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Heading(2, "Выбранный регулятор");
    if (!c.design) {
        doc.Paragraph("Перебор не нашел оптимума, а alfa не задана: отчет содержит только перебор.");
        return;
    }
    const analysis::DesignReport& d = c.design->analysis;
    doc.Paragraph("alfa = " + ShortestText(d.alfa) +
                  (c.design->fromSweep ? " 1/с (оптимум перебора)" : " 1/с (задана)"));
    doc.Lines({analysis::ReportLines(d).front()});
    doc.Chart(ReportChart::Response);
}

void MetricsSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design)
        return;
    const analysis::DesignReport& d = c.design->analysis;
    const analysis::StepMetrics& m = d.metrics;
    doc.Heading(2, "Показатели переходного процесса");
    doc.Paragraph(analysis::RunLines({d.completed, d.end, d.fault, d.passes, m}).front());
    doc.Table({"Показатель", "Значение", "Единица", "Определение"},
              {{"Время нарастания", Fixed(m.riseTime, 4), "с", "от первого y ≥ 0,1 до первого y ≥ 0,9"},
               {"Время установления 2 %", Fixed(m.settlingTime2, 4), "с", "после него |1 − y| ≤ 0,02"},
               {"Время установления 5 %", Fixed(m.settlingTime5, 4), "с", "после него |1 − y| ≤ 0,05"},
               {"Перерегулирование", Fixed(m.overshootPercent, 2), "%", "max(0, max y − 1)·100"},
               {"Недорегулирование", Fixed(m.undershootPercent, 2), "%", "max(0, −min y)·100"},
               {"Максимум y", Fixed(m.peak, 5), "", "max y"},
               {"Время максимума", Fixed(m.peakTime, 4), "с", "первое t, где y = max y"},
               {"Ошибка в конце", Fixed(m.finalError, 5), "", "1 − y в последней строке"},
               {"IAE = E", Fixed(m.iae, 5), "с", "интеграл |1 − y| по времени (расчет дошел до tfinite)"},
               {"e", Fixed(m.e, 5), "", "x1·E, критерий перебора"},
               {"ISE", Fixed(m.ise, 5), "с", "сумма (1 − y)²·dt"},
               {"ITAE", Fixed(m.itae, 5), "с²", "сумма t·|1 − y|·dt"},
               {"umax", Fixed(m.umax, 5), "", "наибольшее u, начальное 0 включено"},
               {"umin", Fixed(m.umin, 5), "", "наименьшее u, начальное 0 включено"}});
}

void PolesSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design)
        return;
    const analysis::DesignReport& d = c.design->analysis;
    doc.Heading(2, "Полюса");
    std::vector<std::vector<std::string>> rows;
    for (const auto& [kind, poles] : {std::pair("по замыслу", &d.designPoles),
                                      std::pair("с измерительными звеньями", &d.closedLoopPoles)})
        for (const analysis::Pole& pole : *poles)
            rows.push_back({kind, Fixed(pole.re, 4), Fixed(pole.im, 4), Fixed(pole.damping, 3),
                            Fixed(pole.naturalFrequency, 3)});
    doc.Table({"Полюс", "Re, 1/с", "Im, 1/с", "ζ", "ωn, 1/с"}, rows);
    // What the poles say: the lines of the design report after the pole list.
    std::vector<std::string> verdict;
    for (const std::string& line : analysis::ReportLines(d))
        for (const char* start : {"Истинная", "Граница", "Проверка", "Причина"})
            if (line.starts_with(start))
                verdict.push_back(line);
    doc.Lines(verdict);
}

void MarginsSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design)
        return;
    doc.Heading(2, "Запасы устойчивости");
    doc.Lines(analysis::MarginLines(c.design->margins));
}

void ClippedSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design || !c.design->clipped)
        return;
    doc.Heading(2, "Ограничение управляющего сигнала");
    doc.Lines(analysis::ClippedLines(*c.design->clipped));
}

void SpreadSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design || !c.design->spread)
        return;
    doc.Heading(2, "Разброс параметров объекта");
    doc.Lines(analysis::SpreadLines(*c.design->spread));
}

using Section = void (*)(const ReportContent&, ReportDocument&);

// The sections in their order; a new section is one more function here.
constexpr std::array kSections = std::to_array<Section>({
    TitleSection,
    FormulasSection,
    PatternSection,
    ParametersSection,
    SweepSection,
    DesignSection,
    MetricsSection,
    PolesSection,
    MarginsSection,
    ClippedSection,
    SpreadSection,
});

}  // namespace

ReportDocument BuildReport(const ReportContent& content)
{
    ReportDocument document;
    for (const Section section : kSections)
        section(content, document);
    return document;
}

}  // namespace modalsynth::report
