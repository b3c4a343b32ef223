// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/path_checks.h"

#include "output/exit_error.h"
#include "params/followed_links.h"
#include "output/system_text.h"
#include "params/same_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace modalsynth::cli {

void CheckGivenParameterFile(const std::string& path)
{
    CheckReadableFile(path, "файл параметров");
}

void CheckReadableFile(const std::string& path, const std::string& what)
{
    // Throws on every call, so the code after a failed check is not reached.
    auto fail = [&path, &what](const std::string& reason) {
        throw ExitError(kExitError, "Не удалось прочитать " + what + " " + ShownPath(path) + ": " + reason);
    };
    if (path.empty())
        fail("пустой путь");
    // Without O_NONBLOCK a pipe would keep the check waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening the file tests the very access that reading needs, including the folders on the way.
    if (fd < 0)
        fail(SystemReason(errno));
    struct stat status {};
    const bool statted = ::fstat(fd, &status) == 0;
    // Saved at once, because `close` may overwrite errno.
    const int statError = errno;
    ::close(fd);
    if (!statted)
        fail(SystemReason(statError));
    // A directory can be opened for reading, so it passes the open and has to be refused here.
    if (S_ISDIR(status.st_mode))
        fail(SystemReason(EISDIR));
    // Refuses pipes and devices, which could block or give different bytes on a second read.
    if (!S_ISREG(status.st_mode))
        fail("это не обычный файл");
}

void CheckOutputsApart(const CliOptions& options, const std::filesystem::path& parameterFile)
{
    CheckOutputsApart(options, std::vector<std::filesystem::path>{parameterFile});
}

void CheckOutputsApart(const CliOptions& options, const std::vector<std::filesystem::path>& parameterFiles)
{
    // Holds option names and pointers into `options`, in the order in which conflicts are looked
    // for.
    std::vector<std::pair<const char*, const std::string*>> outputs;
    for (const auto& [name, path] : {std::pair("--csv", &options.csv), std::pair("--json", &options.json),
                                     std::pair("--png", &options.png), std::pair("--svg", &options.svg),
                                     std::pair("--envelope-csv", &options.envelopeCsv),
                                     std::pair("--pdf", &options.pdf), std::pair("--html", &options.html)})
        if (*path && !(*path)->empty())  // an empty path is refused when the file is opened
            outputs.emplace_back(name, &**path);
    std::vector<FileIdentity> parameters;
    for (const std::filesystem::path& file : parameterFiles)
        parameters.push_back(IdentityOf(file));
    // The saved designs are an input as well, so they are protected like the parameter files.
    const std::optional<FileIdentity> designs = options.designs ? std::optional(IdentityOf(*options.designs)) : std::nullopt;
    std::vector<FileIdentity> identities;
    for (const auto& [name, path] : outputs) {
        // An output is compared with the inputs first and then with the outputs before it, so a
        // pair of outputs is compared once. With the same path for `--csv` and `--pdf`, the clash
        // is found at `--pdf`, and the message names `--csv` first.
        const FileIdentity identity = IdentityOf(*path);
        for (const FileIdentity& input : parameters)
            if (identity.SameFileAs(input))
                throw ExitError(kExitUsage, std::string(name) + " " + ShownPath(*path) +
                                                " — это файл параметров; он не будет перезаписан");
        if (designs && identity.SameFileAs(*designs))
            throw ExitError(kExitUsage, std::string(name) + " " + ShownPath(*path) +
                                            " — это файл сохраненных вариантов (--designs); он не будет перезаписан");
        // `identities[i]` belongs to `outputs[i]`, since one identity is added per output that
        // passes.
        for (std::size_t i = 0; i < identities.size(); ++i)
            if (identity.SameFileAs(identities[i]))
                throw ExitError(kExitUsage, std::string(outputs[i].first) + " и " + name + " указывают на один и тот же файл " +
                                                ShownPath(*path));
        // Added after the comparisons, or the output would clash with itself.
        identities.push_back(identity);
    }
}

}  // namespace modalsynth::cli
