/*
 * Writes finished lines to standard output and messages to standard error, first clearing the
 * progress line so that the two do not share a row. A log line goes on through CheckStdout, which
 * flushes it and turns a failed write into an Exception; a message to standard error is written
 * without such a check.
 */
#include "standard_streams.h"

#include "exceptions.h"
#include "progress_line.h"
#include "system_text.h"

#include <cerrno>
#include <iostream>

namespace modalsynth::cli {

// Flushing first pushes buffered text out, so a full disk or closed pipe shows up here and not at
// exit. The stream keeps its error state, so once a write has failed later calls throw too.
void CheckStdout()
{
    if (!std::cout.flush())
        throw Exception("Не удалось записать стандартный вывод: " + SystemReason(errno));
}

void StdoutLog::AppendLine(const std::string& line)
{
    ClearProgressLine();
    std::cout << line << '\n';
    // Checked after each line, so a long command stops at the first line it cannot deliver.
    CheckStdout();
}

void StderrMessages::ShowMessage(const std::string& text)
{
    ClearProgressLine();
    std::cerr << text << '\n';
}

}  // namespace modalsynth::cli
