// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QObject>

#include <filesystem>

// Says when the parameter file changes on disk: written in place, or replaced
// by an atomic save (a new file renamed over it), which the folder sees and
// after which the new file is watched in its turn. A file that does not exist
// yet is noticed when it appears.
class ParameterFileWatcher : public QObject {
    Q_OBJECT

public:
    explicit ParameterFileWatcher(QObject* parent = nullptr);

    // Watches `file` (and its folder) instead of what was watched before.
    void Watch(const std::filesystem::path& file);

signals:
    void Changed();

private:
    void FileChanged();
    bool Replaced() const;

    std::filesystem::path file_;
    QFileSystemWatcher watcher_;
};
