// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QtCharts/QChartView>

// Pictures of a chart view, drawn afresh: what the view shows, whatever
// covers it on the screen.
enum class PictureFormat { Png, Svg };

// The chart as an image of the view's size, on white.
QImage RenderChartImage(QChartView* view);

// The chart as the bytes of a PNG or SVG file.
QByteArray ChartPicture(QChartView* view, PictureFormat format);
