// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace modalsynth {

// The parameter file as one command reads it: its bytes, read once. Every key
// the command needs is looked up in this text, so that its values, its echo
// and its warnings all come from the same state of the file.
struct ParameterSnapshot {
    std::filesystem::path file;
    std::string text;
};

// Reads the whole file once (ReadWholeFileOnce). A file that is missing, a
// folder or unreadable gives an empty text, as an empty file does: every key
// then takes its default. Throws FileError, naming the file, when it holds
// more than kMaxWholeFileSize (64 MiB).
ParameterSnapshot ReadParameterSnapshot(const std::filesystem::path& file);

}  // namespace modalsynth
