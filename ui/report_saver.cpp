#include "report_saver.h"

#include "alfa_text.h"
#include "file_store.h"
#include "kept_inputs.h"
#include "message_presenter.h"
#include "null_sinks.h"
#include "report_charts.h"
#include "report_files.h"
#include "report_sections.h"
#include "step_response.h"
#include "window_paths.h"

#include <QDate>


using namespace modalsynth;

std::optional<std::filesystem::path> FileReportDialogs::AskReportPath(const QString& defaultName)
{
    return AskSaveFile(parent_, QStringLiteral("Сохранить отчёт"), defaultName, QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
}

void FileReportDialogs::ShowError(const QString& text)
{
    ShowErrorBox(parent_, text);
}

ReportSaver::ReportSaver(QWidget* window, std::unique_ptr<ReportDialogs> dialogs)
    : QObject(window),
      window_(window),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<FileReportDialogs>(window)),
      computer_([this](const auto& outcome) { Computed(outcome); }),
      writer_([this](const auto& outcome) { Written(outcome); })
{
    progressDelay_.setSingleShot(true);
    progressDelay_.setInterval(300);
    connect(&progressDelay_, &QTimer::timeout, this, [this] {
        progress_ = new QProgressDialog(QStringLiteral("Составляю отчёт…"), QStringLiteral("Остановить"), 0, 0, window_);
        progress_->setObjectName(QStringLiteral("reportProgress"));
        progress_->setWindowTitle(kApplicationTitle);
        progress_->setMinimumDuration(0);
        connect(progress_, &QProgressDialog::canceled, this, &ReportSaver::Stop);
        progress_->show();
    });
}

ReportSaver::~ReportSaver() = default;

QString ReportSaver::DefaultName(std::optional<float> alfa)
{
    return QStringLiteral("modalsynth-report-alfa%1-%2.pdf")
        .arg(alfa ? AlfaText(*alfa) : QStringLiteral("опт"), QDate::currentDate().toString(Qt::ISODate));
}

void ReportSaver::Save(const report::ReportRequest& request, std::optional<float> nameAlfa)
{
    const std::optional<std::filesystem::path> path =
        dialogs_->AskReportPath(DefaultName(request.alfaGiven ? std::optional(request.design.alfa) : nameAlfa));
    if (!path)
        return;
    const QString shownPath = ShownPath(*path);
    // The report reads the design's parameter file.
    KeepInputs(this, {request.design.snapshot->file});
    if (const std::optional<QString> refusal = OutputRefusal(*path)) {
        dialogs_->ShowError(QStringLiteral("Отчёт не записан: ") + *refusal);
        return;
    }
    target_ = {*path, shownPath, path->extension() == ".html" || path->extension() == ".htm"};
    writer_.Cancel();
    if (!progress_)
        progressDelay_.start();
    computer_.Submit([request](std::stop_token stop) {
        NullLog log;
        return report::ComputeReport(request, log, stop);
    });
}

// The charts are widgets: drawn on the window's thread, then laid out and
// written off it.
void ReportSaver::Computed(const RequestOutcome<report::ReportContent>& outcome)
{
    if (!outcome.value) {
        Finish(QStringLiteral("Отчёт %1 не составлен: %2").arg(target_.shownPath, outcome.failure), target_.shownPath);
        return;
    }
    const std::shared_ptr<const report::ReportContent> content = outcome.value;
    const report::ReportCharts charts = report::DrawReportCharts(*content);
    writer_.Submit([content, charts, target = target_](std::stop_token stop) {
        const report::ReportDocument document = report::BuildReport(*content);
        const QByteArray bytes =
            target.html ? report::ReportHtml(document, charts) : report::ReportPdf(document, charts, *content);
        // Stopped while it was laid out: the file is not written.
        if (stop.stop_requested())
            throw RunCancelled{};
        WriteFileAtomically(target.path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        return target;
    });
}

void ReportSaver::Written(const RequestOutcome<Target>& outcome)
{
    Finish(outcome.value ? QString() : QStringLiteral("Отчёт %1 не записан: %2").arg(target_.shownPath, outcome.failure),
           target_.shownPath);
}

void ReportSaver::Stop()
{
    computer_.Cancel();
    writer_.Cancel();
    HideProgress();
}

void ReportSaver::HideProgress()
{
    progressDelay_.stop();
    if (progress_)
        progress_->deleteLater();
    progress_ = nullptr;
}

void ReportSaver::Finish(const QString& error, const QString& path)
{
    HideProgress();
    if (!error.isEmpty())
        dialogs_->ShowError(error);
    else
        emit Saved(path);
}
