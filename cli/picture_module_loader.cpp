// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_module_loader.h"

#include "exit_error.h"
#include "system_text.h"

#include <dlfcn.h>

#include <cerrno>
#include <filesystem>

namespace modalsynth::cli {
namespace {

std::filesystem::path ModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path besideProgram = program.parent_path() / MODALSYNTH_PICTURE_MODULE_RELATIVE;
        if (std::filesystem::exists(besideProgram, error))
            return besideProgram;
    }
    return MODALSYNTH_PICTURE_MODULE_INSTALLED;
}

const pictures::PictureModule& Load()
{
    const std::filesystem::path path = ModulePath();
    const std::string what = "Не удалось загрузить модуль рисунков " + ShownPath(path.string()) + ": ";
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw ExitError(kExitError, what + SystemReason(error ? error.value() : ENOENT));
    // Never unloaded: Qt's clean-up at exit runs in it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw ExitError(kExitError, what + "ошибка загрузчика (" + ShownPath(::dlerror()) + ")");
    const auto entry =
        reinterpret_cast<pictures::PictureModuleEntry>(::dlsym(handle, pictures::kPictureModuleEntry));
    const pictures::PictureModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->version != pictures::kPictureModuleVersion)
        throw ExitError(kExitError, what + "модуль другой версии");
    return *module;
}

}  // namespace

const pictures::PictureModule& LoadPictureModule()
{
    static const pictures::PictureModule& module = Load();
    return module;
}

}  // namespace modalsynth::cli
