// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/background_priority.h"

#include <sys/resource.h>
#include <unistd.h>

void LowerThreadPriority()
{
    // On Linux the nice value belongs to the thread, and new threads inherit it.
    constexpr int kBackgroundNice = 10;
    if (getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) < kBackgroundNice)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
}
