// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/given_parameter_file.h"

#include "params/escaped_text.h"
#include "params/system_reason.h"

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The system's reason, in Russian where the user is likely to meet it.
std::string Reason(int error)
{
    // `error` is an errno value; codes without a wording of their own fall through to the system's
    // text.
    switch (error) {
    case EACCES:
    case EPERM:
        return "нет прав на чтение";
    case EISDIR:
        return "это папка";
    case ENOTDIR:
        return "часть пути — не папка";
    case ELOOP:
        return "ссылки по пути ведут по кругу";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    default:
        return modalsynth::SystemReason(error);
    }
}

std::string Problem(const std::filesystem::path& file, const std::string& reason)
{
    return "Файл параметров «" + modalsynth::EscapedText(file.native()) + "» не читается: " + reason +
           ". Команды возьмут значения по умолчанию";
}

}  // namespace

std::optional<std::filesystem::path> GivenParameterFile(int argc, const char* const* argv)
{
    const std::string_view option = "--params";
    // argc counts the program name, so "--params FILE" makes 3. Comparing with a string_view
    // compares the text, not the pointers.
    if (argc == 3 && argv[1] == option)
        return std::filesystem::path(argv[2]);
    if (argc == 1)
        return std::nullopt;
    if (argc == 2 && argv[1] == option)
        throw std::invalid_argument("у параметра --params нет значения");
    // Names the last argument: for "--params a b" (argc 4) that is "b".
    throw std::invalid_argument("лишний аргумент «" + modalsynth::EscapedText(argv[argc - 1]) + "»");
}

std::optional<std::string> GivenParameterFileProblem(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // This must come before the test of `error`: for a missing path status() reports not_found and
    // sets the error code as well, and a missing file is no problem here.
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (error)
        return Problem(file, Reason(error.value()));
    if (std::filesystem::is_directory(status))
        return Problem(file, Reason(EISDIR));
    // status() follows links, so a link to a regular file passes, while a pipe, socket or device
    // stops here.
    if (!std::filesystem::is_regular_file(status))
        return Problem(file, "это не обычный файл");
    // Opening is what tests the right to read; nothing is read. O_NONBLOCK keeps the call from
    // hanging should the path have become a pipe since the check, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return Problem(file, Reason(errno));
    close(descriptor);
    return std::nullopt;
}
