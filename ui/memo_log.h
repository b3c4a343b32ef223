// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

class QPlainTextEdit;

// The log pane: each line goes at the end of the pane's text on a line of its
// own, the caret moves behind it and the newest line comes into view.
class MemoLog : public modalsynth::LogSink {
public:
    explicit MemoLog(QPlainTextEdit* memo) : memo_(memo) {}
    void AppendLine(const std::string& line) override;

private:
    QPlainTextEdit* memo_;
};
