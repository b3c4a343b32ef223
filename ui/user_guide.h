// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/message_presenter.h"

#include <QAction>

#include <filesystem>
#include <optional>
#include <vector>

// The places of the user guide's page, in the order they are tried: the
// guide beside the running program (its build tree's, or its installation's
// share/doc/modalsynth/ru/), then the installed one. Without the program's
// path (no /proc) only the installed one.
std::vector<std::filesystem::path> UserGuidePages(const std::optional<std::filesystem::path>& executable);

// The same for the running program.
std::vector<std::filesystem::path> UserGuidePages();

// Opens the first of `pages` that exists in the desktop's browser; the
// presenter's error box says in Russian where the guide was looked for when
// there is none, or that the browser could not be started.
void OpenUserGuide(const std::vector<std::filesystem::path>& pages, MessagePresenter& presenter);

// The action "Справка" of `window`: F1 while the window is active opens the
// user guide (OpenUserGuide), its errors in `presenter`'s boxes (real boxes
// when none is given). The caller may also put it in a menu.
QAction* AddUserGuideAction(QWidget* window, MessagePresenter* presenter = nullptr);
