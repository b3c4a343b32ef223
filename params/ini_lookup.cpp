// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/ini_lookup.h"

#include "params/ini_syntax.h"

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
// How much of a line is kept: a name at the longest, "=", and the value's part.
constexpr std::size_t kLineKeep = kMaxNameLength + 1 + kValueKeep;

// A line as the lookup sees it: its first kLineKeep bytes; whether it had
// more; and then its last non-blank byte past them ('\0' when there is none).
struct BoundedLine {
    std::string_view kept;
    bool longer = false;
    char lastBeyond = '\0';
};

// Reads a stream one line at a time, keeping at most a bounded prefix of each line.
class StreamLines {
public:
    // A byte-order mark at the start is passed over; bytes that only begin
    // like one are kept for the first line.
    explicit StreamLines(std::istream& in) : in_(in)
    {
        while (started_.size() < ini::kByteOrderMark.size() &&
               in_.peek() == static_cast<unsigned char>(ini::kByteOrderMark[started_.size()]))
            started_ += static_cast<char>(in_.get());
        if (started_ == ini::kByteOrderMark)
            started_.clear();
    }

    // The next line; false at the end of the stream.
    bool Next(BoundedLine& line)
    {
        kept_.clear();
        line = {};
        int c = Get();
        if (c == std::char_traits<char>::eof())
            return false;
        for (; c != std::char_traits<char>::eof() && !IsLineEnd(c); c = Get()) {
            if (kept_.size() < kLineKeep) {
                kept_ += static_cast<char>(c);
            } else {
                line.longer = true;
                if (!IsBlank(static_cast<char>(c)))
                    line.lastBeyond = static_cast<char>(c);
            }
        }
        line.kept = kept_;
        return true;
    }

private:
    // get() turns a read error (a directory, an I/O fault) into the end.
    int Get()
    {
        if (started_.empty())
            return in_.get();
        const int c = static_cast<unsigned char>(started_.front());
        started_.erase(0, 1);
        return c;
    }

    std::istream& in_;
    std::string started_;  // the first bytes, read to tell a byte-order mark
    std::string kept_;
};

// The same lines, taken from text in memory.
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text), position_(ini::ContentStart(text)) {}

    bool Next(BoundedLine& line)
    {
        if (position_ >= text_.size())
            return false;
        std::size_t end = text_.find_first_of("\r\n", position_);
        if (end == std::string_view::npos)
            end = text_.size();
        const std::string_view whole = text_.substr(position_, end - position_);
        position_ = end + 1;
        line = {whole.substr(0, kLineKeep), whole.size() > kLineKeep, '\0'};
        if (line.longer) {
            const std::string_view beyond = whole.substr(kLineKeep);
            if (const std::size_t last = beyond.find_last_not_of(" \t"); last != std::string_view::npos)
                line.lastBeyond = beyond[last];
        }
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_;
};

// The value part of a key line as the lookup returns it.
IniValue FinishValue(std::string_view raw, bool longer, char lastBeyond)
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
    // With non-blank bytes past the kept part the value is longer than the
    // kept part, which is longer than the limit.
    return {std::string(value.substr(0, kMaxValueLength)), tailBeyond || value.size() > kMaxValueLength};
}

template <typename Lines>
IniValue Lookup(Lines& lines, std::string_view section, std::string_view key)
{
    BoundedLine line;
    bool inSection = false;
    while (lines.Next(line)) {
        const ini::Line kind = ini::Classify(line.kept);
        if (kind.kind == ini::Line::Kind::Header) {
            // Any header ends the section; only the first one of its name opens it.
            if (inSection)
                return {};
            inSection = kind.closedHeader && ini::SameName(kind.name, section);
            continue;
        }
        if (!inSection || kind.kind != ini::Line::Kind::Key || !ini::SameName(kind.name, key))
            continue;
        return FinishValue(line.kept.substr(kind.valueStart), line.longer, line.lastBeyond);
    }
    return {};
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
    StreamLines lines(text);
    return Lookup(lines, section, key).text;
}

IniValue FindIniValue(std::string_view text, std::string_view section, std::string_view key)
{
    TextLines lines(text);
    return Lookup(lines, section, key);
}

}  // namespace modalsynth
