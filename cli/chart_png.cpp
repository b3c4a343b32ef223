#include "chart_png.h"

#include "exceptions.h"
#include "modal_chart.h"

#include <QApplication>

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
    for (int index = 0; index < ChartRecorder::kSeriesCount; ++index)
        for (const ChartPoint& point : recorded.Series(index))
            chart.AddPoint(index, point.x, point.y, point.colour);
    chart.Publish();
    view.setFrameShape(QFrame::NoFrame);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(kChartWidth, kChartHeight);
    view.show();
    QApplication::processEvents();

    if (!RenderChartImage(&view).save(QString::fromStdString(path), "PNG"))
        throw Exception("Cannot write " + path);
}

}  // namespace modalsynth::cli
