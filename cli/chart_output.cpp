/*
 * Keeps a Qt application and one hidden chart view alive together, so the caller can fill the
 * chart between construction and Write. Write then renders that same view once for each path
 * given, and a missing path skips its format.
 */
#include "chart_output.h"

#include "chart_picture.h"
#include "output_file.h"

namespace modalsynth::cli {

ChartOutput::ChartOutput(int& argc, char** argv, QSize size)
{
    // Drawing needs an application object but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc, argv);
    view_ = std::make_unique<QChartView>();
    view_->setFrameShape(QFrame::NoFrame);
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->resize(size);
    view_->show();
}

ChartOutput::~ChartOutput()
{
    view_.reset();  // before the application
}

void ChartOutput::Write(const std::optional<std::string>& png, const std::optional<std::string>& svg)
{
    // Lets Qt handle pending layout and paint events, so the picture shows the chart's latest
    // state.
    QApplication::processEvents();
    for (const auto& [path, format] : {std::pair(png, PictureFormat::Png), std::pair(svg, PictureFormat::Svg)}) {
        if (!path)
            continue;
        const QByteArray bytes = ChartPicture(view_.get(), format);
        WriteOutputFile(*path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
}

}  // namespace modalsynth::cli
