// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lowers the scheduling priority of the calling thread (nice 10), and so of
// the threads it starts later: work that may follow later yields the
// processor to the work the user waits for. Does nothing where it cannot.
void LowerThreadPriority();
