// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_tokens.h"

#include <array>
#include <cstddef>

namespace modalsynth::report {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the white space at `at`: ASCII blanks and the no-break,
// narrow no-break and thin spaces; 0 when none stands there.
std::size_t SpaceLength(std::string_view text, std::size_t at)
{
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
        return 1;
    for (const std::string_view space : {std::string_view("\u00a0"), std::string_view("\u202f"), std::string_view("\u2009")})
        if (text.substr(at).starts_with(space))
            return space.size();
    return 0;
}

// The length of a sign that starts a number at `at` ("-" or "−" before a digit), else 0.
std::size_t SignLength(std::string_view text, std::size_t at)
{
    for (const std::string_view sign : {std::string_view("-"), std::string_view("\u2212")})
        if (text.substr(at).starts_with(sign) && at + sign.size() < text.size() && IsDigit(text[at + sign.size()]))
            return sign.size();
    return 0;
}

// The length of the number at `at` (an optional sign, digits, a fraction
// after ".", an exponent), else 0.
std::size_t NumberLength(std::string_view text, std::size_t at)
{
    std::size_t end = at + SignLength(text, at);
    if (end >= text.size() || !IsDigit(text[end]))
        return 0;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1]))
        for (++end; end < text.size() && IsDigit(text[end]);)
            ++end;
    if (end + 1 < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent + 1 < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            while (exponent < text.size() && IsDigit(text[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    return end - at;
}

// Whether a sign after this part of a word starts a number: at a word's
// start and after an opening bracket, "=" or a separator ("(−0.5"), not
// within a word ("SHA-256").
bool SignMayStart(const std::string& word)
{
    return word.empty() || std::string_view("([{=:;,").find(word.back()) != std::string_view::npos;
}

// Splits text into words and numbers: white space separates, and a number
// is a token of its own wherever it stands ("a2" is "a" and "2").
void AppendTokens(std::string_view text, const std::string& where, std::vector<TextToken>& tokens)
{
    std::string word;
    auto endWord = [&] {
        if (!word.empty())
            tokens.push_back({std::move(word), false, where});
        word.clear();
    };
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t space = SpaceLength(text, at)) {
            endWord();
            at += space;
        } else if (const std::size_t number = SignMayStart(word) || SignLength(text, at) == 0 ? NumberLength(text, at) : 0) {
            endWord();
            tokens.push_back({std::string(text.substr(at, number)), true, where});
            at += number;
        } else {
            word += text[at++];
        }
    }
    endWord();
}

// The text with the HTML entities the report writes replaced by their characters.
std::string DecodedEntities(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}};
    std::string decoded;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : kEntities)
            if (text.substr(at).starts_with(entity)) {
                decoded += character;
                at += entity.size();
                replaced = true;
                break;
            }
        if (!replaced)
            decoded += text[at++];
    }
    return decoded;
}

std::string Squeezed(std::string_view text)
{
    std::string squeezed;
    for (const TextToken& token : PlainTokens(text))
        squeezed += (squeezed.empty() ? "" : " ") + token.text;
    return squeezed;
}

// Walks a report's HTML element by element, keeping the heading, the
// table's caption and the row that the text stands in.
class HtmlWalk {
public:
    std::vector<TextToken> tokens;

    void Text(std::string_view text) { pending_ += DecodedEntities(text); }

    // Takes one tag (its text between < and >); false when the walk ends.
    bool Tag(std::string_view tag)
    {
        const bool closing = tag.starts_with('/');
        std::string_view name = tag.substr(closing ? 1 : 0);
        name = name.substr(0, name.find_first_of(" \t\n/"));
        if (name == "i" || name == "sub" || name == "sup" || name == "b" || name == "code" || name == "a")
            return true;  // inline: the text runs on
        Flush();
        if (!closing && name == "div" && tag.find("attachments") != std::string_view::npos)
            return false;
        const bool cell = name == "td" || name == "th";
        if ((name == "h2" || name == "h3") && !closing) {
            collected_.clear();
        } else if (name == "h2" || name == "h3") {
            heading_ = Squeezed(collected_);
        } else if (name == "p" && !closing && tag.find("table-caption") != std::string_view::npos) {
            collected_.clear();
            inCaption_ = true;
        } else if (name == "p" && closing && inCaption_) {
            caption_ = Squeezed(collected_);
            inCaption_ = false;
        } else if (name == "tr" && !closing) {
            rowStart_ = tokens.size();
            cell_ = 0;
            firstCell_.clear();
            headerRow_ = false;
        } else if (cell && !closing) {
            headerRow_ = headerRow_ || name == "th";
            if (++cell_ == 1)
                collected_.clear();
        } else if (cell && cell_ == 1) {
            firstCell_ = Squeezed(collected_);
        } else if (name == "table" && closing) {
            caption_.clear();
        } else if (name == "tr" && !caption_.empty()) {
            for (std::size_t i = rowStart_; i < tokens.size(); ++i)
                tokens[i].where = heading_ + ", " + caption_ +
                                  (headerRow_ ? ", заголовок" : ", строка «" + firstCell_ + "»");
        }
        return true;
    }

    void Flush()
    {
        collected_ += pending_ + " ";
        AppendTokens(pending_, heading_, tokens);
        pending_.clear();
    }

private:
    std::string pending_, collected_, heading_, caption_, firstCell_;
    bool inCaption_ = false, headerRow_ = false;
    std::size_t rowStart_ = 0;
    int cell_ = 0;
};

// The end of the element `name` that starts at `at`: after its closing tag,
// or the text's end.
std::size_t AfterElement(std::string_view html, std::size_t at, std::string_view name)
{
    const std::size_t end = html.find("</" + std::string(name), at);
    if (end == std::string_view::npos)
        return html.size();
    const std::size_t close = html.find('>', end);
    return close == std::string_view::npos ? html.size() : close + 1;
}

}  // namespace

std::vector<TextToken> HtmlTokens(std::string_view html)
{
    HtmlWalk walk;
    std::size_t at = html.find("<h2");
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        walk.Text(html.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
        if (open == std::string_view::npos)
            break;
        const std::size_t close = html.find('>', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = html.substr(open + 1, close - open - 1);
        if (tag.starts_with("svg") || tag.starts_with("style") || tag.starts_with("script")) {
            walk.Flush();
            at = AfterElement(html, open, tag.substr(0, tag.find_first_of(" \t\n>")));
            continue;
        }
        if (!walk.Tag(tag))
            break;
        at = close + 1;
    }
    walk.Flush();
    return std::move(walk.tokens);
}

std::vector<TextToken> PlainTokens(std::string_view text)
{
    std::vector<TextToken> tokens;
    AppendTokens(text, {}, tokens);
    return tokens;
}

}  // namespace modalsynth::report
