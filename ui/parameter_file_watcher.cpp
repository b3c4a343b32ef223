// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameter_file_watcher.h"

namespace {

QString FromPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

ParameterFileWatcher::ParameterFileWatcher(QObject* parent) : QObject(parent)
{
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ParameterFileWatcher::FileChanged);
    // An atomic save replaces the file: the folder sees it come back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (Replaced())
            FileChanged();
    });
}

void ParameterFileWatcher::Watch(const std::filesystem::path& file)
{
    file_ = file;
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    if (std::filesystem::exists(file_))
        watcher_.addPath(FromPath(file_));
    const std::filesystem::path folder = std::filesystem::absolute(file_).parent_path();
    if (std::filesystem::is_directory(folder))
        watcher_.addPath(FromPath(folder));
}

// The file is there but not watched: a new one took the old one's name.
bool ParameterFileWatcher::Replaced() const
{
    return !watcher_.files().contains(FromPath(file_)) && std::filesystem::exists(file_);
}

void ParameterFileWatcher::FileChanged()
{
    // A file replaced by a rename is no longer watched: watch it again.
    if (Replaced())
        watcher_.addPath(FromPath(file_));
    emit Changed();
}
