// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <algorithm>
#include "params/escaped_text.h"
#include <charconv>
#include <limits>

namespace modalsynth::cli {
namespace {

// Why another option is refused with `variants`: the options it takes.
constexpr const char* kVariantsOnly =
    "у команды variants есть только --template, --count, --first, --seed, --out и --strict";

// A whole text as a number of type T ("." as the decimal point), or nothing.
template <typename T>
std::optional<T> WholeNumber(const std::string& text)
{
    // from_chars ignores the locale and takes neither leading blanks nor a plus sign, so " 5" and
    // "+5" both give nothing.
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping early counts as failure: "12x" parses as 12 but ends at the x. Empty text and a
    // value too large for T come back as an error code.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Takes the texts of --spread, --samples and --seed into the options; the
// reason when one is not valid.
std::optional<std::string> TakeSpreadOptions(CliOptions& options, const std::optional<std::string>& percent,
                                             const std::optional<std::string>& samples,
                                             const std::optional<std::string>& seed)
{
    // Here an empty return means success and a text means refusal. Without --spread there is
    // nothing to convert, but options that depend on it must not pass silently.
    if (!percent) {
        if (samples || seed || options.envelopeCsv)
            return "--samples, --seed и --envelope-csv бывают только вместе с --spread";
        return std::nullopt;
    }
    options.spreadPercent = WholeNumber<double>(*percent);
    // The range is tested as a negated "inside" condition because from_chars accepts "nan", and
    // comparisons with NaN are false. Written as "< 0 or >= 100", the test would let NaN through.
    if (!options.spreadPercent || !(*options.spreadPercent >= 0 && *options.spreadPercent < 100))
        return "--spread: нужен процент не меньше 0 и меньше 100, а не «" + EscapedText(*percent, 60) + "»";
    *options.spreadPercent += 0.0;  // -0 is 0
    constexpr int kMostSamples = 1000000;  // each keeps its run's figures in memory
    // The assignment sits inside the condition, so the range tests after it run only on a value
    // that was really parsed. Without --samples the field stays empty, which leaves the default to
    // whoever reads the options.
    if (samples && (!(options.samples = WholeNumber<int>(*samples)) || *options.samples < 0 ||
                    *options.samples > kMostSamples))
        return "--samples: нужно целое число от 0 до 1000000, а не «" + EscapedText(*samples, 60) + "»";
    // For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping
    // round to the largest seed.
    if (seed && !(options.seed = WholeNumber<std::uint64_t>(*seed)))
        return "--seed: нужно целое число от 0 до " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
               ", а не «" + EscapedText(*seed, 60) + "»";
    return std::nullopt;
}

// The options of `variants`: the four needed, --first at will, nothing else.
template <typename Reject>
std::optional<CliOptions> TakeVariantsOptions(CliOptions& options, const std::vector<std::string>& positional,
                                              const std::optional<std::string>& seed,
                                              const std::optional<std::string>& count,
                                              const std::optional<std::string>& first, Reject reject)
{
    // The command itself is positional[0] and the caller has already refused an empty list, so any
    // other size means that positional[1] exists.
    if (positional.size() != 1)
        return reject("лишний аргумент «" + EscapedText(positional[1], 60) + "»");
    if (options.templateFiles.empty() || !count || !seed || !options.outDir)
        return reject("команде variants нужны --template FILE, --count N, --seed S и --out DIR");
    // --spread, --samples and --form are missing from this list because the caller tests them
    // before the call, while they are still plain texts outside the options.
    if (options.params || options.csv || options.json || options.png || options.svg || options.pdf || options.html ||
        options.envelopeCsv || options.saturate || options.student || options.group || options.variant)
        return reject(kVariantsOnly);
    constexpr int kLastNumber = 999;  // three digits at most in the file names
    const std::optional<int> n = WholeNumber<int>(*count);
    if (!n || *n < 1 || *n > kLastNumber)
        return reject("--count: нужно целое число от 1 до " + std::to_string(kLastNumber) + ", а не «" +
                      EscapedText(*count, 60) + "»");
    options.count = *n;
    if (first) {
        const std::optional<int> k = WholeNumber<int>(*first);
        if (!k || *k < 1 || *k > kLastNumber)
            return reject("--first: нужно целое число от 1 до " + std::to_string(kLastNumber) + ", а не «" +
                          EscapedText(*first, 60) + "»");
        options.firstNumber = *k;
    }
    // Numbering runs on across the templates: --first 5 with --count 10 and two templates gives 5
    // - 1 + 10 * 2 = 24 as the last number. The factors are widened before multiplying, so a long
    // template list does not overflow int.
    const long long last = options.firstNumber - 1LL + static_cast<long long>(options.count) *
                                                           static_cast<long long>(options.templateFiles.size());
    if (last > kLastNumber)
        return reject("номер последнего варианта " + std::to_string(last) + " больше " + std::to_string(kLastNumber));
    if (!(options.seed = WholeNumber<std::uint64_t>(*seed)))
        return reject("--seed: нужно целое число от 0 до " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
                      ", а не «" + EscapedText(*seed, 60) + "»");
    options.command = Command::Variants;
    return options;
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string* whyNot)
{
    // Returns the empty result itself, so each check can store its reason and leave in one
    // statement. A null whyNot drops the text. The pointer is captured by value, so the copy
    // handed to TakeVariantsOptions still writes to the caller's string.
    auto reject = [whyNot](std::string reason) -> std::optional<CliOptions> {
        if (whyNot != nullptr)
            *whyNot = std::move(reason);
        return std::nullopt;
    };
    CliOptions options;
    // These stay as texts until the command is known, because their checks depend on it: --seed
    // belongs to --spread in one case and to variants in another.
    std::optional<std::string> spreadPercent, samples, seed, form, count, first, accept;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version end the parse at once, so what follows them is not looked at: "--help
        // --bogus" shows the help, while "--bogus --help" is refused at its first word.
        if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            return options;
        }
        if (arg == "--version") {
            options.command = Command::Version;
            return options;
        }
        if (arg == "--template") {  // the one option that may be given again: the templates in order
            if (i + 1 >= args.size())
                return reject("у параметра " + arg + " нет значения");
            options.templateFiles.push_back(args[++i]);
            continue;
        }
        // Maps an option to the place its text goes, so the missing-value and duplicate checks
        // below are written once. Null means the argument takes no value here: a flag, "--", an
        // unknown option or a positional.
        std::optional<std::string>* target = arg == "--params" ? &options.params
                                             : arg == "--csv"  ? &options.csv
                                             : arg == "--png"  ? &options.png
                                             : arg == "--svg"  ? &options.svg
                                             : arg == "--json" ? &options.json
                                             : arg == "--spread" ? &spreadPercent
                                             : arg == "--samples" ? &samples
                                             : arg == "--seed" ? &seed
                                             : arg == "--envelope-csv" ? &options.envelopeCsv
                                             : arg == "--pdf" ? &options.pdf
                                             : arg == "--html" ? &options.html
                                             : arg == "--student" ? &options.student
                                             : arg == "--group" ? &options.group
                                             : arg == "--variant" ? &options.variant
                                             : arg == "--designs" ? &options.designs
                                             : arg == "--form" ? &form
                                             : arg == "--count" ? &count
                                             : arg == "--first" ? &first
                                             : arg == "--out" ? &options.outDir
                                             : arg == "--answers" ? &options.answersTable
                                             : arg == "--accept" ? &accept
                                             : arg == "--roster" ? &options.roster
                                             : arg == "--course" ? &options.course
                                             : arg == "--grades" ? &options.grades
                                             : arg == "--feedback" ? &options.feedbackDir
                                                               : nullptr;
        if (target != nullptr) {
            if (i + 1 >= args.size())
                return reject("у параметра " + arg + " нет значения");
            // Presence is tested, not content, so an option first given with an empty text still
            // counts as given. The next argument is then taken whatever it looks like: "--csv
            // --strict" names a file "--strict".
            if (target->has_value())
                return reject("параметр " + arg + " указан дважды");
            *target = args[++i];
        } else if (arg == "--saturate") {
            options.saturate = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--") {
            // Everything after "--" is positional, which lets a file name begin with two dashes.
            // The + 1 leaves out the "--" itself.
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg.starts_with("--")) {
            // Only two dashes mark an unknown option. A single dash falls through to the
            // positionals, so a negative ALFA such as "-1.5" reaches its command as a value.
            return reject("неизвестный параметр " + EscapedText(arg, 60));
        } else {
            positional.push_back(arg);
        }
    }

