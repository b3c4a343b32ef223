// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

#include <stop_token>
#include <utility>

namespace modalsynth {

// Lets a sweep off the window's thread run until a stop is requested through
// the token; the sweep then ends as its other stops do.
class StopTokenEvents : public EventPump {
public:
    explicit StopTokenEvents(std::stop_token stop) : stop_(std::move(stop)) {}
    void Checkpoint() override {}
    bool StopRequested() const override { return stop_.stop_requested(); }

private:
    std::stop_token stop_;
};

}  // namespace modalsynth
