// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

// Front-end interfaces that discard everything: for runs whose output nobody
// reads (benchmarks, fuzzing) or that nobody stops.
namespace modalsynth {

class NullLog : public LogSink {
public:
    void AppendLine(const std::string&) override {}
};

class NullMessages : public MessageSink {
public:
    void ShowMessage(const std::string&) override {}
};

class NullChart : public ChartSink {
public:
    void ClearSeries(int) override {}
    void AddPoint(int, double, double, std::uint32_t) override {}
};

class NullEvents : public EventPump {
public:
    void Checkpoint() override {}
};

}  // namespace modalsynth
