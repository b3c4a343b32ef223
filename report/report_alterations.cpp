// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_alterations.h"

#include "params/escaped_text.h"
#include "params/sha256.h"
#include "report/report_files.h"

#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace modalsynth::report {
namespace {

// At most this many words are named in one line about added or missing words.
constexpr std::size_t kMostNamed = 5;

// Markup that hides, runs or fetches something: no report of this program has it.
struct Forbidden {
    const char* pattern;
    const char* reason;
};
const Forbidden kForbidden[] = {
    {"<script\\b", "сценарий (<script>)"},
    {"\\son[a-z]+\\s*=", "обработчик событий (атрибут on…)"},
    {"\\shidden\\b", "скрытый элемент (атрибут hidden)"},
    {"display\\s*[:=]\\s*[\"']?\\s*none", "скрытый элемент (display: none)"},
    {"visibility\\s*[:=]\\s*[\"']?\\s*(hidden|collapse)", "скрытый элемент (visibility)"},
    {"<(iframe|object|embed|link|base|foreignObject|use|image)\\b", "встроенный или внешний объект"},
    {"\\s(xlink:)?href\\s*=\\s*(?![\"']?data:)", "ссылка на внешний ресурс"},
    {"\\sstyle\\s*=", "встроенный стиль (атрибут style)"},
};

// The first `length` bytes of the text from `at`, safe to show on one line.
std::string Excerpt(const std::string& text, std::size_t at, std::size_t length = 80)
{
    return "«" + EscapedText(std::string_view(text).substr(at, length), length) + "»";
}

// The texts of one chart, in the SVG's order: every run of characters
// between its tags, not only a <text> element's (a <tspan>, or an HTML
// element the browser takes out of the drawing, shows its text too).
std::vector<std::string> SvgTexts(const QString& svg)
{
    static const QRegularExpression text(QStringLiteral(">([^<]*)<"));
    std::vector<std::string> texts;
    for (auto match = text.globalMatch(svg); match.hasNext();)
        if (const QString shown = match.next().captured(1).trimmed(); !shown.isEmpty())
            texts.push_back(shown.toStdString());
    return texts;
}

// A chart's SVG file from its <svg> tag to its closing tag (kept open: "<"
// stands for it), as it stands in the HTML.
QString ChartElement(const QByteArray& svg)
{
    const QString text = QString::fromUtf8(svg);
    const qsizetype start = std::max<qsizetype>(0, text.indexOf(QStringLiteral("<svg")));
    const qsizetype end = text.indexOf(QStringLiteral("</svg>"), start);
    return text.mid(start, end < 0 ? -1 : end - start) + QStringLiteral("<");
}

// The elements the program's charts are drawn with (Qt's SVG generator), in
// lower case: anything else in a chart (a style sheet, an HTML paragraph, a
// <tspan>) is not a drawing of this program.
const std::set<QString> kChartElements = {
    QStringLiteral("svg"),    QStringLiteral("title"),          QStringLiteral("desc"),
    QStringLiteral("defs"),   QStringLiteral("g"),              QStringLiteral("rect"),
    QStringLiteral("text"),   QStringLiteral("path"),           QStringLiteral("polyline"),
    QStringLiteral("polygon"), QStringLiteral("circle"),        QStringLiteral("ellipse"),
    QStringLiteral("line"),   QStringLiteral("lineargradient"), QStringLiteral("radialgradient"),
    QStringLiteral("stop"),   QStringLiteral("clippath"),
};

// The attributes the <svg> tag of the program's charts has: one that moves
// the chart or lets it paint outside its box (transform, overflow) would
// cover the report's text around it.
const std::set<QString> kChartRootAttributes = {
    QStringLiteral("width"), QStringLiteral("height"),      QStringLiteral("viewbox"),    QStringLiteral("xmlns"),
    QStringLiteral("xmlns:xlink"), QStringLiteral("version"), QStringLiteral("baseprofile"),
};

// Why one chart of a hand-in is not a drawing of this program: its first
// tag that the program's charts do not have; empty when there is none.
std::string ChartIntruder(const QString& svg)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>?"));
    static const QRegularExpression element(QStringLiteral("^</?([A-Za-z][A-Za-z0-9:-]*)(\\s[^>]*)?/?>$"));
    static const QRegularExpression attribute(QStringLiteral("\\s([^\\s=/>]+)\\s*="));
    static const QRegularExpression overflow(QStringLiteral("\\soverflow\\s*="), QRegularExpression::CaseInsensitiveOption);
    bool first = true;
    for (auto match = tag.globalMatch(svg); match.hasNext();) {
        const QString found = match.next().captured(0);
        const QRegularExpressionMatch named = element.match(found);
        const QString name = named.captured(1).toLower();
        if (!named.hasMatch() || !kChartElements.contains(name) || (name == QStringLiteral("svg") && !first))
            return "разметка, которой нет в рисунках программы: " + Excerpt(found.toStdString(), 0, 60);
        if (overflow.match(found).hasMatch())
            return "рисунок рисует за своими границами (overflow): " + Excerpt(found.toStdString(), 0, 60);
        if (first)
            for (auto given = attribute.globalMatch(named.captured(2)); given.hasNext();)
                if (const QString key = given.next().captured(1).toLower(); !kChartRootAttributes.contains(key))
                    return "у рисунка атрибут " + key.toStdString() + ", которого нет в рисунках программы";
        first = false;
    }
    return {};
}

