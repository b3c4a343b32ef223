/*
 * Writes a file whole and checks the stream once, after closing, which catches a failed open,
 * write or final flush alike.
 */
#include "output_file.h"

#include "exceptions.h"

#include <cerrno>
#include <cstring>

namespace modalsynth::cli {

void WriteOutputFile(const std::string& path, std::string_view bytes)
{
    // Otherwise an older errno could be reported as the reason.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    CloseOutputFile(path, out);
}

void CloseOutputFile(const std::string& path, std::ofstream& out)
{
    out.close();
    if (!out)
        throw Exception("Cannot write " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

}  // namespace modalsynth::cli
