// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/picture_module_loader.h"

#include "output/exit_error.h"
#include "output/system_text.h"

#include <dlfcn.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace modalsynth::cli {
namespace {

std::filesystem::path ModulePath()
{
    // The overloads with an error code are used so that a failed lookup leads to the next place
    // instead of an exception.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc the program's folder is unknown, which leaves the installed place.
    if (error)
        return MODALSYNTH_PICTURE_MODULE_INSTALLED;
    const std::filesystem::path besideProgram = program.parent_path() / MODALSYNTH_PICTURE_MODULE_RELATIVE;
    // A program of the build tree draws with its own tree's module or not at
    // all: an installed one may be of another version.
    if (std::filesystem::equivalent(program.parent_path(), MODALSYNTH_BUILD_TREE_BINDIR, error))
        return besideProgram;
    // Also reached when the build folder does not exist on this machine: `equivalent` then reports
    // an error and returns false.
    if (std::filesystem::exists(besideProgram, error))
        return besideProgram;
    return MODALSYNTH_PICTURE_MODULE_INSTALLED;
}

const pictures::PictureModule& Load()
{
    const std::filesystem::path path = ModulePath();
    const std::string what = "Не удалось загрузить модуль рисунков " + ShownPath(path.string()) + ": ";
    std::error_code error;
    // Checked ahead of `dlopen` so that a missing file gets the system's own wording. `exists` may
    // return false without setting an error, hence ENOENT.
    if (!std::filesystem::exists(path, error))
        throw ExitError(kExitError, what + SystemReason(error ? error.value() : ENOENT));
    // Never unloaded: Qt's clean-up at exit runs in it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's functions while loading, so a missing one shows up here and
    // not in the middle of a drawing.
    if (handle == nullptr)
        throw ExitError(kExitError, what + "ошибка загрузчика (" + ShownPath(::dlerror()) + ")");
    // Nothing of the table is touched before the versions agree.
    const auto version =
        reinterpret_cast<pictures::PictureModuleVersionEntry>(::dlsym(handle, pictures::kPictureModuleVersionEntry));
    // A module without the version function, or with a null version, is refused as well, with its
    // version shown as not given.
    const char* moduleVersion = version != nullptr ? version() : nullptr;
    const std::string shownVersion = moduleVersion != nullptr ? ShownPath(moduleVersion) : "не указана";
    if (moduleVersion == nullptr || std::string_view(moduleVersion) != pictures::kPictureModuleVersion)
        throw ExitError(kExitError, what + "версия модуля " + shownVersion + ", а программе нужна версия " +
                                        pictures::kPictureModuleVersion);
    const auto entry =
        reinterpret_cast<pictures::PictureModuleEntry>(::dlsym(handle, pictures::kPictureModuleEntry));
    // Called after the version check has passed, since the table's layout depends on the version.
    const pictures::PictureModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr)
        throw ExitError(kExitError, what + "в модуле нет таблицы рисунков");
    return *module;
}

}  // namespace

const pictures::PictureModule& LoadPictureModule()
{
    // Initialised once, even with several threads calling. If `Load` throws, the static stays
    // uninitialised and the next call tries again.
    static const pictures::PictureModule& module = Load();
    return module;
}

}  // namespace modalsynth::cli
