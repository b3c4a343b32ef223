// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memo_log.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

void MemoLog::AppendLine(const std::string& line)
{
    QTextCursor cursor(memo_->document());
    cursor.movePosition(QTextCursor::End);
    // A last line that holds text (typed without a line break) is closed first;
    // an empty last line takes the new text.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    cursor.insertText(QString::fromStdString(line));
    memo_->setTextCursor(cursor);
    memo_->ensureCursorVisible();
}
