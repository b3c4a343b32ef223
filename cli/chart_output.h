#pragma once

#include <QApplication>
#include <QtCharts/QChartView>

#include <memory>
#include <optional>
#include <string>

namespace modalsynth::cli {

// A chart drawn without a display, for the picture options: an offscreen
// application and one chart view of a fixed size.
class ChartOutput {
public:
    ChartOutput(int& argc, char** argv, QSize size);
    ~ChartOutput();

    QChart* Chart() { return view_->chart(); }
    // Writes the chart as PNG and/or SVG to the given files.
    void Write(const std::optional<std::string>& png, const std::optional<std::string>& svg);

private:
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QChartView> view_;
};

}  // namespace modalsynth::cli
