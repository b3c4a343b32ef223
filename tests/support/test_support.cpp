// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_support.h"

#include <algorithm>

#include <grp.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace modalsynth::test {

// Builds stable case names, runs a body in a child process with fewer rights, and manages scratch
// folders and the numeric locale. TempDir and ScopedNumericLocale take hold in the constructor and
// undo it in the destructor; the numeric locale belongs to the whole process, so nested scopes
// have to end in reverse order. MissingLocale tells beforehand whether a ScopedNumericLocale would
// throw, except when CI is set.
std::string CaseName(std::size_t index, std::initializer_list<std::string_view> texts)
{
    constexpr std::size_t kMaxLength = 60;
    // Index 7 becomes "07". The name is therefore not empty from here on, which the calls of
    // back() below rely on.
    std::string name = (index < 10 ? "0" : "") + std::to_string(index);
    auto separate = [&name] {
        if (name.back() != '_')
            name += '_';
    };
    for (std::string_view text : texts) {
        separate();
        if (text.empty())
            name += "empty";
        for (const char c : text) {
            // The cast matters for the bytes of UTF-8 text: isalnum is undefined for a negative
            // char.
            if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                name += c;
                continue;
            }
            switch (c) {
            case '.': name += "pt"; break;
            case ',': name += "comma"; break;
            case '-': name += "minus"; break;
            case '+': name += "plus"; break;
            case '$': name += "dollar"; break;
            case '%': name += "pct"; break;
            default: separate();
            }
        }
    }
    if (name.size() > kMaxLength)
        name.resize(kMaxLength);
    // Runs after the cut, which may itself leave a "_" at the end. The digits of the index stop
    // the loop.
    while (name.back() == '_')
        name.pop_back();
    return name;
}

int RunWithoutRootRights(const std::function<int()>& body)
{
    constexpr uid_t kNobody = 65534;
    const pid_t child = ::fork();
    if (child == 0) {
        // The user is changed last, since after setuid the process may no longer change its
        // groups. Without root the first condition fails and nothing is changed.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TempDir::TempDir()
{
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("modalsynth-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // With an error_code a failed removal does not throw, and an exception leaving a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& content) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
}

std::string MissingLocale(const char* name)
{
    const char* ci = std::getenv("CI");
    if (ci != nullptr && *ci != '\0')
        return {};
    // newlocale makes a separate locale object, so the probe leaves the process's current locale
    // as it is.
    const locale_t probe = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (probe != static_cast<locale_t>(0)) {
        freelocale(probe);
        return {};
    }
    return std::string("the locale ") + name + " is not installed (scripts/install-deps.sh makes it)";
}

// With a null pointer setlocale only reports the current name. It is copied into a string because
// a later setlocale may overwrite the returned buffer.
ScopedNumericLocale::ScopedNumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr))
{
    // A failed setlocale changes nothing, so throwing here, where the destructor will not run,
    // leaves the old locale in force.
    if (std::setlocale(LC_NUMERIC, name) == nullptr)
        throw std::runtime_error(std::string("locale not installed: ") + name);
}

ScopedNumericLocale::~ScopedNumericLocale()
{
    std::setlocale(LC_NUMERIC, previous_.c_str());
}

std::vector<std::filesystem::path> FolderContent(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // A directory is iterated in no specified order; sorted names can be compared with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace modalsynth::test
