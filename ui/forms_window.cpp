// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/forms_window.h"
#include "ui/user_guide.h"

#include "charts/chart_style.h"
#include "charts/limit_responses_chart.h"
#include "analysis/parallel_for.h"
#include "model/step_response.h"
#include "charts/wrapped_legend.h"
#include "charts/zoomable_chart_view.h"
#include "ui/job_progress.h"
#include "ui/kept_inputs.h"
#include "ui/window_paths.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using modalsynth::analysis::FormColumn;
using modalsynth::analysis::FormRow;
using modalsynth::analysis::kFormColumns;
using modalsynth::analysis::kLimitColumns;

// Where the table's columns start: the pattern's four, kFormColumns, the
// place by e at the u0 limit, kLimitColumns.
constexpr int kFormColumnsAt = 4;
// The columns follow one another, so a longer kFormColumns shifts these by itself: with 6 entries
// the place would be column 10 and the limit columns would start at 11. The headings in the
// constructor must keep the same order.
constexpr int kLimitRankAt = kFormColumnsAt + static_cast<int>(kFormColumns.size());
constexpr int kLimitColumnsAt = kLimitRankAt + 1;

// The most points a curve of the chart gets: every n-th row of the run.
constexpr std::size_t kCurvePoints = 1000;

// The enum's value is the index into kPoleFormNames, so both must keep the same order. The size is
// passed because a string_view need not end in a zero.
QString FormName(modalsynth::PoleForm form)
{
    const std::string_view name = modalsynth::kPoleFormNames[static_cast<std::size_t>(form)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Fixed notation with a dot whatever the locale: 0.5 with 4 decimals gives "0.5000".
QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

}  // namespace

// The callback given to runs_ uses the widgets made in the body below; this holds because work is
// submitted only by Compare, once the window is built.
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
    // Stopping leaves the table and chart as they are, still greyed by Compare, since rows_
    // belongs to the last comparison that succeeded. The addition in brackets appears only if
    // there was one.
    progress_ = AttachJobProgress(this, runs_, [this] {
        runs_.Cancel();
        status_->setText(QStringLiteral("Сравнение остановлено") +
                         (rows_.empty() ? QString() : QStringLiteral(" (показан прежний результат)")));
    });
    layout->addWidget(progress_);

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("formsTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order here fixes what each column means: Show fills columns 0 to 3 by number and the
    // others from kFormColumnsAt, kLimitRankAt and kLimitColumnsAt.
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

// Starts a comparison and returns at once; the result comes back through Show. Until then the old
// result stays visible but greyed.
void FormsWindow::Compare(const modalsynth::analysis::Design& design)
{
    file_ = design.snapshot->file;
    KeepInputs(this, {file_});
    SetCurrent(false);
    status_->setText(QStringLiteral("Расчет по файлу %1…").arg(ShownPath(file_)));
    // Only the shared snapshot is captured, not the window, so the job touches no widget and its
    // data stays alive even if the design is replaced meanwhile.
    runs_.Submit([snapshot = design.snapshot](std::stop_token stop) {
        Result result;
        // CompareForms returns the rows and is also handed result.model, from which Show takes u0
        // for the chart.
        result.rows = modalsynth::analysis::CompareForms(snapshot->file, snapshot, result.model, true,
                                                         modalsynth::AvailableCores(), stop);
        return result;
    });
    progress_->Started();
}

// Changes the look alone: the contents stay, so an outdated result can still be read while a new
// one is computed or after one has failed.
void FormsWindow::SetCurrent(bool current)
{
    table_->setStyleSheet(current ? QString() : QStringLiteral("color: #909090"));
    chartView_->chart()->setOpacity(current ? 1.0 : 0.4);
}

void FormsWindow::Show(const RequestOutcome<Result>& outcome)
{
    // Counts every outcome handed in, failures included.
    ++shownCount_;
    // rows_, the table and the chart are left alone and stay greyed, because SetCurrent(true) is
    // reached only on success.
    if (!outcome.value) {
        status_->setText(QStringLiteral("Сравнение не выполнено: ") + outcome.failure +
                         (rows_.empty() ? QString() : QStringLiteral(" (показан прежний результат)")));
        return;
    }
    const Result& result = *outcome.value;
    rows_ = result.rows;

    // The table owns its items, and setItem deletes the one it replaces. New items in every cell
    // thus also clear the bold type, background and tooltips of the comparison before.
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const FormRow& row = rows_[i];
        const int r = static_cast<int>(i);
        auto* name = new QTableWidgetItem(FormName(row.form));
        name->setForeground(PatternColour(row.form));
        table_->setItem(r, 0, name);
        table_->setItem(r, 1, new QTableWidgetItem(Number(row.shape.c2, 4)));
        table_->setItem(r, 2, new QTableWidgetItem(Number(row.shape.c1, 4)));
        table_->setItem(r, 3, new QTableWidgetItem(Number(row.sigma, 4)));
        // Generic, so that it takes both column lists whatever their lengths. Entry k goes to
        // column at + k; a value the row does not have is shown as "нет".
        const auto setValues = [&](const auto& columns, int at) {
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const FormColumn& column = columns[k];
                const std::optional<double> value = column.value(row);
                table_->setItem(r, static_cast<int>(k) + at,
                                new QTableWidgetItem(value ? Number(*value, column.decimals) : QStringLiteral("нет")));
            }
        };
        setValues(kFormColumns, kFormColumnsAt);
        // A pattern without a place at the u0 limit still gets an item, whose tooltip gives the
        // reason when the row carries one.
        auto* rank = new QTableWidgetItem(row.limitRank ? QString::number(*row.limitRank) : QStringLiteral("нет"));
        if (row.noLimitReason)
            rank->setToolTip(QString::fromStdString(*row.noLimitReason));
        table_->setItem(r, kLimitRankAt, rank);
        setValues(kLimitColumns, kLimitColumnsAt);
    }
    // Must run after the loop above: it fetches items by position and changes them, so each cell
    // has to exist already. BestRows gives a list of rows, and every row in it is marked.
    const auto markBest = [this](const auto& columns, int at) {
        for (std::size_t k = 0; k < columns.size(); ++k)
            for (const std::size_t best : modalsynth::analysis::BestRows(rows_, columns[k])) {
                QTableWidgetItem* item = table_->item(static_cast<int>(best), static_cast<int>(k) + at);
                // font() returns a copy, so the bold one has to be set back on the item.
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(QColor(220, 245, 220));
                item->setToolTip(QStringLiteral("лучшее в столбце"));
            }
    };
    markBest(kFormColumns, kFormColumnsAt);
    markBest(kLimitColumns, kLimitColumnsAt);

    // u0 comes from the model of this result, so the chart matches its rows even if the file has
    // changed since.
    ShowLimitResponses(chartView_->chart(), rows_, result.model.u0, kCurvePoints);
    // Comes after the chart is filled, so that the legend is built from the new curves.
    legend_->Refresh();

    // Last of the display steps, so the grey is lifted only when the table, the marks and the
    // chart all show the new result.
    SetCurrent(true);
    status_->setText(QStringLiteral("Файл: %1. Сравнено форм: %2.")
                         .arg(ShownPath(file_))
                         .arg(rows_.size()));
}
