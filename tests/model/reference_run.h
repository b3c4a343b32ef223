// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The step-response run written out for the tests as its fifteen steps read,
// to check the tool against: every expression in long double (x87 extended
// precision), every result stored to float before the next step reads it.
// It shares no code with the tool.
#include <algorithm>
#include <cmath>
#include <vector>

namespace reference {

struct Plant {
    float x1, Ku, part, a2, a1;
    int factor;
    float tfinite;  // an integer in the parameter file
};

struct Row {
    float t, y, z2, u;
};

struct Run {
    float Ke = 0, b2 = 0, b1 = 0;
    std::vector<Row> rows;   // the start row, then one per completed pass
    bool completed = false;  // reached tfinite without E passing 10
    float e = 0, umax = 0, umin = 0;
};

struct Controller {
    float Ke, b2, b1;
};

// The modal controller of alfa for the plant.
inline Controller Design(const Plant& p, float alfa)
{
    using L = long double;
    const float Ke = float(L(alfa) * alfa * alfa * (L(p.a2) / p.Ku));
    return {Ke, float(3 / (L(alfa) * alfa) - p.a1 / (L(p.Ku) * Ke)), float(3 / L(alfa) - 1 / (L(p.Ku) * Ke))};
}

// The plant's step dt: part / factor.
inline float Step(const Plant& p) { return float((long double)(p.part) / p.factor); }

// The run of the plant under a given controller with a given step.
inline Run Simulate(const Plant& p, const Controller& c, float dt)
{
    using L = long double;
    Run r;
    r.Ke = c.Ke;
    r.b2 = c.b2;
    r.b1 = c.b1;

    float y = 0, y1 = 0, y2 = 0, z1 = 0, z1d = 0, z2 = 0, z2d = 0, zPrev1 = 0, zPrev2 = 0;
    float dz = 0, ddz = 0, u = 0, umax = 0, E = 0, t = 0;
    r.rows.push_back({0, 0, 0, 0});
    while (t < p.tfinite) {
        y = float(L(y1) * dt + y);                                                    // 1
        y1 = float(L(y2) * dt + y1);                                                  // 2
        y2 = float(((L(p.Ku) * u - y1) - L(p.a1) * y2) * (1 / L(p.a2)) * dt + y2);    // 3
        z1 = float(L(z1d) * dt + z1);                                                 // 4
        z1d = float((L(y) - z1) / p.part);                                            // 5
        z2 = float(L(z2d) * dt + z2);                                                 // 6
        z2d = float((L(z1) - z2) / p.part);                                           // 7
        dz = float((L(z2) - zPrev1) / dt);                                            // 8
        ddz = float(((L(z2) - 2 * L(zPrev1)) + zPrev2) / (L(dt) * dt));               // 9
        zPrev2 = zPrev1;                                                              // 10
        zPrev1 = z2;
        u = float((((1 - L(z2)) - L(r.b1) * dz) - L(r.b2) * ddz) * r.Ke);             // 11
        if (u > umax)                                                                 // 12
            umax = u;
        E = float(std::fabs(1 - L(y)) * dt + E);                                      // 13
        if (E > 10)                                                                   // 14
            return r;
        t = float(L(dt) + t);                                                         // 15
        r.umin = std::min(r.umin, u);
        r.rows.push_back({t, y, z2, u});
    }
    r.completed = true;
    r.e = float(L(E) * p.x1);
    r.umax = umax;
    return r;
}

// The run of alfa's modal controller with the plant's own step.
inline Run Simulate(const Plant& p, float alfa) { return Simulate(p, Design(p, alfa), Step(p)); }

}  // namespace reference
