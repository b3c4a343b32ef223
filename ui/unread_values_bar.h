// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/parameter_file_watcher.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

// A bar over the log naming each value of the parameter file that is present
// but not read, and each line the reader passes over, and why
// (ValuesNotFromFile); hidden while the file reads clean. It reads the file
// when it is shown a file and whenever that file changes on disk, so it stays
// until the file is fixed. "Исправить в файле" and "Подробнее" are signals
// the window answers.
class UnreadValuesBar : public QFrame {
    Q_OBJECT

public:
    explicit UnreadValuesBar(QWidget* parent = nullptr);

    // Reads `file` now and from now on whenever it changes.
    void Watch(const std::filesystem::path& file);
    // Reads the watched file anew.
    void Refresh();
    // The warning lines of the last read, as the command line prints them
    // (with --strict for the skipped lines).
    const std::vector<std::string>& Warnings() const { return warnings_; }
    QString Summary() const { return summary_->text(); }

signals:
    void FixRequested();
    void DetailsRequested();
    // Shown or hidden: the window lays out the log anew.
    void VisibilityChanged();

private:
    std::filesystem::path file_;
    ParameterFileWatcher watcher_;
    std::vector<std::string> warnings_;
    QLabel* summary_;
    QPushButton* fixButton_;
};
