// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_paths.h"

#include "params/escaped_text.h"

#include <QFile>

// Converts paths to and from Qt strings: ShownPath gives text for display only, while PathToQt and
// PathFromQt form a pair whose round trip PathReachesQt checks.
QString ShownPath(const std::filesystem::path& path)
{
    const std::string shown = modalsynth::EscapedText(path.native());
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::filesystem::path PathFromQt(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString PathToQt(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

bool PathReachesQt(const std::filesystem::path& path)
{
    // A byte FF decodes to U+FFFD and encodes back as EF BF BD, so the comparison fails.
    return PathFromQt(PathToQt(path)) == path;
}
