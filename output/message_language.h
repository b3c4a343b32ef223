// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace modalsynth {

// Whether help texts are shown in Russian: the language of messages the
// environment asks for, as the C library picks it (the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty), names Russian ("ru",
// "ru_RU.UTF-8"...). English otherwise.
bool RussianMessages();

}  // namespace modalsynth
