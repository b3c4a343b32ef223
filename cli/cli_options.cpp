#include "cli_options.h"

namespace modalsynth::cli {

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args)
{
    CliOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            return options;
        }
        std::optional<std::string>* target = arg == "--params" ? &options.params
                                             : arg == "--csv"  ? &options.csv
                                             : arg == "--png"  ? &options.png
                                                               : nullptr;
        if (target != nullptr) {
            if (i + 1 >= args.size() || target->has_value())
                return std::nullopt;
            *target = args[++i];
        } else if (arg == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg.starts_with("--")) {
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }

    if (positional.size() == 2 && positional[0] == "coefficients" && !options.csv && !options.png) {
        options.command = Command::Coefficients;
        options.typedAlfa = positional[1];
        return options;
    }
    if (positional.size() == 1 && positional[0] == "sweep") {
        options.command = Command::Sweep;
        return options;
    }
    return std::nullopt;
}

}  // namespace modalsynth::cli
