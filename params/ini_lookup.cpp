#include "ini_lookup.h"

#include "ini_syntax.h"

#include <fstream>

namespace modalsynth {
namespace {

using ini::IsBlank;
using ini::IsLineEnd;
using ini::kMaxNameLength;
using ini::Trim;

// How much of a value is kept while a line is read: enough to trim it and
// return kMaxValueLength bytes of it.
constexpr std::size_t kValueKeep = 2 * kMaxValueLength + 2;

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
    bool inSection = false;

    while (reader.Next(kMaxNameLength + 1 + kValueKeep, line, longer, lastBeyond)) {
        const ini::Line kind = ini::Classify(line);
        if (kind.kind == ini::Line::Kind::Header) {
            // Any header ends the section; only the first one of its name opens it.
            if (inSection)
                return {};
            inSection = kind.closedHeader && ini::SameName(kind.name, section);
            continue;
        }
        if (!inSection || kind.kind != ini::Line::Kind::Key || !ini::SameName(kind.name, key))
            continue;
        return FinishValue(std::string_view(line).substr(kind.valueStart), longer, lastBeyond);
    }
    return {};
}

}  // namespace modalsynth
