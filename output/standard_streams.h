// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

namespace modalsynth {

// Standard output that could not take what was written is an error, not a
// silent loss: an Exception that ends the program with status 2.
void CheckStdout();

// The log: one line at a time on standard output.
class StdoutLog : public LogSink {
public:
    void AppendLine(const std::string& line) override;
};

// A message to the user: one line on standard error.
class StderrMessages : public MessageSink {
public:
    void ShowMessage(const std::string& text) override;
};

}  // namespace modalsynth
