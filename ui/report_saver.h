// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/latest_request.h"
#include "report/report_charts.h"
#include "report/report_content.h"
#include "params/report_identity.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>

// Where the report goes, and how a failure is shown. Tests substitute their own.
class ReportDialogs {
public:
    virtual ~ReportDialogs() = default;
    // The file to write (.pdf or .html) offered as `defaultName`; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> AskReportPath(const QString& defaultName) = 0;
    virtual void ShowError(const QString& text) = 0;
    // The title block's fields, shown prefilled from the parameter file and
    // changed for this report only; nothing when the user cancels. By
    // default, the file's as they are.
    virtual std::optional<modalsynth::ReportIdentity> AskIdentity(const modalsynth::ReportIdentity& prefilled)
    {
        return prefilled;
    }
};

// The save dialog with PDF or HTML, and the error box.
class FileReportDialogs : public ReportDialogs {
public:
    explicit FileReportDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<std::filesystem::path> AskReportPath(const QString& defaultName) override;
    void ShowError(const QString& text) override;
    std::optional<modalsynth::ReportIdentity> AskIdentity(const modalsynth::ReportIdentity& prefilled) override;

private:
    QPointer<QWidget> parent_;
};

// "Отчёт…": asks where, then computes the report (the sweep and the design)
// off the window's thread, draws its charts on it, and lays out and writes
// the file (PDF or HTML by its extension) off it again, atomically. A
// progress mark with a stop button shows when the work takes more than 0.3 s; the latest
// request wins, and nothing on the window's thread waits for the work. A
// failure names the file and the reason.
class ReportSaver : public QObject {
    Q_OBJECT

public:
    // `dialogs` null: the real save dialog and error box.
    ReportSaver(QWidget* window, std::unique_ptr<ReportDialogs> dialogs);
    ~ReportSaver() override;

    // The report of the request's design; `nameAlfa` is the alfa the default
    // file name shows, when known.
    // The title block's fields are asked first, prefilled from the request's
    // snapshot (or its own identity, when it has one).
    void Save(modalsynth::report::ReportRequest request, std::optional<float> nameAlfa);
    bool Busy() const { return computer_.Busy() || writer_.Busy(); }
    // "Остановить" of the progress mark: the report asked for is dropped, no file written.
    void Stop();
    void SetDialogs(std::unique_ptr<ReportDialogs> dialogs) { dialogs_ = std::move(dialogs); }

    // The default file name: modalsynth-report-alfa<alfa>-<date>.pdf, with
    // the variant and the student before alfa when the title block names
    // them ("modalsynth-report-вариант07-Иванов_И._И.-alfa13-…"), so that a
    // teacher's folder of hand-ins sorts by variant and tells whose each is.
    static QString DefaultName(std::optional<float> alfa, const modalsynth::ReportIdentity& identity = {});

signals:
    // The report was written to `path`.
    void Saved(const QString& path);

private:
    // A report on its way to its file.
    struct Target {
        std::filesystem::path path;
        QString shownPath;
        bool html;
    };
    void Computed(const RequestOutcome<modalsynth::report::ReportContent>& outcome);
    void Written(const RequestOutcome<Target>& outcome);
    void Finish(const QString& error, const QString& path);
    void HideProgress();

    QWidget* window_;
    std::unique_ptr<ReportDialogs> dialogs_;
    QTimer progressDelay_;
    QPointer<QProgressDialog> progress_;
    Target target_;  // of the latest request
    // Last: their threads end first. The writer's thread has the event
    // dispatcher that the text layout's timers need.
    LatestRequest<modalsynth::report::ReportContent> computer_;
    LatestRequest<Target> writer_;
};
