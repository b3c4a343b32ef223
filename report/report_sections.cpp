// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_sections.h"

#include "params/sha256.h"
#include "model/coefficients.h"
#include "params/log_format.h"
#include "params/parameter_table.h"
#include "params/parameter_value_text.h"
#include "model/pole_pattern.h"
#include "report/report_text.h"
#include "params/shortest_text.h"
#include "params/escaped_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

namespace modalsynth::report {
namespace {


using analysis::FixedText;

// A value and its unit joined by a space that never breaks.
std::string WithUnit(const std::string& value, std::string_view unit)
{
    // An empty unit returns the value alone, so no no-break space is left hanging at its end.
    // WithUnit("2", "%") gives 2, the no-break space and %, which a line break cannot split.
    return unit.empty() ? value : value + kNoBreakSpace + std::string(unit);
}

// Whether the code point is white space as Qt's QString::trimmed sees it
// (verify reads the title block with it): ASCII white space, U+0085 and the
// Unicode spaces and separators, the no-break one too.
bool IsSpace(char32_t c)
{
    // The range 0x2000 to 0x200a stops before U+200B, the zero-width space, so that one counts as
    // text and is kept by Trimmed.
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// The code point of well-formed UTF-8 starting at `at`, and its length in bytes.
std::pair<char32_t, std::size_t> CodePoint(std::string_view text, std::size_t at)
{
    // The caller must pass an `at` inside the text that stands on the first byte of a code point,
    // since the length is read from this byte alone. There is no check that the bytes after it are
    // continuation bytes.
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte tells the length: below 0x80 one byte, from 0xc0 two, from 0xe0 three, from
    // 0xf0 four. The tests run from the largest bound down, because 0xf0 also satisfies the
    // smaller ones.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    // A sequence cut off by the end of the text gives U+FFFD with a length of 1. That keeps the
    // loop below from reading past the end, and a caller that steps by the length still moves
    // forward.
    if (at + length > text.size())
        return {0xfffd, 1};
    // The mask strips the length bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four. For D0 9E the lead leaves 0x10, and the next byte brings (0x10 << 6) | 0x1e =
    // 0x41e, the Cyrillic О.
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    return {c, length};
}

// The text without the white space at its ends.
std::string Trimmed(std::string_view text)
{
    // The first pass stops at the first code point that is not white space. Text made only of
    // white space, or empty text, leaves `from` at its size, and the result is then an empty
    // string.
    std::size_t from = 0;
    while (from < text.size()) {
        const auto [c, length] = CodePoint(text, from);
        if (!IsSpace(c))
            break;
        from += length;
    }
    // The end is also found by walking forward, because a code point's length is known from its
    // lead byte and not from its last. `to` moves to just after each code point that is not white
    // space, so inner spaces stay: in "  ab c " `from` is 2 and `to` ends at 6, which gives "ab
    // c".
    std::size_t to = from;
    for (std::size_t at = from; at < text.size();) {
        const auto [c, length] = CodePoint(text, at);
        at += length;
        if (!IsSpace(c))
            to = at;
    }
    return std::string(text.substr(from, to - from));
}

// The title block: what the work is, who did it and who checks it, when, and
// from which file; a field the file and the command leave empty is left out.
void TitleSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Title(kReportTitle);
    // Each field without the white space around it: the title block is read
    // back (verify) as its lines "name value", where that space is not seen.
    ReportIdentity who = c.identity;
    // The fields are trimmed in a local copy, as the content is const. This has to come before the
    // empty() tests below: a field holding only spaces becomes empty here and is then left out
    // like one that was never filled in.
    for (std::string* field : {&who.student, &who.group, &who.variant, &who.teacher, &who.course})
        *field = Trimmed(*field);
    doc.Paragraph(who.course.empty() ? "Отчет о лабораторной работе" : kCourseBefore + who.course + kCourseAfter);
    std::vector<std::pair<std::string, std::string>> fields;
    // The pairs hold pointers into `who`, so they see the trimmed values. The order of this list
    // is the order in which the fields stand in the block.
    for (const auto& [name, value] : {std::pair(kVariantLabel, &who.variant), std::pair(kStudentLabel, &who.student),
                                      std::pair(kGroupLabel, &who.group), std::pair(kTeacherLabel, &who.teacher)})
        if (!value->empty())
            fields.emplace_back(name, *value);
    // From here on the fields are added without a test, so the block has these four lines even
    // when nobody filled in the identity.
    fields.emplace_back(kCreatedAtLabel, c.createdAt);
    fields.emplace_back(kProgramLabel, "modalsynth " + c.version);
    fields.emplace_back(kParameterFileLabel, EscapedText(c.parameterFile.string()));
    // The hash is taken over the bytes held in the content, not over the file read anew, so it
    // belongs to what the report was built from even if the file on disk has changed since.
    // Without bytes the line says that all values are defaults.
    fields.emplace_back(kParameterHashLabel,
                        c.parameterBytes ? Sha256Hex(*c.parameterBytes) : "файла нет: все значения по умолчанию");
    doc.Fields(fields);
}

// Writes the plant's equation twice on one line, first with symbols and then with the model's
// numbers, followed by the control law and the measuring links in symbols. It needs only the
// model, so it is written whether or not a design exists.
void FormulasSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Section("Объект, регулятор и измерительные звенья");
    const ModelParameters& m = c.model;
    const std::string y = Var("y"), u = Var("u"), z = Var("z"), s = Var("s");
    doc.Paragraph("Объект:");
    // Numbers go through EscapedHtml here because they are joined with the output of Var into a
    // formula; the paragraphs of this section take the plain text of ShortestText.
    doc.Formula(Var("a", "2") + "·" + y + "‴ + " + Var("a", "1") + "·" + y + "″ + " + y + "′ = " + Var("K", "u") + "·" +
                u + ",   " + EscapedHtml(ShortestText(m.a2)) + "·" + y + "‴ + " + EscapedHtml(ShortestText(m.a1)) + "·" +
                y + "″ + " + y + "′ = " + EscapedHtml(ShortestText(m.Ku)) + "·" + u + ".");
    doc.Paragraph("Закон управления:");
    doc.Formula(u + " = " + Var("K", "e") + "·(1 − " + z + " − " + Var("b", "1") + "·" + z + "′ − " + Var("b", "2") +
                "·" + z + "″).");
    doc.Paragraph("Измерительные звенья (part = " + WithUnit(ShortestText(m.part), "с") + "):");
    // The four arguments are the text before the fraction, its numerator, its denominator and the
    // text after it, so the line reads W(s) = 1 / (T·s + 1). z is y passed through two such links
    // in series.
    doc.Formula(z + " = " + Var("W") + "(" + s + ")·" + Var("W") + "(" + s + ")·" + y + ",   " + Var("W") + "(" + s + ") = ",
                "1", Var("T") + "·" + s + " + 1", ",   " + Var("T") + " = part.");
    doc.Paragraph("Коэффициенты Ke, b2, b1 ставят три полюса объекта с регулятором (без звеньев) по распределению "
                  "из раздела 2; alfa — степень устойчивости этих полюсов.");
}

// Describes the pole pattern at ω = 1 and how alfa scales it. SlowestDecay gives σ, the distance
// of the slowest root from the imaginary axis; scaling the roots by ω makes that distance ω·σ,
// hence ω = alfa / σ. For c2 = c1 = 2 the polynomial is (s + 1)(s² + s + 1), σ is 0.5, and alfa =
// 3 needs ω = 6.
void PatternSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Section("Распределение полюсов");
    const PatternShape shape = DesignShape(c.model);
    const double sigma = SlowestDecay(shape);
    std::vector<std::string> lines = {
        "Форма: " + std::string(kPoleFormNames[static_cast<std::size_t>(c.model.form)]) +
            " (form=" + std::string(kPoleFormKeys[static_cast<std::size_t>(c.model.form)]) + ")",
        "Характеристический полином: s³ + c2·ω·s² + c1·ω²·s + ω³, c2 = " + FixedText(shape.c2, 4) +
            ", c1 = " + FixedText(shape.c1, 4),
        "ω = alfa / σ, σ = " + FixedText(sigma, 4) + " (наибольшая вещественная часть корней формы при ω = 1, со знаком минус)"};
    // The shape comes from the model alone, but ω in numbers needs a chosen alfa. Without a design
    // the section ends with the general formula.
    if (c.design)
        lines.push_back("Для alfa = " + ShortestText(c.design->analysis.alfa) + ": ω = " +
                        WithUnit(FixedText(c.design->analysis.alfa / sigma, 4), "1/с"));
    doc.Lines(lines);
}

void ParametersSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Section("Параметры");
    // NextTable is asked before the table is added, so the sentence names the one that follows. A
    // table put between this call and doc.Table below would take that number and make the
    // reference point to it. The other sections rely on the same order for figures too.
    doc.Paragraph("Значения файла параметров приведены в таблице " + std::to_string(doc.NextTable()) + ".");
    // One row for each parameter with a numeric or other non-text value, in the order of
    // kParameterTable. The cells must keep the order of the headings passed to doc.Table below.
    std::vector<std::vector<std::string>> rows;
    for (const ParameterSpec& spec : kParameterTable)
        if (spec.text == nullptr)  // the identity stands in the title block
            rows.push_back({std::string(spec.section), std::string(spec.key), std::string(spec.label),
                        std::string(spec.unit),
                        ParameterValueText(spec, c.model)});
    doc.Table("Параметры расчета", {"Раздел", "Ключ", "Смысл", "Единица", "Значение"}, rows);
    // The warnings take the place of the sentence that everything was read, so the two never stand
    // together.
    if (c.warnings.empty())
        doc.Paragraph("Все значения, что есть в файле, прочитаны.");
    else
        doc.Lines(c.warnings);
}

// One wording for a swept point, shared by the sentences of LimitParagraphs so that the optimum
// and the admissible point read alike.
std::string PointText(const analysis::SweptPoint& point)
{
    // alfa is narrowed to float before its text is made: 0.1f held in a double is
    // 0.10000000149..., and narrowing gives back exactly 0.1f. The sentence on the admissible
    // design below makes the same cast, so one point has the same alfa text in both places.
    return "alfa = " + ShortestText(static_cast<float>(point.alfa)) + " (e = " + FixedText(point.e, 5) +
           ", umax = " + FixedText(point.umax, 5) + ")";
}

