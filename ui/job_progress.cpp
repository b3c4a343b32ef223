// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/job_progress.h"

#include <QHBoxLayout>

#include <algorithm>
#include <climits>

JobProgress::JobProgress(QWidget* parent, std::function<bool()> busy,
                         std::function<std::shared_ptr<const RequestProgress>()> progress, std::function<void()> stop)
    : QWidget(parent), busy_(std::move(busy)), progress_(std::move(progress))
{
    setObjectName(QStringLiteral("jobProgress"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("jobProgressBar"));
    layout->addWidget(bar_, 1);
    stop_ = new QPushButton(QStringLiteral("Остановить"), this);
    stop_->setObjectName(QStringLiteral("jobStop"));
    stop_->setAutoDefault(false);
    layout->addWidget(stop_);
    // Update comes after `stop`, so that a job no longer busy hides the bar at once instead of at
    // the next poll.
    connect(stop_, &QPushButton::clicked, this, [this, stop = std::move(stop)] {
        stop();
        Update();
    });
    hide();
    delay_.setSingleShot(true);
    delay_.setInterval(300);
    // A job that ended within the delay goes straight to Update, which leaves the bar hidden, so
    // short jobs never make it flash.
    connect(&delay_, &QTimer::timeout, this, [this] {
        if (busy_()) {
            show();
            poll_.start();
        }
        Update();
    });
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &JobProgress::Update);
}

void JobProgress::Started()
{
    // A new start while the delay runs begins the 0.3 s again. A bar already up stays up and takes
    // over the new job's counts.
    if (isHidden())
        delay_.start();
    else
        Update();
}

void JobProgress::Update()
{
    if (!busy_()) {
        delay_.stop();
        poll_.stop();
        hide();
        return;
    }
    const std::shared_ptr<const RequestProgress> progress = progress_();
    // The worker may raise `done` at any moment, so it is capped at the `total` just read: 21 of
    // 20 shows as 20.
    const std::size_t total = progress->total, done = std::min<std::size_t>(progress->done, total);
    if (total == 0) {
        // An empty range is how QProgressBar shows work of unknown length.
        bar_->setRange(0, 0);
        return;
    }
    // The bar counts in int: large counts in thousandths.
    const bool scaled = total > static_cast<std::size_t>(INT_MAX);
    bar_->setRange(0, scaled ? 1000 : static_cast<int>(total));
    // With a total of 4,000,000,000 and 1,000,000,000 done the bar shows 250 of 1000. Multiplying
    // by 1000.0 keeps the product in floating point, where it cannot wrap round.
    bar_->setValue(scaled ? static_cast<int>(done * 1000.0 / static_cast<double>(total)) : static_cast<int>(done));
}
