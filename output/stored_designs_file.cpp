// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/stored_designs_file.h"

#include "params/escaped_text.h"
#include "formats/stored_designs_json.h"
#include "params/file_store.h"

namespace modalsynth {

// Saves designs as JSON through the atomic file write, and loads them by reading the whole text
// before parsing it.
void SaveStoredDesigns(const analysis::StoredDesigns& designs, const std::filesystem::path& file)
{
    WriteFileAtomically(file, formats::StoredDesignsJson(designs));
}

std::optional<std::string> LoadStoredDesigns(const std::filesystem::path& file, analysis::StoredDesigns& designs)
{
    std::optional<std::string> text;
    try {
        text = ReadWholeFile(file);
    } catch (const FileError& error) {
        // A read error becomes a returned reason, like a missing file or unsuitable JSON, so the
        // caller has one result to check.
        return error.what();
    }
    if (!text)
        return "файла «" + EscapedText(file.string()) + "» нет";
    return formats::ReadStoredDesignsJson(*text, designs);
}

}  // namespace modalsynth
