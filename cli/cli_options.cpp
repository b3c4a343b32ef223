#include "cli_options.h"

namespace modalsynth::cli {

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string* whyNot)
{
    auto reject = [whyNot](std::string reason) -> std::optional<CliOptions> {
        if (whyNot != nullptr)
            *whyNot = std::move(reason);
        return std::nullopt;
    };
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
                                             : arg == "--svg"  ? &options.svg
                                             : arg == "--json" ? &options.json
                                                               : nullptr;
        if (target != nullptr) {
            if (i + 1 >= args.size())
                return reject("у параметра " + arg + " нет значения");
            if (target->has_value())
                return reject("параметр " + arg + " указан дважды");
            *target = args[++i];
        } else if (arg == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg.starts_with("--")) {
            return reject("неизвестный параметр " + arg);
        } else {
            positional.push_back(arg);
        }
    }

    if (positional.empty())
        return reject("не указана команда");
    const std::string& command = positional[0];
    if (command == "coefficients") {
        if (positional.size() != 2)
            return reject("команде coefficients нужно одно значение ALFA");
        if (options.csv || options.png || options.svg || options.json)
            return reject("у команды coefficients нет --csv, --json, --png и --svg");
        options.command = Command::Coefficients;
        options.typedAlfa = positional[1];
        return options;
    }
    if (command == "sweep") {
        if (positional.size() != 1)
            return reject("лишний аргумент «" + positional[1] + "»");
        if (options.json)
            return reject("--json бывает только у команды response");
        options.command = Command::Sweep;
        return options;
    }
    if (command == "response") {
        if (positional.size() != 2)
            return reject("команде response нужно одно значение ALFA");
        options.command = Command::Response;
        options.typedAlfa = positional[1];
        return options;
    }
    return reject("неизвестная команда «" + command + "»");
}

}  // namespace modalsynth::cli
