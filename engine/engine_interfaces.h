// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The engine reaches the outside world only through these small interfaces; the
// window, the command line and the tests each implement them.
namespace modalsynth {

// The log: appends one line at its end.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AppendLine(const std::string& line) = 0;
};

// A plain message to the user, e.g. a modal box with an OK button.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Colours as 0x00BBGGRR values.
inline constexpr std::uint32_t kColourBlue = 0xFF0000;
inline constexpr std::uint32_t kColourGreen = 0x008000;
inline constexpr std::uint32_t kColourRed = 0x0000FF;

// The chart: series taken by index, emptied, and fed one point at a time.
class ChartSink {
public:
    virtual ~ChartSink() = default;
    virtual void ClearSeries(int index) = 0;
    virtual void AddPoint(int index, double x, double y, std::uint32_t colour) = 0;
};

// The sweep's series, each with a point per completed run at its alfa: the
// error e, the largest control value umax and the limit u0.
inline constexpr int kSweepErrorSeries = 0;
inline constexpr int kSweepControlSeries = 1;
inline constexpr int kSweepLimitSeries = 2;

// What a long command offers its front end once between two of its steps,
// and every few milliseconds while it waits for a step: a point to take the
// output so far (the window hands it to its own thread from here) and to
// say whether the user asked, meanwhile, to stop the command. Called on the
// command's thread, which need not be the front end's.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void Checkpoint() = 0;      // once after each step
    virtual void Waiting() {}           // while a step is still being computed
    virtual bool StopRequested() const { return false; }
};

}  // namespace modalsynth
