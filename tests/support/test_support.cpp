#include "test_support.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace modalsynth::test {

TempDir::TempDir()
{
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("modalsynth-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& content) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
}

ScopedNumericLocale::ScopedNumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr))
{
    if (std::setlocale(LC_NUMERIC, name) == nullptr)
        throw std::runtime_error(std::string("locale not installed: ") + name);
}

ScopedNumericLocale::~ScopedNumericLocale()
{
    std::setlocale(LC_NUMERIC, previous_.c_str());
}

}  // namespace modalsynth::test
