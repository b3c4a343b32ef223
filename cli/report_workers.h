// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace modalsynth::cli {

// Runs work(0) ... work(count - 1), each giving its result as bytes, and
// hands the results to `done` in the order of their numbers. With more than
// one worker and one item the work runs in `workers` child processes forked
// from this one, each handed the next item when it returns one, so that each
// child may start Qt of its own: the caller must have no other thread and no
// Qt object. A child that ends before returning its item leaves that item
// without a result (nullopt); the others go on. An ExitError thrown by the
// work in a child is thrown here. With one worker or one item, all runs in
// this process.
void RunInWorkers(std::size_t count, unsigned workers, const std::function<std::string(std::size_t)>& work,
                  const std::function<void(std::size_t, std::optional<std::string>)>& done);

}  // namespace modalsynth::cli
