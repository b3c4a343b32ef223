// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/latest_request.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// A progress bar with a stop button for the job of a LatestRequest: it shows
// once the job has run for 0.3 s and hides when the job has delivered or was
// stopped; the bar fills as the job counts its steps (it runs to and fro while
// the job has not said how many). "Остановить" calls `stop`, which cancels the
// job and says so.
class JobProgress : public QWidget {
    Q_OBJECT

public:
    JobProgress(QWidget* parent, std::function<bool()> busy,
                std::function<std::shared_ptr<const RequestProgress>()> progress, std::function<void()> stop);

    // A job has been submitted: watch it.
    void Started();
    QPushButton* StopButton() const { return stop_; }
    QProgressBar* Bar() const { return bar_; }

private:
    void Update();

    std::function<bool()> busy_;
    std::function<std::shared_ptr<const RequestProgress>()> progress_;
    QProgressBar* bar_;
    QPushButton* stop_;
    QTimer delay_;  // before the bar shows
    QTimer poll_;   // while it shows
};

// The bar and button of `runner`'s jobs.
template <typename Value>
JobProgress* AttachJobProgress(QWidget* parent, const LatestRequest<Value>& runner, std::function<void()> stop)
{
    return new JobProgress(
        parent, [&runner] { return runner.Busy(); }, [&runner] { return runner.Progress(); }, std::move(stop));
}