// Where the limit u0 stands: its exact alfa, the largest admissible swept
// alfa, and, when the optimum breaks the limit, both designs side by side.
void LimitParagraphs(const ReportContent& c, ReportDocument& doc)
{
    doc.Paragraph(c.u0LimitLine);
    const analysis::SweepSummary& s = c.summary;
    // With no admissible point this sentence is left out. That no alfa keeps the limit is then
    // said only by the last branch below, when the sweep has an optimum beyond u0.
    if (s.admissible)
        doc.Paragraph("Наибольшая допустимая alfa перебора (umax ≤ u0 до нее включительно): " + PointText(*s.admissible) +
                      ".");
    // Written only when the optimum itself breaks the limit. An admissible point then follows as
    // the alternative with its e and umax; otherwise the sentence says that no swept alfa keeps
    // the limit.
    if (s.optimum && s.optimumBeyondU0)
        doc.Paragraph("Оптимум перебора нарушает ограничение управляющего сигнала: при " + PointText(*s.optimum) +
                      " umax > u0 = " + ShortestText(c.model.u0) + "." +
                      (s.admissible ? " Допустимый регулятор — наибольшая допустимая alfa " +
                                          ShortestText(static_cast<float>(s.admissible->alfa)) + " с e = " +
                                          FixedText(s.admissible->e, 5) + " и umax = " + FixedText(s.admissible->umax, 5) + "."
                                    : " Ни одна alfa перебора не соблюдает ограничение."));
}

// Sets out the sweep as a figure, the log lines, the optimum, the limit and a table with a row for
// each swept alfa. All of it is ready in the content; nothing is calculated again here.
void SweepSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Section("Перебор степени устойчивости");
    // Both numbers are read before either item is added. The figure follows at once and the table
    // only at the end of the section, so nothing in between, LimitParagraphs included, may add a
    // table.
    doc.Paragraph("Критерий e и наибольшее управление umax по alfa показаны на рисунке " +
                  std::to_string(doc.NextFigure()) + ", значения в каждой точке перебора — в таблице " +
                  std::to_string(doc.NextTable()) + ".");
    doc.Figure(ReportChart::Sweep, "Зависимость e и umax от alfa");
    doc.Paragraph("Строки журнала:");
    doc.Lines(c.sweepLog);
    doc.Paragraph(c.optimum ? "Оптимум перебора: alfa = " + ShortestText(c.optimum->alfa) + ", e = " +
                                  FixedText(c.optimum->e, 5)
                            : "Оптимум перебора не найден.");
    LimitParagraphs(c, doc);
    doc.Paragraph(c.eulerLine);
    // The chart's series are taken by position: series 0 fills the column e and series 1 the
    // column umax. Changing their order in the chart would swap the columns without any error.
    const std::vector<ChartPoint>& errors = c.sweepChart.Series(0);
    const std::vector<ChartPoint>& controls = c.sweepChart.Series(1);
    std::vector<std::vector<std::string>> rows;
    // Alfas, chart points and Euler radii are joined by index alone, so entry i of each must
    // belong to the same swept alfa.
    for (std::size_t i = 0; i < c.checks.sweptAlfas.size(); ++i) {
        // If either series is shorter than the list of alfas, both cells of the row show a dash
        // instead of reading past the end. With 10 alfas and 8 points in each series, the last two
        // rows have dashes.
        const bool plotted = i < errors.size() && i < controls.size();
        // A radius can be absent in two ways, by a list that is too short or by an empty entry;
        // both become nullopt, and FixedText gets the optional as it is.
        const std::optional<double> radius = i < c.checks.euler.radii.size() ? c.checks.euler.radii[i] : std::nullopt;
        rows.push_back({ShortestText(c.checks.sweptAlfas[i]), plotted ? FixedText(errors[i].y, 5) : "—",
                        plotted ? FixedText(controls[i].y, 5) : "—", FixedText(radius, 5)});
    }
    doc.Table("Результаты перебора", {"alfa,\u00a01/с", "e", "umax", "Спектральный радиус шага Эйлера"}, rows);
}

// Opens the section of the chosen controller. MetricsSection and PolesSection add subsections, not
// sections, so they must run right after it to fall under its heading.
void DesignSection(const ReportContent& c, ReportDocument& doc)
{
    doc.Section("Выбранный регулятор");
    // The heading is already written, so a report without a design says here why nothing follows.
    // The later sections that need a design return without a word and rely on this paragraph.
    if (!c.design) {
        doc.Paragraph("Перебор не нашел оптимума, а alfa не задана: отчет содержит только перебор.");
        return;
    }
    const analysis::DesignReport& d = c.design->analysis;
    // At the paragraph's start the value and its unit never wrap apart.
    doc.Paragraph("alfa = " + ShortestText(d.alfa) + " 1/с" +
                  (c.design->fromSweep ? " (оптимум перебора)" : " (задана)") + ". Переходный процесс показан на рисунке " +
                  std::to_string(doc.NextFigure()) + ".");
    // Only the first of the design's report lines is shown here; PolesSection picks others out of
    // the same list by how they begin.
    doc.Lines({analysis::ReportLines(d).front()});
    doc.Figure(ReportChart::Response, "Переходный процесс, alfa = " + ShortestText(d.alfa));
}

