// SPDX-License-Identifier: GPL-3.0-or-later
// The module that draws the command line's pictures with the window's own
// charts, offscreen. Qt's diagnostics are dropped: the command line's
// standard error carries only its own messages.
#include "pictures/picture_module.h"

#include "charts/chart_picture.h"
#include "charts/modal_chart.h"
#include "report/report_files.h"
#include "report/report_sections.h"
#include "report/report_verification.h"
#include "charts/response_chart.h"

#include <QApplication>
#include <QtCharts/QChartView>

#include <memory>

namespace modalsynth::pictures {
namespace {

constexpr QSize kSweepChartSize(742, 337);   // the window's sweep chart
constexpr QSize kResponseChartSize(742, 400);

void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// The application object that drawing needs, on no display.
class OffscreenApplication {
public:
    OffscreenApplication()
    {
        // Both calls must come before the QApplication constructor: it picks the platform plugin
        // from the environment and may already print messages.
        qInstallMessageHandler(DropQtMessage);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }

private:
    // Fourteen characters and the terminating zero fill the 15 bytes.
    char name_[15] = "modalsynth-cli";
    char* argv_[2] = {name_, nullptr};
    // QApplication takes argc by reference and keeps using argc and argv, so these members stand
    // before application_ and outlive it.
    int argc_ = 1;
    std::unique_ptr<QApplication> application_;
};

// An offscreen application and one chart view of a fixed size.
class Canvas {
public:
    explicit Canvas(QSize size)
    {
        view_ = std::make_unique<QChartView>();
        view_->setFrameShape(QFrame::NoFrame);
        // With this attribute show() still makes the widget visible to Qt, so it is laid out at
        // its size, but no window is mapped.
        view_->setAttribute(Qt::WA_DontShowOnScreen);
        view_->resize(size);
        view_->show();
    }
    ~Canvas() { view_.reset(); }  // before the application

    QChart* Chart() { return view_->chart(); }

    Pictures Draw(Formats formats)
    {
        // Delivers the pending resize, show and layout events, so that the picture is taken of a
        // chart laid out at its final size.
        QApplication::processEvents();
        Pictures pictures;
        if (formats.png)
            pictures.png = Bytes(PictureFormat::Png);
        if (formats.svg)
            pictures.svg = Bytes(PictureFormat::Svg);
        return pictures;
    }

private:
    std::string Bytes(PictureFormat format)
    {
        const QByteArray bytes = ChartPicture(view_.get(), format);
        // The explicit length keeps zero bytes, which a PNG contains; a plain C string would end
        // at the first one.
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    // Declared before view_, because a widget can only be created once the application exists.
    OffscreenApplication application_;
    std::unique_ptr<QChartView> view_;
};

Pictures Sweep(const ChartRecorder& recorded, const SweepMarks& marks, Formats formats)
{
    Canvas canvas(kSweepChartSize);
    ModalChart chart(canvas.Chart());
    for (int index = 0; index < ChartRecorder::kSeriesCount; ++index)
        for (const ChartPoint& point : recorded.Series(index))
            chart.AddPoint(index, point.x, point.y, point.colour);
    if (marks.optimum)
        chart.MarkOptimum(marks.optimum->alfa, marks.optimum->e);
    chart.ShowSweepChecks(marks.checks);
    chart.Publish();
    return canvas.Draw(formats);
}

class Response : public ResponsePicture {
public:
    // canvas_ is declared before chart_, which draws into the canvas's QChart; u0 is set before
    // the first row arrives.
    explicit Response(double u0) : canvas_(kResponseChartSize), chart_(canvas_.Chart()) { chart_.Clear(u0); }
    void Row(const analysis::TrajectoryRow& row) override { chart_.Row(row); }
    Pictures Draw(Formats formats) override
    {
        chart_.Publish();
        return canvas_.Draw(formats);
    }

private:
    Canvas canvas_;
    ResponseChart chart_;
};

// The object owns a QApplication until it is deleted, and Qt allows one at a time: delete it
// before calling any other function of the table.
ResponsePicture* NewResponse(double u0)
{
    return new Response(u0);
}

ReportFiles Report(const report::ReportContent& content, ReportFormats formats)
{
    OffscreenApplication application;
    const report::ReportDocument document = report::BuildReport(content);
    // Drawn once and used for both formats.
    const report::ReportCharts charts = report::DrawReportCharts(content);
    auto bytes = [](const QByteArray& file) { return std::string(file.constData(), static_cast<std::size_t>(file.size())); };
    ReportFiles files;
    if (formats.pdf)
        files.pdf = bytes(report::ReportPdf(document, charts, content));
    if (formats.html)
        files.html = bytes(report::ReportHtml(document, charts, content));
    return files;
}

report::ReportVerification Verify(const std::filesystem::path& file)
{
    OffscreenApplication application;  // for the poppler tools' processes
    return report::VerifyReport(file);
}

// Initialised by position, so the order must follow the fields of PictureModule.
const PictureModule kModule{Sweep, NewResponse, Report, Verify};

}  // namespace
}  // namespace modalsynth::pictures

// C linkage keeps the symbol unmangled, equal to the string in kPictureModuleVersionEntry by which
// it is looked up.
extern "C" __attribute__((visibility("default"))) const char* modalsynth_picture_module_version()
{
    return modalsynth::pictures::kPictureModuleVersion;
}

extern "C" __attribute__((visibility("default"))) const modalsynth::pictures::PictureModule* modalsynth_picture_module()
{
    // The table has static storage: the caller must not delete it, and it is valid only while the
    // module stays loaded.
    return &modalsynth::pictures::kModule;
}