// The HTML with the author's metadata emptied and each chart's SVG (with the
// line ends after it) replaced by "<svg/>"; each chart's texts are kept in `charts`.
std::string WithoutCharts(const std::string& html, std::vector<std::vector<std::string>>& charts,
                          std::vector<std::string>* intruders = nullptr)
{
    static const QRegularExpression author(QStringLiteral("<meta name=\"author\" content=\"[^\"]*\">"));
    QString text = QString::fromUtf8(html);
    text.replace(author, QStringLiteral("<meta name=\"author\" content=\"\">"));
    QString result;
    for (qsizetype from = 0;;) {
        const qsizetype start = text.indexOf(QStringLiteral("<svg"), from);
        const qsizetype end = start < 0 ? -1 : text.indexOf(QStringLiteral("</svg>"), start);
        if (end < 0) {
            result += text.mid(from);
            break;
        }
        result += text.mid(from, start - from) + QStringLiteral("<svg/>");
        charts.push_back(SvgTexts(text.mid(start, end - start) + QStringLiteral("<")));
        if (intruders)
            intruders->push_back(ChartIntruder(text.mid(start, end - start)));
        // The line end the SVG file ends with goes with it.
        from = end + 6;
        while (from < text.size() && text[from] == QChar('\n'))
            ++from;
    }
    return result.toStdString();
}

std::vector<std::string> HtmlAlterations(const ShownReport& shown, const ReportDocument& document,
                                         const ReportCharts& charts, const ReportContent& content, bool numbersDiffer)
{
    std::vector<std::string> lines;
    const QString html = QString::fromUtf8(shown.bytes);
    for (const Forbidden& forbidden : kForbidden) {
        const QRegularExpression pattern(QString::fromUtf8(forbidden.pattern), QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch found = pattern.match(html); found.hasMatch())
            lines.push_back(std::string("в отчете ") + forbidden.reason + ": " +
                            Excerpt(html.mid(found.capturedStart(), 80).toStdString(), 0));
    }
    ReportCharts placeholders;
    for (const ReportChart chart : document.Charts())
        placeholders.svg[chart] = "<svg/>";
    std::vector<std::vector<std::string>> shownCharts, expectedCharts, unused;
    std::vector<std::string> intruders;
    const std::string handedIn = WithoutCharts(shown.bytes, shownCharts, &intruders);
    for (std::size_t i = 0; i < intruders.size(); ++i)
        if (!intruders[i].empty())
            lines.push_back("рисунок " + std::to_string(i + 1) + ": " + intruders[i]);
    const QByteArray written = ReportHtml(document, placeholders, content);
    const std::string expected = WithoutCharts(written.toStdString(), unused);
    for (const ReportChart chart : document.Charts()) {
        const auto drawn = charts.svg.find(chart);
        expectedCharts.push_back(drawn == charts.svg.end() ? std::vector<std::string>()
                                                            : SvgTexts(ChartElement(drawn->second)));
    }
    if (shownCharts.size() != expectedCharts.size())
        lines.push_back("в отчете рисунков " + std::to_string(shownCharts.size()) + ", а в пересчитанном " +
                        std::to_string(expectedCharts.size()));
    else
        for (std::size_t i = 0; i < shownCharts.size(); ++i)
            if (shownCharts[i] != expectedCharts[i])
                lines.push_back("рисунок " + std::to_string(i + 1) + ": подписи отличаются от пересчитанных");
    if (handedIn != expected && !numbersDiffer) {
        const auto differ = std::mismatch(handedIn.begin(), handedIn.end(), expected.begin(), expected.end());
        const std::size_t at = static_cast<std::size_t>(differ.first - handedIn.begin());
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(handedIn.begin(), differ.first, '\n'));
        const std::size_t lineStart = handedIn.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        lines.push_back("HTML отчета отличается от того, что пишет программа, со строки " + std::to_string(line) +
                        ": в отчете " + Excerpt(handedIn, std::max(from, at > 40 ? at - 40 : 0)) + ", а должно быть " +
                        Excerpt(expected, std::max(from, at > 40 ? at - 40 : 0)));
    }
    return lines;
}