// Adds the figures of the step response under the heading of DesignSection, and nothing at all
// when there is no design.
void MetricsSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design)
        return;
    const analysis::DesignReport& d = c.design->analysis;
    const analysis::StepMetrics& m = d.metrics;
    doc.Subsection("Показатели переходного процесса");
    // The design's run is packed into the form RunLines takes, the one ClippedSection passes as
    // clipped.run, so both runs are described in the same words. Only the first line is used, and
    // the full stop is added here.
    doc.Paragraph(analysis::RunLines({d.completed, d.end, d.fault, d.passes, m}).front() +
                  ". Показатели и их определения приведены в таблице " + std::to_string(doc.NextTable()) + ".");
    const std::string percent2 = WithUnit("2", "%"), percent5 = WithUnit("5", "%");
    // The definitions in the last column explain the values to the reader, so a change in how a
    // metric is calculated has to be carried into its row here. The number of decimals goes by
    // kind: 4 for times, 2 for percentages, 5 for the rest.
    doc.Table("Показатели переходного процесса", {"Показатель", "Значение", "Единица", "Определение"},
              {{"Время нарастания", FixedText(m.riseTime, 4), "с", "от первого y ≥ 0.1 до первого y ≥ 0.9"},
               {"Время установления " + percent2, FixedText(m.settlingTime2, 4), "с", "после него |1 − y| ≤ 0.02"},
               {"Время установления " + percent5, FixedText(m.settlingTime5, 4), "с", "после него |1 − y| ≤ 0.05"},
               {"Перерегулирование", FixedText(m.overshootPercent, 2), "%", "max(0, max y − 1)·100"},
               {"Недорегулирование", FixedText(m.undershootPercent, 2), "%", "max(0, −min y)·100"},
               {"Максимум y", FixedText(m.peak, 5), "", "max y"},
               {"Время максимума", FixedText(m.peakTime, 4), "с", "первое t, где y = max y"},
               {"Ошибка в конце", FixedText(m.finalError, 5), "", "1 − y в последней строке"},
               {"IAE = E", FixedText(m.iae, 5), "с", "интеграл |1 − y| по времени (расчет дошел до tfinite)"},
               {"e", FixedText(m.e, 5), "", "x1·E, критерий перебора"},
               {"ISE", FixedText(m.ise, 5), "с", "сумма (1 − y)²·dt"},
               {"ITAE", FixedText(m.itae, 5), "с²", "сумма t·|1 − y|·dt"},
               {"umax", FixedText(m.umax, 5), "", "наибольшее u, начальное 0 включено"},
               {"umin", FixedText(m.umin, 5), "", "наименьшее u, начальное 0 включено"}});
}

// Each distinct pole once with its multiplicity: poles whose shown digits
// are the same are one pole.
void AddPoleRows(const char* kind, const std::vector<analysis::Pole>& poles,
                 std::vector<std::vector<std::string>>& rows)
{
    // A vector of pairs keeps the poles in the order they first appear, which a map keyed by the
    // text would not.
    std::vector<std::pair<std::vector<std::string>, int>> distinct;
    for (const analysis::Pole& pole : poles) {
        // Poles are compared by their rounded text, since a multiple root found numerically comes
        // out as slightly different values. Real parts -2.00001 and -1.99999 both read -2.0000
        // and, if the other three texts match too, count as one pole of multiplicity 2. A
        // conjugate pair stays as two rows because the signs of Im differ.
        std::vector<std::string> shown{FixedText(pole.re, 4), FixedText(pole.im, 4), FixedText(pole.damping, 3),
                                       FixedText(pole.naturalFrequency, 3)};
        const auto same = std::find_if(distinct.begin(), distinct.end(),
                                       [&](const auto& found) { return found.first == shown; });
        if (same == distinct.end())
            distinct.emplace_back(std::move(shown), 1);
        else
            ++same->second;
    }
    // The multiplicity is put between Im and the damping to match the headings in PolesSection.
    // Rows are added to the caller's list, so both kinds of poles can share one table.
    for (const auto& [shown, multiplicity] : distinct)
        rows.push_back({kind, shown[0], shown[1], std::to_string(multiplicity), shown[2], shown[3]});
}

// Shows the poles as designed and those of the loop with the measuring links, in one table and one
// map. The closing paragraphs are chosen from ReportLines by their first Russian word, so a line
// reworded there drops out of the report without an error. The four words differ, so a line is
// added at most once.
void PolesSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design)
        return;
    const analysis::DesignReport& d = c.design->analysis;
    doc.Subsection("Полюса");
    doc.Paragraph("Полюса по замыслу и полюса замкнутого контура с измерительными звеньями приведены в таблице " +
                  std::to_string(doc.NextTable()) + " (каждый различный полюс один раз с его кратностью) и на рисунке " +
                  std::to_string(doc.NextFigure()) + ".");
    std::vector<std::vector<std::string>> rows;
    AddPoleRows("по замыслу", d.designPoles, rows);
    AddPoleRows("с измерительными звеньями", d.closedLoopPoles, rows);
    doc.Table("Полюса замкнутого контура", {"Полюс", "Re,\u00a01/с", "Im,\u00a01/с", "Кратность", "ζ", "ωn,\u00a01/с"}, rows);
    doc.Figure(ReportChart::PoleMap, "Полюса на комплексной плоскости, alfa = " + ShortestText(d.alfa));
    // What the poles say: the lines of the design report after the pole list.
    for (const std::string& line : analysis::ReportLines(d))
        for (const char* start : {"Истинная", "Граница", "Проверка", "Причина"})
            if (line.starts_with(start))
                doc.Paragraph(line);
}

// An infinite frequency is a value to expect here, for a peak found in the limit and not at a
// finite point. It is written as that limit instead of being formatted as a number.
std::string Frequency(double omega)
{
    return std::isinf(omega) ? "ω → ∞" : FixedText(omega, 3);
}

