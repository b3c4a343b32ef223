// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_location.h"
#include "params/parameter_table.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace modalsynth {

// The parameter file as the editor holds it: one text per key of the table,
// as the reader finds it (the default, in the regional format, where the key
// is missing), the texts the user typed, and the file's bytes as they were
// read, so that a save changes only the lines of changed values and a change
// on disk is noticed.
class ParameterDocument {
public:
    static constexpr std::size_t kCount = kParameterTable.size();

    explicit ParameterDocument(ParameterLocation location);

    const ParameterLocation& Location() const { return location_; }

    // Reads the file anew; typed texts are dropped. Throws FileError.
    void Reload();

    const std::string& Text(std::size_t index) const { return texts_.at(index); }
    void SetText(std::size_t index, std::string text) { texts_.at(index) = std::move(text); }

    // Why the typed text can't be saved, in words; nothing when it can.
    std::optional<std::string> Problem(std::size_t index) const;
    // Why the text in the file is not read; nothing when it is.
    std::optional<std::string> FileProblem(std::size_t index) const;
    // Rewrites the typed texts that only the other decimal separator keeps
    // from being read; says whether any was.
    bool RewriteInRegionalFormat();
    bool CanRewriteInRegionalFormat() const;

    // Some typed text differs from the file's.
    bool Modified() const;
    // The file on disk is no longer what was read. Throws FileError.
    bool ChangedOnDisk() const;

    // Writes the changed values into the file (see Location().saveTo), or
    // into `path`, atomically; the commands read that file from then on.
    // Nothing is written, and the reason is returned, while a field is
    // invalid. Throws FileError when the file cannot be written; the typed
    // texts stay.
    std::optional<std::string> Save();
    std::optional<std::string> SaveAs(const std::filesystem::path& path);

private:
    std::optional<std::string> WriteTo(const std::filesystem::path& path);

    ParameterLocation location_;
    std::optional<std::string> bytes_;  // the file as read; nothing when it did not exist
    std::array<std::string, kCount> loaded_;
    std::array<std::string, kCount> texts_;
};

}  // namespace modalsynth
