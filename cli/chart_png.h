#pragma once

#include "chart_recorder.h"

#include <string>

namespace modalsynth::cli {

// Draws the recorded points with the window's chart, at the window's chart
// size of 742 x 337, off screen, and writes the picture as PNG.
void WriteChartPng(const ChartRecorder& chart, const std::string& path, int argc, char** argv);

}  // namespace modalsynth::cli