// Shows the margins of the loop opened at the plant's input. A margin that does not exist keeps
// its row, with the reason or a plain "нет" in place of the number, so the table has the same four
// rows for every design.
void MarginsSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design)
        return;
    const analysis::LoopMargins& m = c.design->margins;
    doc.Section("Запасы устойчивости");
    // The Bode figure is added first and the margins along alfa second, hence NextFigure() + 1 for
    // the latter: if the next figure is 4, they are 4 and 5. The two doc.Figure calls below must
    // stay in this order with no other figure between them.
    doc.Paragraph("Контур разомкнут на входе объекта L(s); его частотные характеристики показаны на рисунке " +
                  std::to_string(doc.NextFigure()) + ", запасы приведены в таблице " + std::to_string(doc.NextTable()) +
                  (c.marginsAlongAlfa.empty() ? std::string(".")
                                              : ", их зависимость от alfa — на рисунке " +
                                                    std::to_string(doc.NextFigure() + 1) + "."));
    doc.Figure(ReportChart::Bode, "Логарифмические частотные характеристики L(jω), alfa = " +
                                      ShortestText(c.design->analysis.alfa));
    std::vector<std::vector<std::string>> rows;
    // The gain margin is given as a ratio and, in brackets, in decibels: a ratio of 2 is about
    // 6.02 dB. The value is read only on the branch where the margin exists.
    rows.push_back(m.gainMargin ? std::vector<std::string>{"По усилению",
                                                           FixedText(m.gainMargin->gainMargin, 4) + " (" +
                                                               WithUnit(FixedText(analysis::GainMarginDb(m.gainMargin->gainMargin), 2), "дБ") + ")",
                                                           FixedText(m.gainMargin->frequency, 3)}
                                : std::vector<std::string>{"По усилению", "нет (фаза не достигает −180°)", "—"});
    rows.push_back(m.phaseMargin ? std::vector<std::string>{"По фазе", WithUnit(FixedText(m.phaseMargin->phaseMarginDeg, 2), "°"),
                                                            FixedText(m.phaseMargin->frequency, 3)}
                                 : std::vector<std::string>{"По фазе", "нет (|L| не равен 1 ни при какой частоте)", "—"});
    // The delay margin is a time and has no frequency of its own in this table, so the last cell
    // is a dash in either case.
    rows.push_back({"По запаздыванию", m.delayMargin ? WithUnit(FixedText(m.delayMargin, 5), "с") : "нет", "—"});
    rows.push_back({"Пик чувствительности Ms", FixedText(m.sensitivityPeak, 4), Frequency(m.sensitivityPeakFrequency)});
    doc.Table("Запасы устойчивости", {"Запас", "Значение", "Частота ω,\u00a01/с"}, rows);
    // This is the same test that chose the wording of the first paragraph; the two must agree, or
    // the text would refer to a figure that is not there.
    if (!c.marginsAlongAlfa.empty())
        doc.Figure(ReportChart::MarginsAlongAlfa, "Запасы устойчивости и Ms в зависимости от alfa");
}

// The rows of a run's figures side by side: the loop as designed and another run.
std::vector<std::vector<std::string>> MetricsSideBySide(const analysis::StepMetrics& a, const analysis::StepMetrics& b)
{
    using M = analysis::StepMetrics;
    // Each entry is a row name, a function that reads the figure and its decimals. The functions
    // share one type that returns an optional, so figures that are always present are wrapped in
    // one. The 7 must match the number of entries: with fewer, the rest would hold a null name and
    // a null function that the loop below uses.
    const std::array<std::tuple<const char*, std::optional<double> (*)(const M&), int>, 7> figures{{
        {"Время нарастания,\u00a0с", [](const M& m) { return m.riseTime; }, 4},
        {"Время установления 5\u00a0%,\u00a0с", [](const M& m) { return m.settlingTime5; }, 4},
        {"Перерегулирование,\u00a0%", [](const M& m) { return std::optional(m.overshootPercent); }, 2},
        {"Максимум y", [](const M& m) { return std::optional(m.peak); }, 5},
        {"e", [](const M& m) { return m.e; }, 5},
        {"umax", [](const M& m) { return std::optional(m.umax); }, 5},
        {"umin", [](const M& m) { return std::optional(m.umin); }, 5},
    }};
    // The value from `a` comes before the one from `b`, so the caller must give its headings in
    // the order of its arguments.
    std::vector<std::vector<std::string>> rows;
    for (const auto& [name, value, decimals] : figures)
        rows.push_back({name, FixedText(value(a), decimals), FixedText(value(b), decimals)});
    return rows;
}

// Compares the loop with its control signal limited to the same loop without the limit. It is
// written only when the design carries such a run.
void ClippedSection(const ReportContent& c, ReportDocument& doc)
{
    // The design is tested first because the second test reads through it; the order of the two
    // cannot be swapped.
    if (!c.design || !c.design->clipped)
        return;
    const analysis::ClippedReport& clipped = *c.design->clipped;
    doc.Section("Ограничение управляющего сигнала");
    const std::vector<std::string> runLines = analysis::RunLines(clipped.run);
    // The moment of the first clipping is optional: when u never goes beyond the limit the text
    // says "нет" in place of a time.
    doc.Paragraph("Объект получает u, ограниченное |u| ≤ " + FixedText(clipped.limit, 3) + "; первое превышение " +
                  (clipped.firstClipTime ? "при t = " + WithUnit(FixedText(clipped.firstClipTime, 4), "с") : "нет") +
                  ". " + runLines.front() + "; процесс: " + analysis::SettlingNote(clipped) +
                  ". Показатели без ограничения и с ним сравнены в таблице " + std::to_string(doc.NextTable()) +
                  ", переходные процессы — на рисунке " + std::to_string(doc.NextFigure()) + ".");
    // The metrics of the design go first and those of the limited run second, to match the
    // headings "Без ограничения" and "С ограничением".
    doc.Table("Показатели без ограничения и с ограничением", {"Показатель", "Без ограничения", "С ограничением"},
              MetricsSideBySide(c.design->analysis.metrics, clipped.run.metrics));
    doc.Figure(ReportChart::Clipped, "Переходный процесс без ограничения и с ограничением |u| ≤ " +
                                         FixedText(clipped.limit, 3) + ", alfa = " + ShortestText(c.design->analysis.alfa));
}

