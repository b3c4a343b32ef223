// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_document.h"

#include "params/file_store.h"
#include "params/ini_lookup.h"
#include "params/ini_update.h"
#include "params/number_text.h"
#include "params/parameter_reading.h"
#include "params/parameter_text.h"

#include <vector>

namespace modalsynth {

ParameterDocument::ParameterDocument(ParameterLocation location) : location_(std::move(location))
{
    // Needs location_, which the initializer list has already set.
    Reload();
}

void ParameterDocument::Reload()
{
    // Kept as read: ChangedOnDisk compares the file with it, and saving to another path builds on
    // it.
    bytes_ = ReadWholeFile(location_.file);
    const std::string separator = DecimalSeparator();
    // A view into bytes_, valid while bytes_ is not reassigned. When nothing was read it is empty,
    // and the lookups below all end in defaults.
    const std::string_view text = bytes_ ? std::string_view(*bytes_) : std::string_view();
    for (std::size_t i = 0; i < kCount; ++i) {
        const ParameterSpec& spec = kParameterTable[i];
        std::string value = FindIniValue(text, spec.section, spec.key).text;
        // A missing key and an empty value both get the default text. loaded_ can therefore hold
        // texts that the file does not, and WriteTo leaves those out of an existing file until
        // they are edited.
        loaded_[i] = value.empty() ? DefaultText(spec, separator) : std::move(value);
    }
    // Unsaved edits are lost here.
    texts_ = loaded_;
}

std::optional<std::string> ParameterDocument::Problem(std::size_t index) const
{
    const ParameterSpec& spec = kParameterTable.at(index);
    const std::string separator = DecimalSeparator();
    // The parameter's own text is judged first; the check across parameters below runs only once
    // it is in order.
    if (std::optional<std::string> problem = EditorProblem(spec, texts_.at(index), separator))
        return problem;
    if (spec.choice != &ModelParameters::form)
        return std::nullopt;
    // The form and the shape it takes are read together, as the commands read them.
    std::string design = "[Design]\n";
    // Built from the edited texts, not from the file, so an unsaved change of another [Design]
    // parameter can change the answer for the form.
    for (std::size_t i = 0; i < kCount; ++i)
        if (kParameterTable[i].section == "Design")
            design += std::string(kParameterTable[i].key) + "=" + texts_[i] + "\n";
    return CustomShapeProblem({location_.file, design}, separator);
}

std::optional<std::string> ParameterDocument::FileProblem(std::size_t index) const
{
    // Judges the text as loaded, so editing has no effect on the answer until a save or a reload.
    return UnreadableReason(kParameterTable.at(index), loaded_.at(index), DecimalSeparator());
}

bool ParameterDocument::RewriteInRegionalFormat()
{
    const std::string separator = DecimalSeparator();
    bool rewritten = false;
    for (std::size_t i = 0; i < kCount; ++i) {
        // A text comes back only where there is something to rewrite. loaded_ is left alone, so
        // the rewritten texts count as edits and reach the disk with the next save.
        if (std::optional<std::string> text = InRegionalFormat(kParameterTable[i], texts_[i], separator)) {
            texts_[i] = std::move(*text);
            rewritten = true;
        }
    }
    return rewritten;
}

bool ParameterDocument::CanRewriteInRegionalFormat() const
{
    const std::string separator = DecimalSeparator();
    for (std::size_t i = 0; i < kCount; ++i)
        if (InRegionalFormat(kParameterTable[i], texts_[i], separator))
            return true;
    return false;
}

bool ParameterDocument::Modified() const
{
    // Compares spelling, not numbers: "1.0" edited to "1.00" is modified, and typing the old text
    // again undoes it.
    return texts_ != loaded_;
}

bool ParameterDocument::ChangedOnDisk() const
{
    // The whole content is compared, so a changed comment counts too, as does having bytes on one
    // side and nothing on the other.
    return ReadWholeFile(location_.file) != bytes_;
}

std::optional<std::string> ParameterDocument::Save()
{
    // The target can differ from the file that was read; after a successful save both are the
    // target.
    return WriteTo(location_.saveTo);
}

std::optional<std::string> ParameterDocument::SaveAs(const std::filesystem::path& path)
{
    return WriteTo(path);
}

std::optional<std::string> ParameterDocument::WriteTo(const std::filesystem::path& path)
{
    // The whole set is checked before the disk is touched, and the first problem found is returned
    // with its key in front.
    for (std::size_t i = 0; i < kCount; ++i) {
        if (std::optional<std::string> problem = Problem(i))
            return std::string(kParameterTable[i].key) + ": " + *problem;
    }
    // The changed lines go into the file as it is now on disk, so that a
    // change made there meanwhile (which the user chose to keep) survives.
    // A file that does not exist yet gets every value, from the table.
    const std::optional<std::string> current = path == location_.file ? ReadWholeFile(path) : bytes_;
    std::vector<IniChange> changes;
    for (std::size_t i = 0; i < kCount; ++i) {
        // In an existing text, unedited parameters are left out, so their lines keep their bytes.
        if (current && texts_[i] == loaded_[i])
            continue;
        // A new text omits optional parameters that still have their default.
        if (!current && kParameterTable[i].optional && texts_[i] == DefaultText(kParameterTable[i], DecimalSeparator()))
            continue;
        const std::string_view typed = texts_[i];
        // For " 12 " first is 1 and last is 2, which gives "12". With nothing but blanks both are
        // npos, so first is tested before it is used as a position.
        const std::size_t first = typed.find_first_not_of(" \t");
        const std::size_t last = typed.find_last_not_of(" \t");
        // Only a text may be left empty (its key then stands with no value).
        changes.push_back({kParameterTable[i].section, kParameterTable[i].key,
                           first == std::string_view::npos ? std::string()
                                                           : std::string(typed.substr(first, last - first + 1))});
    }
    const std::string bytes = UpdateIniText(current.value_or(""), changes);
    // The members change only after this call, so if it throws, the edits still count as unsaved
    // and the location stays as it was.
    WriteFileAtomically(path, bytes);
    // path may refer to location_.saveTo itself, as it does from Save; the braces build a complete
    // new location before the old one is overwritten.
    location_ = {path, path};
    bytes_ = bytes;
    // What was written is the new baseline, so Modified turns false without reading the file
    // again.
    loaded_ = texts_;
    return std::nullopt;
}

}  // namespace modalsynth