// How many times the bytes hold `what`.
std::size_t Occurrences(const std::string& bytes, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + what.size()))
        ++count;
    return count;
}

// The words from the first numbered section on: the title block before it
// holds the fields a student fills.
std::vector<PdfWord> AfterTitleBlock(const std::vector<PdfWord>& words, const std::string& firstHeadingWord)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == "1" && words[i + 1].text == firstHeadingWord)
            return {words.begin() + static_cast<std::ptrdiff_t>(i), words.end()};
    return words;
}

// The first word of the first numbered section's heading.
std::string FirstHeadingWord(const ReportDocument& document)
{
    static const QRegularExpression heading(QStringLiteral("<h2>1 ([^ <]+)"));
    return heading.match(QString::fromStdString(document.Html())).captured(1).toStdString();
}

bool Overlap(const PdfWord& a, const PdfWord& b)
{
    const double width = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
    const double height = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
    if (width <= 0 || height <= 0)
        return false;
    const double smaller = std::min((a.xMax - a.xMin) * (a.yMax - a.yMin), (b.xMax - b.xMin) * (b.yMax - b.yMin));
    return width * height > 0.25 * smaller;
}

// The pairs of words drawn over each other on one page, by their texts.
std::set<std::pair<std::string, std::string>> OverlappingWords(const std::vector<PdfWord>& words)
{
    std::set<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j)
            if (Overlap(words[i], words[j]))
                pairs.insert(std::minmax(words[i].text, words[j].text));
    return pairs;
}

// One line naming up to kMostNamed words of the multiset.
std::string Named(const std::map<std::string, int>& words)
{
    std::string text;
    std::size_t named = 0, total = 0;
    for (const auto& [word, count] : words) {
        total += static_cast<std::size_t>(count);
        if (named < kMostNamed) {
            text += (named == 0 ? "«" : ", «") + EscapedText(word, 60) + "»";
            ++named;
        }
    }
    return total > named ? text + " и еще " + std::to_string(total - named) : text;
}

