// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

// The files the windows read, which no file written from a window may
// replace: the parameter files in use (each window says which it reads) and
// every parameter file the lookup could pick (the per-user file, the shipped
// example, the file beside the executable). The same file after links, ".."
// or through a hard link counts. Used on the window's thread only.

// `reader` reads `files` from now on, in place of what it read before; they
// are forgotten when `reader` goes.
void KeepInputs(QObject* reader, std::vector<std::filesystem::path> files);

// Why `output` may not be written, in Russian, naming it; nothing when it may.
// `own` is the file that a save of the parameters itself writes, which that
// save may replace.
std::optional<QString> OutputRefusal(const std::filesystem::path& output,
                                     const std::optional<std::filesystem::path>& own = std::nullopt);

// The save dialog (Qt's own question about replacing a file is off): a path
// refused is said in an error box and nothing is returned; a file that is
// there already is replaced only when the user says so. Nothing when the user
// cancels.
std::optional<std::filesystem::path> AskSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                                 const QString& filter,
                                                 const std::optional<std::filesystem::path>& own = std::nullopt);