    if (positional.empty())
        return reject("не указана команда");
    // The first positional is the command wherever it stands among the options. The reference
    // stays valid because the list is not changed from here on.
    const std::string& command = positional[0];
    if (command != "variants" && (!options.templateFiles.empty() || count || first || options.outDir))
        return reject("--template, --count, --first и --out бывают только у команды variants");
    if (command != "verify" && options.answersTable)
        return reject("--answers бывает только у команды verify");
    // These checks form a chain: --answers requires verify, --roster requires --answers, and the
    // grading options require --roster. Each link can therefore test only the one before it
    // without naming the command again.
    if (options.roster && !options.answersTable)
        return reject("--roster бывает только вместе с --answers у команды verify");
    if ((options.course || options.grades || options.feedbackDir) && !options.roster)
        return reject("--course, --grades и --feedback бывают только вместе с --roster у команды verify");
    if (accept) {
        if (!options.answersTable)
            return reject("--accept бывает только вместе с --answers у команды verify");
        static constexpr std::pair<const char*, AcceptedAlfa> kAccepted[] = {
            {"optimum", AcceptedAlfa::Optimum}, {"admissible", AcceptedAlfa::Admissible},
            {"any-swept", AcceptedAlfa::AnySwept}};
        // Compares a std::string with a C string, so the contents are matched, not the pointers.
        // The default OptimumOrAdmissible has no word in the table and is reached only by leaving
        // --accept out.
        const auto known = std::find_if(std::begin(kAccepted), std::end(kAccepted),
                                        [&accept](const auto& a) { return *accept == a.first; });
        if (known == std::end(kAccepted))
            return reject("--accept: нужно одно из optimum, admissible, any-swept, а не «" + EscapedText(*accept, 60) + "»");
        options.accept = known->second;
    }
    // Must branch off before TakeSpreadOptions, which would refuse the --seed that variants needs,
    // as there is no --spread beside it.
    if (command == "variants") {
        if (spreadPercent || samples || form)
            return reject(kVariantsOnly);
        return TakeVariantsOptions(options, positional, seed, count, first, reject);
    }
    // A text returned here is the reason for refusal; an empty result lets the parse go on.
    if (const std::optional<std::string> why = TakeSpreadOptions(options, spreadPercent, samples, seed))
        return reject(*why);
    if (form) {
        const auto known = std::find(kPoleFormKeys.begin(), kPoleFormKeys.end(), *form);
        if (known == kPoleFormKeys.end())
            return reject("--form: нужно одно из binomial, butterworth, itae, bessel, custom, а не «" + *form + "»");
        // The position of the key becomes the enum value, so kPoleFormKeys must list its names in
        // the order of PoleForm's values. Reordering one alone would silently select another
        // pattern.
        options.form = static_cast<PoleForm>(known - kPoleFormKeys.begin());
        if (command != "coefficients" && command != "sweep" && command != "response" && command != "report")
            return reject("--form бывает только у команд coefficients, sweep, response и report");
    }
    // Testing the percentage is enough to cover --samples, --seed and --envelope-csv too, since
    // TakeSpreadOptions has already refused them without it.
    if (command != "response" && command != "report" && (options.saturate || options.spreadPercent))
        return reject("--saturate и --spread бывают только у команды response или report");
    // Only report needs naming: an envelope implies a spread, and the check above has left just
    // response and report with one.
    if (command == "report" && options.envelopeCsv)
        return reject("--envelope-csv бывает только у команды response");
    if (command != "report" && (options.pdf || options.html))
        return reject("--pdf и --html бывают только у команды report");
    if (command != "report" && (options.student || options.group || options.variant || options.designs))
        return reject("--student, --group, --variant и --designs бывают только у команды report");
    if (command == "coefficients") {
        // Two positionals are the command and its ALFA. The value is kept as typed and not checked
        // as a number here, because the usage text also allows the regional decimal separator.
        if (positional.size() != 2)
            return reject("команде coefficients нужно одно значение ALFA");
        if (options.csv || options.png || options.svg || options.json)
            return reject("у команды coefficients нет --csv, --json, --png и --svg");
        options.command = Command::Coefficients;
        options.typedAlfa = positional[1];
        return options;
    }
    // No output option is refused here, since sweep takes all four of --csv, --json, --png and
    // --svg.
    if (command == "sweep") {
        if (positional.size() != 1)
            return reject("лишний аргумент «" + EscapedText(positional[1], 60) + "»");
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
    if (command == "margins") {
        if (positional.size() != 1)
            return reject("лишний аргумент «" + EscapedText(positional[1], 60) + "»");
        if (options.json || options.png || options.svg)
            return reject("у команды margins нет --json, --png и --svg");
        options.command = Command::Margins;
        return options;
    }
    if (command == "report") {
        // ALFA is optional here, so one or two positionals are fine and the first surplus one is
        // positional[2].
        if (positional.size() > 2)
            return reject("лишний аргумент «" + EscapedText(positional[2], 60) + "»");
        if (options.csv || options.json || options.png || options.svg)
            return reject("у команды report нет --csv, --json, --png и --svg");
        // At least one output is needed, and both may be given in one run.
        if (!options.pdf && !options.html)
            return reject("команде report нужен --pdf FILE или --html FILE");
        options.command = Command::Report;
        // The flag records that an ALFA was given, so an empty text typed as ALFA is still told
        // apart from none at all.
        if (positional.size() == 2) {
            options.reportAlfaGiven = true;
            options.typedAlfa = positional[1];
        }
        return options;
    }
    if (command == "answers") {
        if (positional.size() < 2)
            return reject("команде answers нужен хотя бы один файл параметров или папка");
        if (!options.csv)
            return reject("команде answers нужен --csv FILE");
        // Parameter files come as positionals for this command, hence no --params. --json is not
        // refused and may accompany the required --csv.
        if (options.params || options.png || options.svg)
            return reject("у команды answers нет --params, --png и --svg");
        options.command = Command::Answers;
        options.inputs.assign(positional.begin() + 1, positional.end());
        return options;
    }
    if (command == "verify") {
        if (positional.size() < 2)
            return reject("команде verify нужен хотя бы один файл отчета");
        // Options of the other commands, such as --pdf, --form or --saturate, were already refused
        // above, so only the general ones remain to be tested.
        if (options.params || options.csv || options.json || options.png || options.svg)
            return reject("у команды verify есть только --answers, --accept, --roster, --course, --grades, --feedback "
                          "и файлы отчетов");
        options.command = Command::Verify;
        // Skips the command name at positional[0]; the size check above guarantees at least one
        // report after it.
        options.reportFiles.assign(positional.begin() + 1, positional.end());
        return options;
    }
    if (command == "forms") {
        if (positional.size() != 1)
            return reject("лишний аргумент «" + EscapedText(positional[1], 60) + "»");
        if (options.png || options.svg)
            return reject("у команды forms нет --png и --svg");
        options.command = Command::Forms;
        return options;
    }
    // Reached only after the option checks, so an unknown command given with --pdf is refused for
    // the --pdf first.
    return reject("неизвестная команда «" + EscapedText(command, 60) + "»");
}

}  // namespace modalsynth::cli