// Reports how the loop behaves when the plant's parameters vary while the controller stays
// nominal. It is written only when the design carries a spread calculation.
void SpreadSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design || !c.design->spread)
        return;
    const analysis::SpreadReport& s = *c.design->spread;
    doc.Section("Разброс параметров объекта");
    // The 16 corners are the four parameters, each at its lower or upper end: 2·2·2·2 = 16. The
    // number is fixed in the text and would have to change with the list of parameters.
    // stableShare is a fraction, so 0.953 is shown as 95.3 %.
    std::string summary = "Разброс ±" + WithUnit(FixedText(s.options.percent, 1), "%") + " по a2, a1, Ku, part: 16 углов и " +
                          std::to_string(s.options.samples) + " выборок (seed " + std::to_string(s.options.seed) +
                          "), регулятор номинальный. Доля устойчивых: " + WithUnit(FixedText(s.stableShare * 100, 1), "%") + ".";
    // Failed runs are mentioned only when there are some. They are counted against all runs, and
    // the text tells the reader that the worst values leave them out.
    if (s.failures.Total() > 0)
        summary += " Моделирование не удалось в " + std::to_string(s.failures.Total()) + " из " +
                   std::to_string(s.runs.size()) + " расчетов; в наихудшие значения они не вошли.";
    doc.Paragraph(summary + " Наихудшие значения и объекты, что их дали, приведены в таблице " +
                  std::to_string(doc.NextTable()) + ", область, которую заняли y и u при разбросе, — на рисунке " +
                  std::to_string(doc.NextFigure()) + ".");
    std::vector<std::vector<std::string>> rows;
    // Adds one row: the worst value and the four parameters of the plant that gave it, so that
    // case can be calculated again. The order a2, a1, Ku, part must match the headings of the
    // table below.
    auto worst = [&rows](const char* name, const analysis::SpreadWorst& w, int decimals) {
        rows.push_back({name, FixedText(w.value, decimals), FormatLine("%.6f", {w.plant.a2}), FormatLine("%.6f", {w.plant.a1}),
                        FormatLine("%.6f", {w.plant.Ku}), FormatLine("%.6f", {w.plant.part})});
    };
    // When every run failed there is no simulated response to take a worst value from, so these
    // four rows are skipped.
    if (s.failures.Total() < s.runs.size()) {
        worst("Наибольшее перерегулирование,\u00a0%", s.overshootPercent, 2);
        worst("Наибольшее время установления 5\u00a0%,\u00a0с", s.settlingTime5, 4);
        worst("Наибольшее umax", s.umax, 5);
        worst("Наибольшее e", s.e, 5);
    }
    // This row stands outside the condition, so the table has at least one row even when all runs
    // failed.
    worst("Наименьшая истинная степень устойчивости,\u00a01/с", s.trueDegreeOfStability, 4);
    doc.Table("Наихудшие значения при разбросе", {"Показатель", "Значение", "a2", "a1", "Ku", "part"}, rows);
    doc.Figure(ReportChart::SpreadEnvelope, "Переходный процесс и его область при разбросе ±" +
                                                WithUnit(FixedText(s.options.percent, 1), "%") + ", alfa = " +
                                                ShortestText(c.design->analysis.alfa));
}

// The name of a pole pattern as the parameter table writes it.
std::string PatternName(const analysis::FormRow& row)
{
    // The form is used as an index into kPoleFormNames, so the names must stay in the order of the
    // enumeration.
    return std::string(kPoleFormNames[static_cast<std::size_t>(row.form)]);
}

