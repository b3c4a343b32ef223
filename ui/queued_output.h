// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

#include <QObject>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// The engine's output on its way to the window. Log lines and chart changes
// made on the window's own thread go straight to the log and the chart; made
// on another thread (a sweep's), they queue up and reach the window's thread
// in batches, in their order, through its event loop.
class QueuedOutput : public modalsynth::LogSink, public modalsynth::ChartSink {
public:
    // How often, at most, a batch is sent while the output keeps coming.
    static constexpr std::chrono::milliseconds kBatchInterval{10};

    QueuedOutput(QObject& window, modalsynth::LogSink& log, modalsynth::ChartSink& chart)
        : window_(window), log_(log), chart_(chart) {}

    void AppendLine(const std::string& line) override;
    void ClearSeries(int index) override;
    void AddPoint(int index, double x, double y, std::uint32_t colour) override;

    // From any thread: sends what is queued to the window's thread, unless a
    // batch is already on its way or the last one left less than
    // kBatchInterval ago.
    void Send();
    // On the window's thread: hands everything queued to the log and the
    // chart. Only memory running out could fail here, and that ends the process.
    void Deliver() noexcept;

private:
    struct ChartChange {
        int index;
        bool clear;  // else a point
        double x, y;
        std::uint32_t colour;
    };
    struct Batch {
        std::vector<std::string> lines;
        std::vector<ChartChange> chart;
        bool Empty() const { return lines.empty() && chart.empty(); }
    };
    // True when the caller may hand the output on itself, now, in order.
    bool Direct() const;

    QObject& window_;
    modalsynth::LogSink& log_;
    modalsynth::ChartSink& chart_;
    std::mutex mutex_;
    Batch queued_;
    bool sent_ = false;  // a batch is on its way
    std::chrono::steady_clock::time_point lastSent_{};
};
