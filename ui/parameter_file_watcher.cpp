// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/parameter_file_watcher.h"

#include "ui/window_paths.h"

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
    // Qt's watcher takes UTF-8 paths only: a file whose path is not is read
    // anew when the editor saves it, not when it changes on disk.
    if (!PathReachesQt(file_))
        return;
    if (std::filesystem::exists(file_))
        watcher_.addPath(PathToQt(file_));
    const std::filesystem::path folder = std::filesystem::absolute(file_).parent_path();
    if (std::filesystem::is_directory(folder))
        watcher_.addPath(PathToQt(folder));
}

// The file is there but not watched: a new one took the old one's name.
bool ParameterFileWatcher::Replaced() const
{
    return !watcher_.files().contains(PathToQt(file_)) && std::filesystem::exists(file_);
}

void ParameterFileWatcher::FileChanged()
{
    // A file replaced by a rename is no longer watched: watch it again.
    if (Replaced())
        watcher_.addPath(PathToQt(file_));
    emit Changed();
}
