// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCharts/QCategoryAxis>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>

// Checks what a reader needs of an axis: labels at consecutive multiples of
// one step of the form {1, 2, 2.5, 5} × 10^k, each printed with exactly the
// decimals that step needs (worked out here from the step's digits).
inline void CheckNiceLabels(QCategoryAxis* axis)
{
    const QStringList labels = axis->categoriesLabels();
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(' ')));
    const double step = labels[1].toDouble() - labels[0].toDouble();
    const double exponent = std::floor(std::log10(step) + 1e-9);
    const double mantissa = step / std::pow(10.0, exponent);
    const bool nice = std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                      std::fabs(mantissa - 2.5) < 1e-6 || std::fabs(mantissa - 5) < 1e-6;
    QVERIFY2(nice, qPrintable(labels.join(' ')));
    // 2.5 × 10^k needs one decimal more than 10^k.
    const int decimals = std::max(0, static_cast<int>(-exponent) + (std::fabs(mantissa - 2.5) < 1e-6 ? 1 : 0));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const double value = labels[i].toDouble();
        QCOMPARE(axis->endValue(labels[i]), value);
        QVERIFY2(std::fabs(value / step - std::round(value / step)) < 1e-6, qPrintable(labels[i]));
        const double tick = std::round(value / step) * step;
        QCOMPARE(labels[i], QString::number(tick == 0 ? 0.0 : tick, 'f', decimals));
        if (i > 0)
            QVERIFY(std::fabs(value - labels[i - 1].toDouble() - step) < step * 1e-6);
    }
    QVERIFY(axis->min() <= labels.first().toDouble() + step * 1e-9);
    QVERIFY(axis->max() >= labels.last().toDouble() - step * 1e-9);
}

