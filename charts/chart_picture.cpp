// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_picture.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

QImage RenderChartImage(QChartView* view)
{
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view->render(&painter);
    return image;
}

QByteArray ChartPicture(QChartView* view, PictureFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Png) {
        RenderChartImage(view).save(&buffer, "PNG");
        return bytes;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(view->size());
    svg.setViewBox(QRect(QPoint(0, 0), view->size()));
    QPainter painter(&svg);
    painter.fillRect(QRect(QPoint(0, 0), view->size()), Qt::white);
    view->render(&painter);
    painter.end();
    return bytes;
}
