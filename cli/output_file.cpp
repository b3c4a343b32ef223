#include "output_file.h"

#include "exceptions.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace modalsynth::cli {

void WriteOutputFile(const std::string& path, std::string_view bytes)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw Exception("Cannot write " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

}  // namespace modalsynth::cli
