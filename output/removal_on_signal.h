// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>

#include <cstddef>

namespace modalsynth {

// The temporary files to remove when SIGINT, SIGTERM, SIGHUP or SIGPIPE (the
// reader of standard output went away) ends the program. The handlers only
// unlink the files listed in a table allocated in advance and then end the
// program by the signal's default action, as if they were not there. A
// signal the program was started with ignored stays ignored.
class RemovalOnSignal {
public:
    static constexpr std::size_t kCapacity = 8;
    static constexpr std::size_t kPathCapacity = 4096;

    // Blocks these signals while a temporary file is created or renamed,
    // so that no handler sees it half listed.
    class Blocked {
    public:
        Blocked();
        ~Blocked();
        Blocked(const Blocked&) = delete;
        Blocked& operator=(const Blocked&) = delete;

    private:
        sigset_t previous_;
    };

    // Lists a temporary file (call while Blocked, right after creating it);
    // returns its slot, or -1 when the table is full or the path too long.
    static int Add(const char* path);
    // Unlists it (while Blocked, right after renaming or removing it).
    static void Remove(int slot);
};

}  // namespace modalsynth
