// SPDX-License-Identifier: GPL-3.0-or-later
// A report's numbers compared with expected ones: the tokens of HTML and of
// plain text, and the alignment that passes over what a PDF's text adds.
#include "report/number_comparison.h"
#include "report/report_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modalsynth::report {
namespace {

// Covers the tokenisers and the comparison built on them. Text or HTML becomes a list of tokens,
// each with its text, whether it is a number and where it stood, and CompareNumbers then aligns a
// shown list with an expected one and reports the numbers that differ. The tokeniser tests read
// their lists through this helper, which keeps the tokens of one kind in their order. The
// comparison tests fix one expected list and hold shown texts, read as plain text, against it.
std::vector<std::string> Texts(const std::vector<TextToken>& tokens, bool numbers)
{
    std::vector<std::string> texts;
    for (const TextToken& token : tokens)
        if (token.number == numbers)
            texts.push_back(token.text);
    return texts;
}

TEST(ReportTokens, NumbersStandApartFromWordsAndKeepTheirSigns)
{
    struct Case {
        const char* text;
        std::vector<std::string> numbers;
    };
    // A full stop that ends a sentence stays out of the number ("0.01234." gives 0.01234), while a
    // sign is kept as written, hyphen or typographic minus. In SHA-256 the hyphen joins a word to
    // its number, so the result is 256 and not -256.
    const Case cases[] = {
        {"alfa = 12.5, e = 0.01234.", {"12.5", "0.01234"}},
        {"a2·y‴ (−0.5 и -3) SHA-256", {"2", "−0.5", "-3", "256"}},
        {"1e-05 и 2.5E+3; 3.", {"1e-05", "2.5E+3", "3"}},
        {"Время\u00a0установления 2\u00a0% x=-4", {"2", "-4"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(PlainTokens(c.text), true), c.numbers) << c.text;
}

TEST(ReportTokens, HtmlFromTheFirstSectionWithoutChartsAndAttachmentsNamesTableRows)
{
    // Three parts must leave no number behind: the date, which stands before the first h2, the 99
    // inside the chart paragraph, and the 256 and 77 of the attachments.
    const std::string html =
        "<h1>Отчет</h1><table class=\"fields\"><tr><td>Дата</td><td>2026-12-16</td></tr></table>"
        "<h2>3 Перебор</h2><p>Оптимум <i>a</i><sub>2</sub> = 1.5 &amp; 2</p>"
        "<p class=\"chart\"><svg><text>99</text></svg></p>"
        "<p class=\"table-caption\">Таблица 2 — Результаты</p><table><thead><tr><th>alfa</th><th>e</th></tr></thead>"
        "<tbody><tr><td>11.5</td><td>0.125</td></tr></tbody></table>"
        "<div class=\"attachments\"><h2>Приложения</h2>SHA-256 <code>77</code></div>";
    const std::vector<TextToken> tokens = HtmlTokens(html);
    // In order: the heading's 3, the subscript 2, then 1.5 and 2 of the paragraph, the caption's
    // 2, and 11.5 and 0.125 of the row.
    EXPECT_EQ(Texts(tokens, true), (std::vector<std::string>{"3", "2", "1.5", "2", "2", "11.5", "0.125"}));
    // The last token is 0.125. Its place joins the heading, the caption and the first cell of its
    // row, which names the row.
    EXPECT_EQ(tokens.back().where, "3 Перебор, Таблица 2 — Результаты, строка «11.5»");
    ASSERT_GT(tokens.size(), 4u);
    EXPECT_EQ(tokens[3].text, "a");  // then "2" of the subscript
    EXPECT_EQ(tokens[4].text, "2");
    EXPECT_EQ(tokens[4].where, "3 Перебор");
}

TEST(NumberComparison, PassesOverWhatTheShownTextAddsAndNamesEachNumberThatDiffers)
{
    const std::vector<TextToken> expected =
        HtmlTokens("<h2>1 Раздел</h2><p>e = 0.125 при alfa = 11.5 и umax = 19.8 ровно.</p>"
                   "<p class=\"table-caption\">Таблица 1 — Т</p><table><tr><td>Ke</td><td>4.25</td></tr></table>"
                   "<p>Конец 7 текста здесь.</p>");
    struct Case {
        const char* name;
        const char* shown;
        std::vector<std::pair<std::string, std::string>> mismatches;  // shown, expected
    };
    // The title's year, the axis labels 0 5 10 15 and the page number 1 / 3 are extras to pass
    // over. An edited number gives a pair of shown and expected, a missing one a pair whose shown
    // half is empty, and a changed word gives nothing.
    const Case cases[] = {
        {"same", "Титул 2026 1 Раздел e = 0.125 при alfa = 11.5 и umax = 19.8 ровно. Таблица 1 — Т Ke 4.25 Конец 7 текста здесь.", {}},
        {"chart labels, page number and spacing",
         "1 Раздел e = 0.125 при 0 5 10 15 alfa e alfa = 11.5 и umax = 19.8 ровно. Таблица 1 — Т 1 / 3 Ke 4.25 Конец 7 текста здесь.", {}},
        {"one number edited", "1 Раздел e = 0.125 при alfa = 11.5 и umax = 19.7 ровно. Таблица 1 — Т Ke 4.25 Конец 7 текста здесь.",
         {{"19.7", "19.8"}}},
        {"a table value edited", "1 Раздел e = 0.125 при alfa = 11.5 и umax = 19.8 ровно. Таблица 1 — Т Ke 4.26 Конец 7 текста здесь.",
         {{"4.26", "4.25"}}},
        {"a number left out", "1 Раздел e = 0.125 при alfa = 11.5 и umax = ровно. Таблица 1 — Т Ke 4.25 Конец 7 текста здесь.",
         {{"", "19.8"}}},
        {"words changed only", "1 Раздел e = 0.125 при alfa = 11.5 и umax = 19.8 точно. Таблица 1 — Т Ke 4.25 Конец 7 текста здесь.", {}},
    };
    for (const Case& c : cases) {
        const NumberComparison result = CompareNumbers(PlainTokens(c.shown), expected);
        // The expected numbers are 1, 0.125, 11.5, 19.8, the caption's 1, 4.25 and 7. The count is
        // of the expected side, so extras or a missing number in the shown text leave it at 7.
        EXPECT_EQ(result.compared, 7u) << c.name;
        std::vector<std::pair<std::string, std::string>> found;
        for (const NumberMismatch& m : result.mismatches)
            found.emplace_back(m.shown, m.expected);
        EXPECT_EQ(found, c.mismatches) << c.name;
    }
    const NumberComparison edited = CompareNumbers(
        PlainTokens("1 Раздел e = 0.125 при alfa = 11.5 и umax = 19.8 ровно. Таблица 1 — Т Ke 4.26 Конец 7 текста здесь."),
        expected);
    ASSERT_EQ(edited.mismatches.size(), 1u);
    // The place has to come from the expected HTML, because the shown side is plain text without
    // table rows.
    EXPECT_EQ(edited.mismatches[0].where, "1 Раздел, Таблица 1 — Т, строка «Ke»");
}

TEST(NumberComparison, AnotherTextEntirelyMismatchesEveryNumber)
{
    // No word or number is common to the two texts, so the alignment has nothing to hold on to.
    // Each expected number must then count as a mismatch instead of being passed over.
    const std::vector<TextToken> expected = PlainTokens("a 1 b 2 c 3 d 4");
    const NumberComparison result = CompareNumbers(PlainTokens("совсем другой текст"), expected);
    EXPECT_EQ(result.compared, 4u);
    EXPECT_EQ(result.mismatches.size(), 4u);
}

}  // namespace
}  // namespace modalsynth::report
