// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>

// A path is bytes: the window keeps it as the file system gave it and turns
// it into text only to show it.

// The path as a text shows it, on one line: bytes that are not UTF-8 and
// control characters as \xHH (dir\xFF/p.txt).
QString ShownPath(const std::filesystem::path& path);

// The path a Qt dialog chose. Qt names files in UTF-8, so a byte that is not
// UTF-8 cannot come through a dialog (it comes as U+FFFD).
std::filesystem::path PathFromQt(const QString& path);

// The path for Qt's own file functions (the watcher, a URL); exact only for
// UTF-8 paths, which PathReachesQt tells.
QString PathToQt(const std::filesystem::path& path);
bool PathReachesQt(const std::filesystem::path& path);
