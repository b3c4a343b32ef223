// SPDX-License-Identifier: GPL-3.0-or-later
// The stored designs over the design view's charts: only the visible ones,
// each named as stored and in the colour of its place in the list (a hidden
// one keeps its colour for when it shows again), its y and u against t and
// its poles as (Re, Im); and a drawn curve kept as a stored design's points.
#include "charts/stored_design_curves.h"
#include "ui/stored_designs_panel.h"

#include <QtTest/QtTest>

namespace {

using modalsynth::analysis::StoredDesign;

StoredDesign Design(const char* name, bool visible, double scale)
{
    StoredDesign design;
    design.name = name;
    design.visible = visible;
    design.y = {{0, 0}, {0.5, scale}};
    design.u = {{0, 2 * scale}, {0.5, -scale}};
    design.designPoles = {{-scale, 0}, {-scale, scale}, {-scale, -scale}};
    design.truePoles = {{-2 * scale, 0.25}};
    return design;
}

}  // namespace

class StoredDesignCurvesTest : public QObject {
    Q_OBJECT

private slots:
    void onlyVisibleDesignsAreDrawnInTheColourOfTheirPlace()
    {
        const std::vector<StoredDesign> designs{Design("первый", true, 1), Design("скрытый", false, 2),
                                                Design("третий", true, 3)};
        const StoredDesignOverlays overlays = OverlaysOf(designs);
        QCOMPARE(overlays.curves.size(), 2u);
        QCOMPARE(overlays.poles.size(), 2u);

        QCOMPARE(overlays.curves[0].name, QStringLiteral("первый"));
        QCOMPARE(overlays.curves[0].colour, StoredDesignsPanel::Colour(0));
        QCOMPARE(overlays.curves[0].y, (QList<QPointF>{{0, 0}, {0.5, 1}}));
        QCOMPARE(overlays.curves[0].u, (QList<QPointF>{{0, 2}, {0.5, -1}}));

        QCOMPARE(overlays.curves[1].name, QStringLiteral("третий"));
        QCOMPARE(overlays.curves[1].colour, StoredDesignsPanel::Colour(2));
        QCOMPARE(overlays.curves[1].y, (QList<QPointF>{{0, 0}, {0.5, 3}}));

        QCOMPARE(overlays.poles[1].name, QStringLiteral("третий"));
        QCOMPARE(overlays.poles[1].colour, StoredDesignsPanel::Colour(2));
        QCOMPARE(overlays.poles[1].design, (QList<QPointF>{{-3, 0}, {-3, 3}, {-3, -3}}));
        QCOMPARE(overlays.poles[1].truePoles, (QList<QPointF>{{-6, 0.25}}));
        QVERIFY(overlays.curves[0].colour != overlays.curves[1].colour);
    }

    void noDesignsDrawNothing()
    {
        const StoredDesignOverlays overlays = OverlaysOf({});
        QVERIFY(overlays.curves.empty());
        QVERIFY(overlays.poles.empty());
    }

    void aFewDrawnPointsAreKeptAsTheyAre()
    {
        ThinnedCurve curve;
        for (const QPointF point : {QPointF(0, 1), QPointF(0.25, -2), QPointF(0.5, 3)})
            curve.Add(point);
        const std::vector<StoredDesign::Point> points = StoredPoints(curve);
        QCOMPARE(points.size(), 3u);
        QCOMPARE(points[0], (StoredDesign::Point{0, 1}));
        QCOMPARE(points[1], (StoredDesign::Point{0.25, -2}));
        QCOMPARE(points[2], (StoredDesign::Point{0.5, 3}));
    }
};

QTEST_MAIN(StoredDesignCurvesTest)
#include "stored_design_curves_test.moc"
