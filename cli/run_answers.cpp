// SPDX-License-Identifier: GPL-3.0-or-later
// answers: the answer table of many parameter files, one row each, the files
// computed side by side (a thread per core, each file on one).
#include "cli/command.h"

#include "analysis/answer_row.h"
#include "analysis/parallel_for.h"
#include "cli/answers_table.h"
#include "cli/command_checks.h"
#include "cli/path_checks.h"
#include "engine/error_text.h"
#include "model/available_cores.h"
#include "output/exit_error.h"
#include "output/system_text.h"
#include "params/number_text.h"
#include "params/parameter_warnings.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace modalsynth::cli {
namespace {

// The files named: a file as it is, a folder as its *.txt files in the order
// of their names. Each must be a regular file that can be read (else an error
// naming it); a link is followed and said, a folder named *.txt is said and passed over.
std::vector<std::filesystem::path> ParameterFiles(const std::vector<std::string>& inputs)
{
    std::vector<std::filesystem::path> files;
    for (const std::string& input : inputs) {
        std::error_code error;
        if (!std::filesystem::is_directory(input, error)) {
            CheckGivenParameterFile(input);
            files.emplace_back(input);
            continue;
        }
        std::vector<std::filesystem::path> inFolder;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(input))
            if (entry.path().extension() == ".txt")
                inFolder.push_back(entry.path());
        std::sort(inFolder.begin(), inFolder.end());
        std::erase_if(inFolder, [](const std::filesystem::path& file) {
            std::error_code error;
            if (!std::filesystem::is_directory(file, error))
                return false;
            std::cerr << "Предупреждение: " << ShownPath(file.string()) << " — папка, а не файл параметров: пропущена\n";
            return true;
        });
        if (inFolder.empty())
            throw ExitError(kExitError, "В папке " + ShownPath(input) + " нет файлов параметров *.txt");
        for (const std::filesystem::path& file : inFolder) {
            CheckGivenParameterFile(file.string());
            if (std::filesystem::is_symlink(file, error))
                std::cerr << "Предупреждение: " << ShownPath(file.string()) << " — символическая ссылка, прочитан файл "
                          << ShownPath(std::filesystem::canonical(file, error).string()) << '\n';
        }
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

}  // namespace

int RunAnswers(const CliOptions& options)
{
    const std::vector<std::filesystem::path> files = ParameterFiles(options.inputs);
    CheckOutputsApart(options, files);
    OutputFile csv(*options.csv);
    std::optional<OutputFile> json;
    if (options.json)
        json.emplace(*options.json);

    // One read of each file; its warnings, named by the file, in the files' order.
    std::vector<std::shared_ptr<const ParameterSnapshot>> snapshots;
    for (const std::filesystem::path& file : files) {
        snapshots.push_back(std::make_shared<const ParameterSnapshot>(ReadParameterSnapshot(file)));
        const std::string linePrefix = ShownPath(file.string()) + ": ";
        for (const std::string& warning : ParameterWarnings(*snapshots.back(), DecimalSeparator()))
            std::cerr << linePrefix << warning << '\n';
        if (options.strict)
            RefuseValuesNotFromFile(*snapshots.back(), linePrefix);
    }
    std::vector<analysis::AnswerRow> rows(files.size());
    analysis::ParallelFor(files.size(), AvailableCores(), [&](std::size_t i, unsigned) {
        try {
            rows[i] = analysis::ComputeAnswerRow(snapshots[i]);
        } catch (const std::exception& error) {
            throw ExitError(kExitError, ShownPath(files[i].string()) + ": " + ErrorBoxText(error.what()));
        }
    });
    csv.Write(AnswersCsv(rows));
    if (json)
        json->Write(AnswersJson(rows));
    CommitAll({&csv, Given(json)});
    std::cout << "Ответы рассчитаны для файлов параметров: " << rows.size() << '\n';
    return 0;
}

}  // namespace modalsynth::cli
