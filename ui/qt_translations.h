// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

// Under a Russian locale, Qt's own texts (the file dialogs, the buttons of
// the message boxes) in Russian: Qt's translations as Debian ships them
// (qt6-translations-l10n). Whether they were found and installed.
bool LoadQtTranslations(QCoreApplication& application);
