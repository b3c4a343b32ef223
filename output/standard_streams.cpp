// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/standard_streams.h"

#include "model/exceptions.h"
#include "output/system_text.h"
#include "output/progress_line.h"

#include <cerrno>
#include <iostream>

namespace modalsynth {

// Sends log lines to standard output and messages to standard error, erasing the progress line
// before either. Each log line is flushed at once, so a failed write throws at that line.
void CheckStdout()
{
    if (!std::cout.flush())
        throw Exception("Не удалось записать стандартный вывод: " + SystemReason(errno));
}

void StdoutLog::AppendLine(const std::string& line)
{
    ClearProgressLine();
    std::cout << line << '\n';
    CheckStdout();
}

void StderrMessages::ShowMessage(const std::string& text)
{
    ClearProgressLine();
    std::cerr << text << '\n';
}

}  // namespace modalsynth
