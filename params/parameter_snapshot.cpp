// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_snapshot.h"

#include "params/escaped_text.h"
#include "params/file_store.h"
#include "params/whole_file_read.h"

#include <cerrno>

namespace modalsynth {

// Turns one read of a file into a snapshot holding its bytes; of the error codes the read returns,
// only EFBIG becomes an exception here.
ParameterSnapshot ReadParameterSnapshot(const std::filesystem::path& file)
{
    WholeFileRead read = ReadWholeFileOnce(file);
    if (read.error == EFBIG)
        throw FileError("Файл параметров «" + EscapedText(file.string()) + "» больше " +
                        std::to_string(kMaxWholeFileSize >> 20) + " МиБ: такой файл не читается");
    // The shift by 20 divides bytes into MiB.
    return {file, std::move(read.bytes)};
}

}  // namespace modalsynth