// The pole patterns compared where each reaches the limit u0: the figures
// there (a column per pattern) and the responses, when at least one pattern
// has such an alfa; the patterns without one are named with the reason.
void PatternsAtLimitSection(const ReportContent& c, ReportDocument& doc)
{
    const auto atLimit = [](const analysis::FormRow& row) { return row.atLimit.has_value(); };
    // With no pattern that reaches the limit the whole section is dropped, and the reasons of the
    // single patterns with it.
    if (std::none_of(c.forms.begin(), c.forms.end(), atLimit))
        return;
    // A pattern can have figures at the limit and yet no stored response. One response is enough
    // for the figure, and this flag decides both the sentence that mentions it and the figure
    // itself.
    const bool curves = std::any_of(c.forms.begin(), c.forms.end(),
                                    [](const analysis::FormRow& row) { return !row.limitResponse.empty(); });
    doc.Section("Распределения полюсов на границе u0");
    doc.Paragraph("Для каждого распределения взята alfa, при которой umax = u0 = " + ShortestText(c.model.u0) +
                  "; показатели там приведены в таблице " + std::to_string(doc.NextTable()) +
                  " (место — по e среди распределений, у которых есть такая alfa)" +
                  (curves ? ", переходные процессы — на рисунке " + std::to_string(doc.NextFigure()) + "." : "."));
    // The table is turned on its side, with patterns as columns and figures as rows. Each pattern
    // adds one heading and one cell to each row in the loop below, which keeps all rows as long as
    // the header.
    std::vector<std::string> header{"Показатель"};
    // Two rows come first, the alfa at the limit and the place by e, then one for each of
    // kLimitColumns. Column 1 of kFormColumns has to remain the alfa at the limit, because its
    // heading and decimals are paired here with u0LimitAlfa.
    std::vector<std::vector<std::string>> rows{{analysis::kFormColumns[1].heading}, {"Место по e"}};
    for (const analysis::FormColumn& column : analysis::kLimitColumns)
        rows.push_back({column.heading});
    for (const analysis::FormRow& row : c.forms) {
        header.push_back(PatternName(row));
        rows[0].push_back(FixedText(row.u0LimitAlfa, analysis::kFormColumns[1].decimals));
        // A pattern without a place still gets its column, with a dash in this row, so it is not
        // lost from the comparison.
        rows[1].push_back(row.limitRank ? std::to_string(*row.limitRank) : "—");
        // The shift by 2 steps over the two rows set up by hand: kLimitColumns[0] fills rows[2].
        // Another fixed row at the top would have to raise it.
        for (std::size_t i = 0; i < analysis::kLimitColumns.size(); ++i)
            rows[i + 2].push_back(FixedText(analysis::kLimitColumns[i].value(row), analysis::kLimitColumns[i].decimals));
    }
    doc.Table("Распределения полюсов при umax = u0", header, rows);
    for (const analysis::FormRow& row : c.forms)
        if (row.noLimitReason)
            doc.Paragraph("Распределение " + PatternName(row) + " без границы по u0: " + *row.noLimitReason + ".");
    if (curves)
        doc.Figure(ReportChart::PatternsAtLimit, "Переходные процессы распределений при umax = u0 (y — сплошные, u — штриховые)");
}

// The designs the view stored, with the figures they were stored with and
// their responses drawn together (those with curves).
void StoredDesignsSection(const ReportContent& c, ReportDocument& doc)
{
    if (c.storedDesigns.empty())
        return;
    // A design counts for the figure only if it has a curve and is marked visible. The table below
    // lists every stored design, hidden ones included.
    const bool curves = std::any_of(c.storedDesigns.begin(), c.storedDesigns.end(),
                                    [](const analysis::StoredDesign& d) { return !d.y.empty() && d.visible; });
    doc.Section("Сохраненные варианты");
    doc.Paragraph("Варианты, сохраненные при работе в окне, сравнены в таблице " + std::to_string(doc.NextTable()) +
                  (curves ? ", их переходные процессы — на рисунке " + std::to_string(doc.NextFigure()) + "." : "."));
    std::vector<std::vector<std::string>> rows;
    // The figures are those kept with the design when it was stored; they are not calculated again
    // for the present model.
    for (const analysis::StoredDesign& d : c.storedDesigns)
        rows.push_back({EscapedText(d.name), std::string(kPoleFormNames[static_cast<std::size_t>(d.form)]),
                        ShortestText(d.alfa), FixedText(d.e, 5), FixedText(d.umax, 5), FixedText(d.overshootPercent, 2),
                        FixedText(d.settlingTime5, 4), FixedText(d.trueDegreeOfStability, 4)});
    doc.Table("Сохраненные варианты",
              {"Вариант", "Распределение", "alfa,\u00a01/с", "e", "umax", "Перерегулирование,\u00a0%",
               "Время установления 5\u00a0%,\u00a0с", "Истинная степень устойчивости,\u00a01/с"},
              rows);
    if (curves)
        doc.Figure(ReportChart::StoredDesigns, "Переходные процессы сохраненных вариантов (y — сплошные, u — штриховые)");
}

// The usual guides for a loop's margins: gain at least 6 dB, phase at least
// 30 degrees, sensitivity peak at most 2.
constexpr double kGuideGainDb = 6, kGuidePhaseDeg = 30, kGuideMs = 2;

// Gives one sentence with the three margins and whether the loop meets the usual guides, for
// ConclusionSection.
std::string MarginsSentence(const analysis::LoopMargins& m)
{
    // An absent gain or phase margin counts as meeting its guide, as there is no crossing that
    // could limit it. The tests use unrounded values: 5.996 dB is shown as 6.00 and still does not
    // pass. A value exactly at a guide passes.
    const bool gainOk = !m.gainMargin || analysis::GainMarginDb(m.gainMargin->gainMargin) >= kGuideGainDb;
    const bool phaseOk = !m.phaseMargin || m.phaseMargin->phaseMarginDeg >= kGuidePhaseDeg;
    const bool msOk = m.sensitivityPeak <= kGuideMs;
    // The guides in the text are printed from the same constants as the tests above use, so
    // changing a constant changes both.
    std::string text = "Запасы устойчивости: по усилению " +
                       (m.gainMargin ? WithUnit(FixedText(analysis::GainMarginDb(m.gainMargin->gainMargin), 2), "дБ")
                                     : std::string("не ограничен")) +
                       ", по фазе " +
                       (m.phaseMargin ? WithUnit(FixedText(m.phaseMargin->phaseMarginDeg, 2), "°") : std::string("не определен")) +
                       ", Ms = " + FixedText(m.sensitivityPeak, 4) + "; обычные ориентиры (не менее " +
                       WithUnit(FixedText(kGuideGainDb, 0), "дБ") + ", не менее " + WithUnit(FixedText(kGuidePhaseDeg, 0), "°") +
                       ", Ms не более " + FixedText(kGuideMs, 0) + ") ";
    return text + (gainOk && phaseOk && msOk ? "выполнены." : "выполнены не все.");
}

