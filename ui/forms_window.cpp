// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/forms_window.h"
#include "ui/user_guide.h"

#include "charts/chart_style.h"
#include "analysis/parallel_for.h"
#include "model/step_response.h"
#include "charts/wrapped_legend.h"
#include "charts/zoomable_chart_view.h"
#include "ui/job_progress.h"
#include "ui/kept_inputs.h"
#include "ui/window_paths.h"

#include <QHeaderView>
#include <QPen>
#include <QVBoxLayout>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

namespace {

using modalsynth::analysis::FormColumn;
using modalsynth::analysis::FormRow;
using modalsynth::analysis::kFormColumns;
using modalsynth::analysis::kLimitColumns;

// Where the table's columns start: the pattern's four, kFormColumns, the
// place by e at the u0 limit, kLimitColumns.
constexpr int kFormColumnsAt = 4;
constexpr int kLimitRankAt = kFormColumnsAt + static_cast<int>(kFormColumns.size());
constexpr int kLimitColumnsAt = kLimitRankAt + 1;

// The most points a curve of the chart gets: every n-th row of the run.
constexpr std::size_t kCurvePoints = 1000;

// The colours of the patterns, in the order of PoleForm.
const QColor kFormColours[] = {QColor(0, 0, 200), QColor(200, 0, 0), QColor(0, 140, 0), QColor(160, 0, 160),
                               QColor(200, 120, 0)};

QString FormName(modalsynth::PoleForm form)
{
    const std::string_view name = modalsynth::kPoleFormNames[static_cast<std::size_t>(form)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

}  // namespace

FormsWindow::FormsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), runs_([this](const RequestOutcome<Result>& outcome) { Show(outcome); })
{
    setObjectName(QStringLiteral("FormsWindow"));
    setWindowTitle(QStringLiteral("Сравнение форм"));
    AddUserGuideAction(this);
    resize(1000, 640);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    layout->addWidget(status_);
    progress_ = AttachJobProgress(this, runs_, [this] {
        runs_.Cancel();
        status_->setText(QStringLiteral("Сравнение остановлено") +
                         (rows_.empty() ? QString() : QStringLiteral(" (показан прежний результат)")));
    });
    layout->addWidget(progress_);

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("formsTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headings{QStringLiteral("Форма"), QStringLiteral("c2"), QStringLiteral("c1"), QStringLiteral("σ")};
    for (const FormColumn& column : kFormColumns)
        headings << QString::fromUtf8(column.heading);
    headings << QStringLiteral("Место по e при umax = u0");
    for (const FormColumn& column : kLimitColumns)
        headings << QString::fromUtf8(column.heading);
    table_->setColumnCount(static_cast<int>(headings.size()));
    table_->setHorizontalHeaderLabels(headings);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table_);
    auto* note = new QLabel(QStringLiteral("Значения при alfa опт (правило перебора); жирным — лучшее в столбце. "
                                           "График: отклики при alfa, где umax = u0 (y — сплошные, u — штриховые). "
                                           "Столбцы «при umax = u0»: при наибольшей alfa из 4 значащих цифр с "
                                           "umax ≤ u0, место — по e там."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    chartView_ = new ZoomableChartView(this);
    chartView_->setObjectName(QStringLiteral("formsChart"));
    chartView_->setMinimumHeight(300);
    chartView_->setRenderHint(QPainter::Antialiasing);
    legend_ = new WrappedLegend(chartView_->chart());
    layout->addWidget(chartView_, 1);
}

FormsWindow::~FormsWindow() = default;

void FormsWindow::Compare(const modalsynth::analysis::Design& design)
{
    file_ = design.snapshot->file;
    KeepInputs(this, {file_});
    SetCurrent(false);
    status_->setText(QStringLiteral("Расчет по файлу %1…").arg(ShownPath(file_)));
    runs_.Submit([snapshot = design.snapshot](std::stop_token stop) {
        Result result;
        result.rows = modalsynth::analysis::CompareForms(snapshot->file, snapshot, result.model, true,
                                                         modalsynth::AvailableCores(), stop);
        return result;
    });
    progress_->Started();
}

void FormsWindow::SetCurrent(bool current)
{
    table_->setStyleSheet(current ? QString() : QStringLiteral("color: #909090"));
    chartView_->chart()->setOpacity(current ? 1.0 : 0.4);
}

void FormsWindow::Show(const RequestOutcome<Result>& outcome)
{
    ++shownCount_;
    if (!outcome.value) {
        status_->setText(QStringLiteral("Сравнение не выполнено: ") + outcome.failure +
                         (rows_.empty() ? QString() : QStringLiteral(" (показан прежний результат)")));
        return;
    }
    const Result& result = *outcome.value;
    rows_ = result.rows;

    table_->setRowCount(static_cast<int>(rows_.size()));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const FormRow& row = rows_[i];
        const int r = static_cast<int>(i);
        auto* name = new QTableWidgetItem(FormName(row.form));
        name->setForeground(kFormColours[static_cast<std::size_t>(row.form)]);
        table_->setItem(r, 0, name);
        table_->setItem(r, 1, new QTableWidgetItem(Number(row.shape.c2, 4)));
        table_->setItem(r, 2, new QTableWidgetItem(Number(row.shape.c1, 4)));
        table_->setItem(r, 3, new QTableWidgetItem(Number(row.sigma, 4)));
        const auto setValues = [&](const auto& columns, int at) {
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const FormColumn& column = columns[k];
                const std::optional<double> value = column.value(row);
                table_->setItem(r, static_cast<int>(k) + at,
                                new QTableWidgetItem(value ? Number(*value, column.decimals) : QStringLiteral("нет")));
            }
        };
        setValues(kFormColumns, kFormColumnsAt);
        auto* rank = new QTableWidgetItem(row.limitRank ? QString::number(*row.limitRank) : QStringLiteral("нет"));
        if (row.noLimitReason)
            rank->setToolTip(QString::fromStdString(*row.noLimitReason));
        table_->setItem(r, kLimitRankAt, rank);
        setValues(kLimitColumns, kLimitColumnsAt);
    }
    const auto markBest = [this](const auto& columns, int at) {
        for (std::size_t k = 0; k < columns.size(); ++k)
            for (const std::size_t best : modalsynth::analysis::BestRows(rows_, columns[k])) {
                QTableWidgetItem* item = table_->item(static_cast<int>(best), static_cast<int>(k) + at);
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(QColor(220, 245, 220));
                item->setToolTip(QStringLiteral("лучшее в столбце"));
            }
    };
    markBest(kFormColumns, kFormColumnsAt);
    markBest(kLimitColumns, kLimitColumnsAt);

    QChart* chart = chartView_->chart();
    chart->removeAllSeries();
    // A removed axis is the caller's again: the chart no longer deletes it.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    QCategoryAxis* time = AddAxis(chart, QStringLiteral("t, с"), Qt::AlignBottom);
    QCategoryAxis* output = AddAxis(chart, QStringLiteral("y"), Qt::AlignLeft);
    QCategoryAxis* control = AddAxis(chart, QStringLiteral("u"), Qt::AlignRight);
    const double u0 = result.model.u0;
    double tEnd = 0, yLow = 0, yHigh = 1, uLow = -std::fabs(u0), uHigh = std::fabs(u0);
    const auto add = [&](QLineSeries* series, QCategoryAxis* axis) {
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(axis);
    };
    for (const FormRow& row : rows_) {
        if (row.limitResponse.empty())
            continue;
        const QColor colour = kFormColours[static_cast<std::size_t>(row.form)];
        auto* y = new QLineSeries;
        auto* u = new QLineSeries;
        y->setName(FormName(row.form) + QStringLiteral(", alfa = ") + Number(*row.u0LimitAlfa, 4));
        y->setPen(QPen(colour, 1.5));
        u->setPen(QPen(colour, 1, Qt::DashLine));
        const std::size_t stride = std::max<std::size_t>(1, row.limitResponse.size() / kCurvePoints);
        for (std::size_t i = 0; i < row.limitResponse.size(); i += stride) {
            const auto& point = row.limitResponse[i];
            y->append(point.t, point.y);
            u->append(point.t, point.u);
            tEnd = std::max(tEnd, point.t);
            yLow = std::min(yLow, point.y);
            yHigh = std::max(yHigh, point.y);
            uLow = std::min(uLow, point.u);
            uHigh = std::max(uHigh, point.u);
        }
        add(y, output);
        add(u, control);
    }
    for (const double limit : {u0, -u0}) {
        auto* line = new QLineSeries;
        line->setName(limit >= 0 ? QStringLiteral("±u0") : QString());
        line->setPen(QPen(Qt::black, 1, Qt::DotLine));
        line->append(0, limit);
        line->append(std::max(tEnd, 1e-9), limit);
        add(line, control);
    }
    // The legend names the patterns and the limit once.
    for (QLegendMarker* marker : chart->legend()->markers())
        marker->setVisible(!marker->label().isEmpty());
    legend_->Refresh();
    FitNicely(time, 0, std::max(tEnd, 1e-9));
    FitNicely(output, yLow, yHigh * 1.05);
    FitNicely(control, uLow * 1.05, uHigh * 1.05);

    SetCurrent(true);
    status_->setText(QStringLiteral("Файл: %1. Сравнено форм: %2.")
                         .arg(ShownPath(file_))
                         .arg(rows_.size()));
}
