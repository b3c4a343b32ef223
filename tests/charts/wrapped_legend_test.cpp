// SPDX-License-Identifier: GPL-3.0-or-later
// The legends of the design view's charts on Qt's offscreen platform: with
// eight stored designs and both overlays in a narrow view, every name is
// drawn whole, the entries stay inside the chart, apart, and below the plot.
#include "charts/pole_map_chart.h"
#include "charts/response_chart.h"
#include "charts/response_overlays.h"

#include <QGraphicsLineItem>
#include <QGraphicsTextItem>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtTest/QtTest>

namespace {

// The names a reader must find: the visible markers' labels, in order.
QStringList ExpectedNames(QChart* chart)
{
    QStringList names;
    for (QLegendMarker* marker : chart->legend()->markers())
        if (marker->isVisible() && !marker->label().isEmpty())
            names << marker->label();
    return names;
}

// The texts drawn in the scene: visible items that are not transparent.
QStringList DrawnTexts(QGraphicsScene* scene)
{
    QStringList texts;
    for (QGraphicsItem* item : scene->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible() && text->effectiveOpacity() > 0)
            texts << text->toPlainText().replace(QChar::LineSeparator, ' ');
    return texts;
}

void CheckLegend(QChartView& view, const WrappedLegend& legend)
{
    QChart* chart = view.chart();
    // The chart lays its plot out anew after the legend took its room.
    QTRY_VERIFY(!legend.Entries().empty() && legend.Entries().front().rect.top() >= chart->plotArea().bottom());
    const QStringList expected = ExpectedNames(chart);
    QVERIFY(!expected.isEmpty());
    QStringList shown;
    for (const WrappedLegend::Entry& entry : legend.Entries())
        shown << entry.label;
    QCOMPARE(shown, expected);
    const QStringList drawn = DrawnTexts(view.scene());
    for (const QString& name : expected)
        QVERIFY2(drawn.contains(name), qPrintable(name + " | " + drawn.join(" | ")));
    const QRectF plot = chart->plotArea();
    const std::vector<WrappedLegend::Entry>& entries = legend.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QRectF rect = entries[i].rect;
        QVERIFY2(rect.left() >= 0 && rect.right() <= chart->size().width(), qPrintable(entries[i].label));
        QVERIFY2(rect.top() >= plot.bottom() && rect.bottom() <= chart->size().height(),
                 qPrintable(QString("%1: %2..%3, plot to %4, chart %5").arg(entries[i].label).arg(rect.top()).arg(rect.bottom())
                                .arg(plot.bottom()).arg(chart->size().height())));
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY2(!rect.intersects(entries[j].rect), qPrintable(entries[i].label + " / " + entries[j].label));
    }
}

QString StoredName(int i)
{
    return QStringLiteral("Баттерворт, alfa = %1, запомнено %2").arg(11.25 + i).arg(i + 1);
}

}  // namespace

class WrappedLegendTest : public QObject {
    Q_OBJECT

private slots:
    void responseLegendKeepsEveryNameWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 520;
        QTest::newRow("wide") << 1100;
    }

    void responseLegendKeepsEveryNameWhole()
    {
        QFETCH(int, width);
        QChartView view;
        view.resize(width, 420);
        ResponseChart response(view.chart());
        ResponseOverlays overlays(response);
        ThinnedCurve y, u;
        for (int i = 0; i <= 100; ++i) {
            response.Row({i * 0.05, 1.0, 1.0, 2.0});
            y.Add({i * 0.05, 0.9});
            u.Add({i * 0.05, 1.5});
        }
        response.Publish();
        overlays.ShowClipped(y, u);
        overlays.ShowEnvelope({{0, 0, 0.1, 0, 1}, {5, 0.9, 1.1, 1, 2}});
        std::vector<ResponseChart::Overlay> stored;
        for (int i = 0; i < 8; ++i)
            stored.push_back({StoredName(i), QColor(i * 30, 0, 0), {{0, 0}, {5, 1}}, {{0, 1}, {5, 0}}});
        response.ShowOverlays(stored);
        view.show();
        QTRY_VERIFY(!view.chart()->plotArea().isEmpty());
        QTRY_VERIFY(!response.Legend().Entries().empty() &&
                    response.Legend().Entries().back().rect.bottom() <= view.chart()->size().height());
        CheckLegend(view, response.Legend());
        QVERIFY(ExpectedNames(view.chart()).contains(QStringLiteral("u (u ограничено)")));
        QVERIFY(ExpectedNames(view.chart()).contains(StoredName(7)));
    }

    // Each line's sample is drawn in its series' own pen (colour and style),
    // not in the theme's black its marker may keep.
    void lineSamplesTakeTheirSeriesPens()
    {
        QChartView view;
        view.resize(700, 420);
        ResponseChart response(view.chart());
        for (int i = 0; i <= 100; ++i)
            response.Row({i * 0.05, 1.0, 1.0, 2.0});
        response.Publish();
        view.show();
        QTRY_VERIFY(!response.Legend().Entries().empty());
        QList<QPair<QColor, Qt::PenStyle>> samples;
        for (QGraphicsItem* item : view.scene()->items())
            if (auto* line = dynamic_cast<QGraphicsLineItem*>(item); line && line->isVisible())
                samples << qMakePair(line->pen().color(), line->pen().style());
        for (const ResponseChart::Curve curve : {ResponseChart::kY, ResponseChart::kZ2, ResponseChart::kU, ResponseChart::kUpperLimit}) {
            const QPen pen = response.Series(curve)->pen();
            QVERIFY2(pen.color() != QColor(Qt::black), qPrintable(response.Series(curve)->name()));
            QVERIFY2(samples.contains(qMakePair(pen.color(), pen.style())), qPrintable(response.Series(curve)->name()));
        }
    }

    void poleMapLegendWrapsInANarrowView()
    {
        QChartView view;
        view.resize(300, 420);
        PoleMapChart map(view.chart());
        modalsynth::analysis::DesignReport report;
        report.alfa = 13;
        report.closedLoopPoles.push_back(modalsynth::analysis::DescribePole({-13, 0}));
        map.Show(report);
        std::vector<PoleMapChart::Overlay> stored;
        for (int i = 0; i < 8; ++i)
            stored.push_back({StoredName(i), QColor(0, i * 30, 0), {{-13, 0}}, {{-12, 1}}});
        map.ShowOverlays(stored);
        view.show();
        QTRY_VERIFY(!view.chart()->plotArea().isEmpty());
        QTRY_VERIFY(map.Legend().Entries().front().rect.left() >= 0 &&
                    map.Legend().Entries().back().rect.bottom() <= view.chart()->size().height());
        CheckLegend(view, map.Legend());
        QVERIFY(ExpectedNames(view.chart()).contains(QStringLiteral("с измерительными звеньями")));
        // Each stored name is wider than half the chart: one entry a row at least.
        QVERIFY(map.Legend().Entries().back().rect.top() > map.Legend().Entries().front().rect.bottom());
        // Narrower still: the names wrap at their words and stay whole.
        view.resize(200, 420);
        QTRY_VERIFY(map.Legend().Entries().back().rect.right() <= view.chart()->size().width());
        CheckLegend(view, map.Legend());
    }
};

QTEST_MAIN(WrappedLegendTest)
#include "wrapped_legend_test.moc"
