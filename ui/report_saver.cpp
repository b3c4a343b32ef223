#include "report_saver.h"

#include "alfa_text.h"
#include "file_store.h"
#include "message_presenter.h"
#include "null_sinks.h"
#include "report_charts.h"
#include "report_files.h"
#include "report_sections.h"
#include "step_response.h"

#include <QDate>
#include <QFileDialog>
#include <QMessageBox>

#include <exception>

using namespace modalsynth;

std::optional<std::filesystem::path> FileReportDialogs::AskReportPath(const QString& defaultName)
{
    const QString path = QFileDialog::getSaveFileName(parent_, QStringLiteral("Сохранить отчёт"), defaultName,
                                                      QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
    if (path.isEmpty())
        return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

void FileReportDialogs::ShowError(const QString& text)
{
    QMessageBox::critical(parent_, kApplicationTitle, text);
}

ReportSaver::ReportSaver(QWidget* window, std::unique_ptr<ReportDialogs> dialogs)
    : QObject(window), window_(window), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<FileReportDialogs>(window))
{
    progressDelay_.setSingleShot(true);
    progressDelay_.setInterval(300);
    connect(&progressDelay_, &QTimer::timeout, this, [this] {
        progress_ = new QProgressDialog(QStringLiteral("Составляю отчёт…"), QString(), 0, 0, window_);
        progress_->setWindowTitle(kApplicationTitle);
        progress_->setMinimumDuration(0);
        progress_->show();
    });
}

ReportSaver::~ReportSaver()
{
    if (writer_)
        writer_->wait();
}

QString ReportSaver::DefaultName(std::optional<float> alfa)
{
    return QStringLiteral("modalsynth-report-alfa%1-%2.pdf")
        .arg(alfa ? AlfaText(*alfa) : QStringLiteral("опт"), QDate::currentDate().toString(Qt::ISODate));
}

void ReportSaver::Save(const std::filesystem::path& parameterFile, std::optional<float> alfa,
                       std::optional<float> nameAlfa)
{
    const std::optional<std::filesystem::path> path = dialogs_->AskReportPath(DefaultName(alfa ? alfa : nameAlfa));
    if (!path)
        return;
    const QString shownPath = QString::fromStdString(path->string());
    std::error_code error;
    if (std::filesystem::equivalent(*path, parameterFile, error)) {
        dialogs_->ShowError(QStringLiteral("Отчёт не записан в %1: это файл параметров").arg(shownPath));
        return;
    }
    const unsigned generation = ++generation_;
    busy_ = true;
    if (!progress_)
        progressDelay_.start();
    const bool html = path->extension() == ".html" || path->extension() == ".htm";
    computer_.Submit([this, generation, parameterFile, alfa, path = *path, shownPath, html](std::stop_token stop) {
        try {
            NullLog log;
            auto content = std::make_shared<const report::ReportContent>(
                report::ComputeReport({parameterFile, alfa}, log, nullptr, stop));
            // The charts are widgets: drawn on the window's thread, then laid out off it.
            QMetaObject::invokeMethod(this, [this, generation, content, path, shownPath, html] {
                if (generation != generation_)
                    return;
                const report::ReportCharts charts = report::DrawReportCharts(*content);
                // One write at a time: a new one waits for the one before.
                if (writer_)
                    writer_->wait();
                writer_.reset(QThread::create([this, generation, content, charts, path, shownPath, html] {
                    QString failure;
                    try {
                        const report::ReportDocument document = report::BuildReport(*content);
                        const QByteArray bytes = html ? report::ReportHtml(document, charts)
                                                      : report::ReportPdf(document, charts, *content);
                        WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
                    } catch (const std::exception& error) {
                        failure = QString::fromStdString(error.what());
                    }
                    QMetaObject::invokeMethod(this, [this, generation, failure, shownPath] {
                        Finish(generation, failure, shownPath);
                    });
                }));
                writer_->start();
            });
        } catch (const RunCancelled&) {
        } catch (const std::exception& error) {
            const QString failure = QStringLiteral("Отчёт %1 не составлен: %2").arg(shownPath, QString::fromStdString(error.what()));
            QMetaObject::invokeMethod(this, [this, generation, failure, shownPath] { Finish(generation, failure, shownPath); });
        }
    });
}

void ReportSaver::Finish(unsigned generation, const QString& error, const QString& path)
{
    if (generation != generation_)
        return;
    busy_ = false;
    progressDelay_.stop();
    if (progress_)
        progress_->deleteLater();
    progress_ = nullptr;
    if (!error.isEmpty())
        dialogs_->ShowError(error);
    else
        emit Saved(path);
}
