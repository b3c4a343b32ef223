// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chart_picture.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace {

// The SVG without its text elements that hold only white space (a title's
// empty second line): drawn into a PDF, each became a closed path without a
// start, which PDF readers report as an error.
QByteArray WithoutBlankTexts(const QByteArray& svg)
{
    static const QRegularExpression blank(QStringLiteral("<text[^>]*>[\\s\\x{a0}]*</text>"));
    return QString::fromUtf8(svg).remove(blank).toUtf8();
}

// The SVG without the groups that draw nothing: Qt writes one with the
// painter's state for every state change, and the charts' pictures were
// mostly these.
QByteArray WithoutEmptyGroups(const QByteArray& svg)
{
    static const QRegularExpression empty(QStringLiteral("<g [^>]*>\\s*</g>\\s*"));
    return QString::fromUtf8(svg).remove(empty).toUtf8();
}

}  // namespace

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
    // The texts were laid out for the view's resolution: the picture's font
    // sizes follow it, so that a text drawn from the picture keeps its width
    // (at the generator's default of 72 dpi a title's pieces stood apart).
    svg.setResolution(view->logicalDpiX());
    QPainter painter(&svg);
    painter.fillRect(QRect(QPoint(0, 0), view->size()), Qt::white);
    view->render(&painter);
    painter.end();
    return WithoutEmptyGroups(WithoutBlankTexts(bytes));
}
