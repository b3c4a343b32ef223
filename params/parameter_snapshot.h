#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace modalsynth {

// The largest parameter file a command reads: 64 MiB.
inline constexpr std::size_t kMaxParameterFileSize = std::size_t{64} << 20;

// The parameter file as one command reads it: its bytes, read once. Every key
// the command needs is looked up in this text, so that its values, its echo
// and its warnings all come from the same state of the file.
struct ParameterSnapshot {
    std::filesystem::path file;
    std::string text;
};

// Reads the whole file with one read from its start (a file that grew
// meanwhile beyond what the read asked for is read again from the start). A
// file that is missing, a folder or unreadable gives an empty text, as an
// empty file does: every key then takes its default. Throws FileError, naming
// the file, when it holds more than kMaxParameterFileSize bytes.
ParameterSnapshot ReadParameterSnapshot(const std::filesystem::path& file);

}  // namespace modalsynth
