// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/report_saver.h"

#include "charts/alfa_text.h"
#include "params/file_store.h"
#include "ui/message_presenter.h"
#include "engine/null_sinks.h"
#include "report/report_charts.h"
#include "report/report_files.h"
#include "report/report_sections.h"
#include "model/step_response.h"
#include "params/parameter_table.h"
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QFileDialog>
#include <QMessageBox>
#include "ui/kept_inputs.h"
#include "ui/window_paths.h"


using namespace modalsynth;

// Takes a report from the user's choices to a file in stages. Save asks for the title block and
// the path, then submits the calculation to computer_; Computed draws the charts and submits
// layout and writing to writer_; Written ends in Finish, which either shows the error or emits
// Saved. target_ describes the latest request and is set before the calculation is submitted,
// since the later stages read it. The prompts and the error box come from the dialog class defined
// here.
std::optional<std::filesystem::path> FileReportDialogs::AskReportPath(const QString& defaultName)
{
    return AskSaveFile(parent_, QStringLiteral("Сохранить отчёт"), defaultName, QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
}

void FileReportDialogs::ShowError(const QString& text)
{
    ShowErrorBox(parent_, text);
}

std::optional<ReportIdentity> FileReportDialogs::AskIdentity(const ReportIdentity& prefilled)
{
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Титульный лист отчёта"));
    auto* form = new QFormLayout(&dialog);
    ReportIdentity identity = prefilled;
    // Pairs each edit with the identity member it was filled from, so the texts can be copied back
    // on acceptance. The pointers lead into the local `identity`, which has to outlive the list.
    std::vector<std::pair<QLineEdit*, std::string*>> fields;
    for (const ParameterSpec& spec : kParameterTable) {
        // spec.text is a pointer to a ReportIdentity member; parameters where it is null have no
        // place on the title page.
        if (spec.text == nullptr)
            continue;
        auto* edit = new QLineEdit(QString::fromStdString(identity.*spec.text), &dialog);
        edit->setObjectName(QStringLiteral("identity_") + QString::fromUtf8(spec.key.data(), static_cast<qsizetype>(spec.key.size())));
        form->addRow(QString::fromUtf8(spec.label.data(), static_cast<qsizetype>(spec.label.size())), edit);
        fields.emplace_back(edit, &(identity.*spec.text));
    }
    form->addRow(new QLabel(QStringLiteral("Изменения относятся только к этому отчёту."), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    for (const auto& [edit, field] : fields)
        *field = edit->text().toStdString();
    return identity;
}

ReportSaver::ReportSaver(QWidget* window, std::unique_ptr<ReportDialogs> dialogs)
    : QObject(window),
      window_(window),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<FileReportDialogs>(window)),
      computer_([this](const auto& outcome) { Computed(outcome); }),
      writer_([this](const auto& outcome) { Written(outcome); })
{
    // Fires once per start; a report finished within 300 ms stops the timer through HideProgress,
    // and no dialog is ever built.
    progressDelay_.setSingleShot(true);
    progressDelay_.setInterval(300);
    connect(&progressDelay_, &QTimer::timeout, this, [this] {
        // A range of 0 to 0 makes Qt show a busy indicator, since the work reports no amount done.
        progress_ = new QProgressDialog(QStringLiteral("Составляю отчёт…"), QStringLiteral("Остановить"), 0, 0, window_);
        progress_->setObjectName(QStringLiteral("reportProgress"));
        progress_->setWindowTitle(kApplicationTitle);
        progress_->setMinimumDuration(0);
        connect(progress_, &QProgressDialog::canceled, this, &ReportSaver::Stop);
        progress_->show();
    });
}

ReportSaver::~ReportSaver() = default;

QString ReportSaver::DefaultName(std::optional<float> alfa, const modalsynth::ReportIdentity& identity)
{
    // A field as part of a file name: white space as "_", no folder separators
    // or characters other systems refuse in names.
    const auto part = [](const std::string& field) {
        // simplified() trims the ends and folds inner runs of white space into one space, so " a
        // b " becomes "a_b".
        QString text = QString::fromStdString(field).simplified().replace(QChar(' '), QChar('_'));
        text.remove(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|\x{0}-\x{1f}\x{7f}])")));
        return text.left(60);
    };
    QString who;
    if (const QString variant = part(identity.variant); !variant.isEmpty())
        who += QStringLiteral("вариант") + variant + QChar('-');
    if (const QString student = part(identity.student); !student.isEmpty())
        who += student + QChar('-');
    // The three-argument arg() fills the places in one pass, so a "%2" typed into a field stays as
    // text. Without an alfa the name says "опт".
    return QStringLiteral("modalsynth-report-%1alfa%2-%3.pdf")
        .arg(who, alfa ? AlfaText(*alfa) : QStringLiteral("опт"), QDate::currentDate().toString(Qt::ISODate));
}

// A cancelled dialog or a refused path returns before target_ and the workers are touched, so a
// report already under way goes on.
void ReportSaver::Save(report::ReportRequest request, std::optional<float> nameAlfa)
{
    // The snapshot must not be null even when the request has an identity of its own: value_or
    // evaluates its argument first.
    request.identity = dialogs_->AskIdentity(request.identity.value_or(ReadReportIdentity(request.design.snapshot->text)));
    if (!request.identity)
        return;
    const std::optional<std::filesystem::path> path =
        dialogs_->AskReportPath(DefaultName(request.alfaGiven ? std::optional(request.design.alfa) : nameAlfa, *request.identity));
    if (!path)
        return;
    const QString shownPath = ShownPath(*path);
    // The report reads the design's parameter file.
    KeepInputs(this, {request.design.snapshot->file});
    if (const std::optional<QString> refusal = OutputRefusal(*path)) {
        dialogs_->ShowError(QStringLiteral("Отчёт не записан: ") + *refusal);
        return;
    }
    // Only the extensions .html and .htm choose HTML; with anything else the report is laid out as
    // PDF.
    target_ = {*path, shownPath, path->extension() == ".html" || path->extension() == ".htm"};
    // The previous report may already be in its second stage, which submitting to computer_ alone
    // would not stop.
    writer_.Cancel();
    // A mark already on the screen stays for the new report instead of going through the delay
    // again.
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
    // Takes a copy of target_, because a later Save may change the member while this job is still
    // writing.
    writer_.Submit([content, charts, target = target_](std::stop_token stop) {
        const report::ReportDocument document = report::BuildReport(*content);
        const QByteArray bytes =
            target.html ? report::ReportHtml(document, charts, *content) : report::ReportPdf(document, charts, *content);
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
    // Both are cancelled, as the report may be in either stage.
    computer_.Cancel();
    writer_.Cancel();
    HideProgress();
}

void ReportSaver::HideProgress()
{
    // Without this a pending delay would bring up the mark after the work has ended.
    progressDelay_.stop();
    // Deleted later, not at once: Stop can be running from this dialog's own canceled signal.
    if (progress_)
        progress_->deleteLater();
    // Cleared by hand, since the QPointer turns null only at the actual deletion and Save tests it
    // before that.
    progress_ = nullptr;
}

// An empty `error` means success.
void ReportSaver::Finish(const QString& error, const QString& path)
{
    HideProgress();
    if (!error.isEmpty())
        dialogs_->ShowError(error);
    else
        emit Saved(path);
}
