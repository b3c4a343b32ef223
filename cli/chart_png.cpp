/*
 * Replays recorded points into a chart built on the spot, renders it and writes the PNG bytes in
 * one call. The picture is encoded in memory first, so an encoding failure throws before
 * WriteOutputFile is reached.
 */
#include "chart_png.h"

#include "exceptions.h"
#include "modal_chart.h"
#include "output_file.h"

#include <QApplication>
#include <QBuffer>

namespace modalsynth::cli {
namespace {

constexpr int kChartWidth = 742;
constexpr int kChartHeight = 337;

}  // namespace

void WriteChartPng(const ChartRecorder& recorded, const std::string& path, int argc, char** argv)
{
    // Drawing needs an application object but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QChartView view;
    ModalChart chart(view.chart());
    // Points go in series by series, so the order between different series is not kept, only the
    // order within each one.
    for (int index = 0; index < ChartRecorder::kSeriesCount; ++index)
        for (const ChartPoint& point : recorded.Series(index))
            chart.AddPoint(index, point.x, point.y, point.colour);
    chart.Publish();
    view.setFrameShape(QFrame::NoFrame);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(kChartWidth, kChartHeight);
    view.show();
    // The resize and show above queue events that must run before rendering.
    QApplication::processEvents();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!RenderChartImage(&view).save(&buffer, "PNG"))
        throw Exception("Cannot encode the chart for " + path);
    WriteOutputFile(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

}  // namespace modalsynth::cli
