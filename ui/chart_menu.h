// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chart_picture.h"

#include <QMenu>
#include <QWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <functional>

// Puts the picture of the chart on the clipboard.
void CopyChartPicture(QChartView* view);

// Writes the picture of the chart to `path` (atomically); an error box over
// `owner` on failure or when `path` is one of the inputs (OutputRefusal).
void SaveChartPicture(QWidget* owner, QChartView* view, const std::filesystem::path& path, PictureFormat format);

// The chart's context menu: copy to the clipboard, save as PNG or SVG under a
// name asked for, `fileName(extension)` proposed; a zoomable view's reset
// of the zoom. Opens on a right click.
QMenu* AttachChartMenu(QWidget* owner, QChartView* view, std::function<QString(const QString& extension)> fileName);