// Four to eight sentences from the numbers: the choice and why, the limit,
// the margins against the guides, the poles, the clipped loop and the spread.
void ConclusionSection(const ReportContent& c, ReportDocument& doc)
{
    if (!c.design)
        return;
    const analysis::DesignReport& d = c.design->analysis;
    std::vector<std::string> sentences;
    // Only an alfa that came from the sweep is said to have the smallest e; one given for the
    // report is just stated with its e.
    sentences.push_back(c.design->fromSweep
                            ? "Выбран регулятор со степенью устойчивости alfa = " + WithUnit(ShortestText(d.alfa), "1/с") +
                                  ": при ней критерий e = " + FixedText(d.metrics.e, 5) + " наименьший в переборе."
                            : "Рассмотрен регулятор со степенью устойчивости alfa = " +
                                  WithUnit(ShortestText(d.alfa), "1/с") + ", заданной для отчета; e = " +
                                  FixedText(d.metrics.e, 5) + ".");
    sentences.push_back("Коэффициенты: " + FormatLine("Ke = %.5f, b2 = %.10f, b1 = %.10f.",
                                                       {d.coefficients.Ke, d.coefficients.b2, d.coefficients.b1}));
    // Equality counts as keeping the limit, in line with the condition umax ≤ u0 of
    // LimitParagraphs.
    const bool within = d.metrics.umax <= c.model.u0;
    // This sentence grows by clauses that depend on what is known. Each begins with "; ", and the
    // full stop is added only when the sentence is stored.
    std::string limit = "Наибольшее управление umax = " + FixedText(d.metrics.umax, 5) + (within ? " не превышает" : " превышает") +
                        " ограничение u0 = " + ShortestText(c.model.u0);
    if (c.checks.u0LimitAlfa)
        limit += "; точная граница по u0 — alfa = " + analysis::FourSignificantDigitsText(*c.checks.u0LimitAlfa);
    // BestAtLimit gives indices into c.forms, several when patterns share the best place. An empty
    // result skips the clause, so best.front() is read only when there is one, and the pattern
    // there must have its atLimit set.
    if (const std::vector<std::size_t> best = analysis::BestAtLimit(c.forms); !best.empty()) {
        std::string names;
        // Joins the patterns with commas, each with its own alfa at the limit. A tie in e does not
        // mean equal alfas, so e is printed once and alfa for each.
        for (const std::size_t i : best)
            names += (names.empty() ? "" : ", ") + PatternName(c.forms[i]) + " (alfa = " +
                     FixedText(c.forms[i].u0LimitAlfa, analysis::kFormColumns[1].decimals) + ")";
        limit += "; на своей границе по u0 наименьший критерий e = " + FixedText(c.forms[best.front()].atLimit->e, 5) +
                 " дает " + (best.size() > 1 ? "распределения " : "распределение ") + names;
    }
    sentences.push_back(limit + ".");
    sentences.push_back(MarginsSentence(c.design->margins));
    // This sentence and the two after it depend on optional results and are left out when those
    // are absent, so the conclusion does not speak of calculations that were not made.
    if (d.trueDegreeOfStability)
        sentences.push_back("С измерительными звеньями истинная степень устойчивости " +
                            WithUnit(FixedText(d.trueDegreeOfStability, 4), "1/с") + ", контур " +
                            (d.stable ? "устойчив." : "неустойчив."));
    if (c.design->clipped)
        sentences.push_back("С ограничением |u| ≤ " + FixedText(c.design->clipped->limit, 3) + " процесс " +
                            analysis::SettlingNote(*c.design->clipped) + ", e = " +
                            FixedText(c.design->clipped->run.metrics.e, 5) + ".");
    if (c.design->spread)
        sentences.push_back("При разбросе параметров объекта ±" + WithUnit(FixedText(c.design->spread->options.percent, 1), "%") +
                            " устойчивы " + WithUnit(FixedText(c.design->spread->stableShare * 100, 1), "%") +
                            " контуров, наибольшее перерегулирование " +
                            WithUnit(FixedText(c.design->spread->overshootPercent.value, 2), "%") + ".");
    doc.Section("Заключение");
    // The sentences are joined by single spaces into one paragraph; the first gets no space before
    // it.
    std::string text;
    for (const std::string& sentence : sentences)
        text += (text.empty() ? "" : " ") + sentence;
    doc.Paragraph(text);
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
    PatternsAtLimitSection,
    StoredDesignsSection,
    ConclusionSection,
});

}  // namespace

// Runs the sections one after another on a single document. The order matters beyond layout: table
// and figure numbers are read from the document as it stands at each call, and the subsections
// fall under the section before them. A section with nothing to show returns before adding
// anything, so it uses up no number.
ReportDocument BuildReport(const ReportContent& content)
{
    ReportDocument document;
    for (const Section section : kSections)
        section(content, document);
    return document;
}

}  // namespace modalsynth::report
