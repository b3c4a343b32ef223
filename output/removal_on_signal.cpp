// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/removal_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace modalsynth {
namespace {

// Keeps a fixed table of paths which a signal handler unlinks before it raises the same signal
// again with its default action. Constructing a Blocked installs the handlers the first time and
// then holds the signals back until it is destroyed. Add and Remove change the table within that
// scope and take no lock of their own.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

struct Slot {
    // The handler may interrupt the code that sets this, hence the volatile sig_atomic_t.
    volatile sig_atomic_t used = 0;
    char path[RemovalOnSignal::kPathCapacity] = {};
};
Slot slots[RemovalOnSignal::kCapacity];

extern "C" void RemoveAndEnd(int signalNumber)
{
    for (Slot& slot : slots)
        if (slot.used)
            ::unlink(slot.path);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);  // delivered with the default action when the handler returns
}

void InstallOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signalNumber : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        ::sigemptyset(&action.sa_mask);
        // The other signals wait while the handler runs, so one cleanup is not interrupted by
        // another.
        for (int other : kSignals)
            ::sigaddset(&action.sa_mask, other);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

sigset_t TheSignals()
{
    sigset_t set;
    ::sigemptyset(&set);
    for (int signalNumber : kSignals)
        ::sigaddset(&set, signalNumber);
    return set;
}

}  // namespace

RemovalOnSignal::Blocked::Blocked()
{
    InstallOnce();
    const sigset_t set = TheSignals();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

RemovalOnSignal::Blocked::~Blocked()
{
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

int RemovalOnSignal::Add(const char* path)
{
    // The longest path that fits has kPathCapacity - 1 bytes, which leaves room for the ending
    // null.
    if (std::strlen(path) >= kPathCapacity)
        return -1;
    for (std::size_t i = 0; i < kCapacity; ++i) {
        if (slots[i].used)
            continue;
        std::strcpy(slots[i].path, path);
        // Set after the path is copied, since it marks the entry as ready to unlink.
        slots[i].used = 1;
        return static_cast<int>(i);
    }
    return -1;
}

void RemovalOnSignal::Remove(int slot)
{
    slots[static_cast<std::size_t>(slot)].used = 0;
}

}  // namespace modalsynth
