#include "ini_lookup.h"

#include <fstream>

namespace modalsynth {
namespace {

// Longer section and key names than this can't match ours; such lines are skipped.
constexpr std::size_t kMaxNameLength = 256;
// How much of a value is kept while a line is read: enough to trim it and
// return kMaxValueLength bytes of it.
constexpr std::size_t kValueKeep = 2 * kMaxValueLength + 2;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads a file one line at a time, keeping at most a bounded prefix of each line.
class BoundedLineReader {
public:
    explicit BoundedLineReader(std::istream& in) : in_(in) {}

    // The next line's first `keep` bytes; false at the end of the file.
    // `longer` tells whether the line had more bytes, and `lastBeyond` is then
    // its last non-blank byte past the kept part ('\0' when there is none).
    bool Next(std::size_t keep, std::string& line, bool& longer, char& lastBeyond)
    {
        line.clear();
        longer = false;
        lastBeyond = '\0';
        // get() turns a read error (a directory, an I/O fault) into the end.
        int c = in_.get();
        if (c == std::char_traits<char>::eof())
            return false;
        for (; c != std::char_traits<char>::eof() && !IsLineEnd(c); c = in_.get()) {
            if (line.size() < keep) {
                line += static_cast<char>(c);
            } else {
                longer = true;
                if (!IsBlank(static_cast<char>(c)))
                    lastBeyond = static_cast<char>(c);
            }
        }
        return true;
    }

private:
    std::istream& in_;
};

// The value part of a key line as the lookup returns it.
std::string FinishValue(std::string_view raw, bool longer, char lastBeyond)
{
    std::string_view value = raw;
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    const bool tailBeyond = longer && lastBeyond != '\0';
    if (!tailBeyond)
        value = Trim(value);
    if (value.size() >= 1 && (value.front() == '"' || value.front() == '\'')) {
        const char last = tailBeyond ? lastBeyond : value.back();
        const bool pairClosed = tailBeyond ? last == value.front() : value.size() >= 2 && last == value.front();
        if (pairClosed) {
            value.remove_prefix(1);
            if (!tailBeyond)
                value.remove_suffix(1);
        }
    }
    return std::string(value.substr(0, kMaxValueLength));
}

}  // namespace

std::string LookupIniValue(const std::filesystem::path& file, std::string_view section,
                           std::string_view key)
{
    std::ifstream in(file, std::ios::binary);
    return LookupIniValue(in, section, key);
}

std::string LookupIniValue(std::istream& text, std::string_view section, std::string_view key)
{
    BoundedLineReader reader(text);
    std::string line;
    bool longer = false;
    char lastBeyond = '\0';
    enum class Place { BeforeSection, InSection, AfterSection } place = Place::BeforeSection;

    while (reader.Next(kMaxNameLength + 1 + kValueKeep, line, longer, lastBeyond)) {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[') {
            if (place == Place::InSection)
                return {};
            const std::size_t close = text.find(']');
            const std::string_view name = Trim(text.substr(1, close == std::string_view::npos ? text.size() - 1 : close - 1));
            if (close != std::string_view::npos && place == Place::BeforeSection && SameName(name, section))
                place = Place::InSection;
            continue;
        }
        if (place != Place::InSection)
            continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals > kMaxNameLength)
            continue;
        if (!SameName(Trim(text.substr(0, equals)), key))
            continue;
        const std::size_t valueStart = static_cast<std::size_t>(text.data() - line.data()) + equals + 1;
        return FinishValue(std::string_view(line).substr(valueStart), longer, lastBeyond);
    }
    return {};
}

}  // namespace modalsynth