std::vector<std::string> PdfAlterations(const ShownReport& shown, const ReportDocument& document,
                                        const ReportCharts& charts, const ReportContent& content, bool numbersDiffer)
{
    std::vector<std::string> lines;
    if (const std::size_t revisions = Occurrences(shown.bytes, "startxref"); revisions != 1)
        lines.push_back("PDF изменен после создания: в нем ревизий " + std::to_string(revisions) +
                        " (добавочное обновление), а программа пишет отчет за один раз");
    QTemporaryFile recomputed;
    if (!recomputed.open())
        throw std::runtime_error("нет временного файла для пересчитанного отчета: " +
                                 recomputed.errorString().toStdString());
    recomputed.write(ReportPdf(document, charts, content));
    recomputed.close();
    // The attachments a PDF viewer lists: those the program attaches, no
    // more (a second design.json a reader might open) and no other bytes.
    // The viewer lists them by name; the parameter file's name is compared
    // by its bytes only (pdfdetach shows a name outside Latin-1 as "?").
    const auto files = [](std::vector<std::pair<std::string, std::string>> list) {
        for (auto& [name, bytes] : list)
            if (name != kDesignAttachment && name != kStoredDesignsAttachment)
                name.clear();
        std::sort(list.begin(), list.end());
        return list;
    };
    std::vector<std::pair<std::string, std::string>> attached;
    for (const ReportAttachment& file : shown.attachments)
        attached.emplace_back(file.name, file.bytes);
    if (const auto written = ReportAttachmentFiles(content); files(attached) != files(written)) {
        const auto names = [](const std::vector<std::pair<std::string, std::string>>& list) {
            std::string text;
            for (const auto& [name, bytes] : list)
                text += (text.empty() ? "«" : ", «") + EscapedText(name, 60) + "» (SHA-256 " +
                        Sha256Hex(bytes).substr(0, 12) + "…)";
            return text.empty() ? std::string("нет") : text;
        };
        lines.push_back("вложения отчета не те, что прикладывает программа: в отчете " + names(attached) +
                        ", а должны быть " + names(written));
    }
    // A picture the recomputed PDF does not have may cover its text with
    // other numbers while the text under it stays as it was.
    QTemporaryFile handedInFile;
    if (!handedInFile.open())
        throw std::runtime_error("нет временного файла для сданного отчета: " + handedInFile.errorString().toStdString());
    handedInFile.write(shown.bytes.data(), static_cast<qint64>(shown.bytes.size()));
    handedInFile.close();
    const std::map<int, int> expectedImages = PdfImages(recomputed.fileName().toStdString());
    for (const auto& [page, count] : PdfImages(handedInFile.fileName().toStdString()))
        if (const auto found = expectedImages.find(page); found == expectedImages.end() || found->second < count)
            lines.push_back("в отчете на странице " + std::to_string(page) + " изображений " + std::to_string(count) +
                            ", а в пересчитанном " +
                            std::to_string(found == expectedImages.end() ? 0 : found->second) +
                            ": изображение может закрывать текст другими числами");
    const std::string heading = FirstHeadingWord(document);
    const std::vector<PdfWord> recomputedWords = PdfWords(recomputed.fileName().toStdString());
    const std::vector<PdfWord> expected = AfterTitleBlock(recomputedWords, heading);
    const std::vector<PdfWord> handedIn = AfterTitleBlock(shown.words, heading);
    std::map<std::string, int> counts;
    for (const PdfWord& word : handedIn)
        ++counts[word.text];
    for (const PdfWord& word : expected)
        --counts[word.text];
    std::map<std::string, int> added, missing;
    for (const auto& [word, count] : counts)
        if (count > 0)
            added[word] = count;
        else if (count < 0)
            missing[word] = -count;
    if (!added.empty() && !numbersDiffer)
        lines.push_back("в отчете лишний текст, которого нет в пересчитанном: " + Named(added));
    if (!missing.empty() && !numbersDiffer)
        lines.push_back("в отчете нет текста пересчитанного отчета: " + Named(missing));
    // Text painted over is looked for on the whole page, the title block
    // too: its words may differ, but none is drawn over another.
    const auto allowed = OverlappingWords(recomputedWords);
    for (const auto& [a, b] : OverlappingWords(shown.words))
        if (!allowed.contains({a, b}))
            lines.push_back("в отчете текст наложен на текст: «" + EscapedText(a, 60) + "» поверх «" +
                            EscapedText(b, 60) + "» или наоборот");
    return lines;
}

}  // namespace

std::vector<std::string> ReportAlterations(const ShownReport& shown, const ReportDocument& document,
                                           const ReportCharts& charts, const ReportContent& content, bool numbersDiffer)
{
    return shown.pdf ? PdfAlterations(shown, document, charts, content, numbersDiffer)
                     : HtmlAlterations(shown, document, charts, content, numbersDiffer);
}

}  // namespace modalsynth::report
