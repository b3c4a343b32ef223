// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/queued_output.h"

#include <QThread>

// Routes log lines and chart changes either straight to their sinks or into one queue guarded by
// mutex_. Direct must be called with the lock held, as it reads queued_; the window's own output
// also queues while older entries wait, so it cannot overtake them. Send posts one Deliver at a
// time to the window's event loop.
bool QueuedOutput::Direct() const
{
    return QThread::currentThread() == window_.thread() && queued_.Empty();
}

void QueuedOutput::AppendLine(const std::string& line)
{
    {
        std::lock_guard lock(mutex_);
        if (!Direct()) {
            queued_.lines.push_back(line);
            return;
        }
    }
    log_.AppendLine(line);
}

void QueuedOutput::ClearSeries(int index)
{
    {
        std::lock_guard lock(mutex_);
        if (!Direct()) {
            queued_.chart.push_back({index, true, 0, 0, 0});
            return;
        }
    }
    chart_.ClearSeries(index);
}

void QueuedOutput::AddPoint(int index, double x, double y, std::uint32_t colour)
{
    {
        std::lock_guard lock(mutex_);
        if (!Direct()) {
            queued_.chart.push_back({index, false, x, y, colour});
            return;
        }
    }
    chart_.AddPoint(index, x, y, colour);
}

void QueuedOutput::Send()
{
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        // A refused batch stays queued, so a later Send or Deliver has to carry it.
        if (sent_ || queued_.Empty() || now - lastSent_ < kBatchInterval)
            return;
        sent_ = true;
        lastSent_ = now;
    }
    // Dropped with the window, should it go first.
    QMetaObject::invokeMethod(&window_, [this] { Deliver(); }, Qt::QueuedConnection);
}

void QueuedOutput::Deliver() noexcept
{
    Batch batch;
    {
        std::lock_guard lock(mutex_);
        // Swapped under the lock and replayed outside it, so other threads need not wait for the
        // drawing.
        std::swap(batch, queued_);
        sent_ = false;
    }
    // Order holds within the lines and within the chart changes, not between the two.
    for (const std::string& line : batch.lines)
        log_.AppendLine(line);
    for (const ChartChange& change : batch.chart) {
        if (change.clear)
            chart_.ClearSeries(change.index);
        else
            chart_.AddPoint(change.index, change.x, change.y, change.colour);
    }
}
