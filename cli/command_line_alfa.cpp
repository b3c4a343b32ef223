// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line_alfa.h"

#include "output/standard_streams.h"
#include "params/escaped_text.h"
#include "params/number_text.h"

#include <iostream>

namespace modalsynth::cli {
namespace {

// The engine's message, then the refused text and why on the next line.
class RefusedAlfaMessages : public StderrMessages {
public:
    // Keeps a reference, not a copy, so the typed text must outlive this object; both functions
    // below pass their own parameter, which does.
    explicit RefusedAlfaMessages(const std::string& typed) : typed_(typed) {}
    void ShowMessage(const std::string& text) override
    {
        StderrMessages::ShowMessage(text);
        // Other messages of the engine pass through without the extra line, as they do not concern
        // how the number is written.
        if (text == kNeedAlfaMessage)
            std::cerr << "«" << EscapedText(typed_, 60) << "» — не число\n";
    }

private:
    const std::string& typed_;
};

}  // namespace

std::string RegionalAlfaText(const std::string& typed)
{
    // The regional form is tried first, so a text already valid in it is returned untouched. With
    // the separator ",", "0,5" stays as typed, while a canonical "0.5" becomes "0,5".
    const std::string separator = DecimalSeparator();
    if (CanonicalDecimal(typed, separator))
        return typed;
    std::optional<std::string> canonical = CanonicalDecimal(typed, ".");
    if (!canonical)
        return typed;
    // A whole number has no point, so there is nothing to replace.
    const std::size_t point = canonical->find('.');
    if (point != std::string::npos)
        canonical->replace(point, 1, separator);
    return *canonical;
}

bool TakeCommandLineAlfa(SynthesisEngine& engine, const std::string& typed)
{
    // The messages get the text as typed, not the converted one, so a refusal quotes what the user
    // wrote.
    RefusedAlfaMessages messages(typed);
    return engine.TakeTypedAlfa(RegionalAlfaText(typed), messages);
}

bool CommandLineCoefficients(SynthesisEngine& engine, const std::string& typed)
{
    RefusedAlfaMessages messages(typed);
    return engine.CoefficientCommand(RegionalAlfaText(typed), messages);
}

}  // namespace modalsynth::cli
