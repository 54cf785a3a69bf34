#!/usr/bin/env python3
"""Independent reference values of the exact (Wexler 1992) rectangular-source solution.

Evaluates the integral in 30-digit arithmetic with mpmath (tanh-sinh quadrature, split at the peak
of the longitudinal kernel), with nothing shared with the C++ code, and writes
data/exact-reference.json. Points near the source plane (x of a foot or less), where the kernel is
a spike at tau ~ x^2/(6 Dx) with a tau^(-3/2) tail over many decades, are integrated over log(tau)
instead, split at every decade; both ways must agree where both work (checked at x = 1 ft).
Run: python3 tests/model/exact_reference.py (python3-mpmath).
"""
import json
import os

import mpmath as mp

mp.mp.dps = 30


def exact(vp, ax, ay, az, t, lam, Ys, Zs, C0, Ks, x, y, z):
    vp, ax, ay, az, t, lam, Ys, Zs, C0, Ks, x, y, z = map(mp.mpf, (vp, ax, ay, az, t, lam, Ys, Zs, C0, Ks, x, y, z))
    Dx, Dy, Dz = ax * vp, ay * vp, az * vp

    def f(tau):
        k = tau ** mp.mpf(-1.5) * mp.exp((Ks - lam) * tau - (x - vp * tau) ** 2 / (4 * Dx * tau))
        Y = mp.erfc((y - Ys / 2) / (2 * mp.sqrt(Dy * tau))) - mp.erfc((y + Ys / 2) / (2 * mp.sqrt(Dy * tau)))
        Z = mp.erfc((z - Zs) / (2 * mp.sqrt(Dz * tau))) - mp.erfc((z + Zs) / (2 * mp.sqrt(Dz * tau)))
        return k * Y * Z

    q = vp ** 2 + 4 * Dx * (lam - Ks)
    pts = [mp.mpf(0)]
    if q > 0:
        peak = x / mp.sqrt(q)
        sigma = mp.sqrt(2 * Dx * peak ** 3) / x
        for k in (-10, -3, 0, 3, 10):
            c = peak + k * sigma
            if pts[-1] < c < t:
                pts.append(c)
    pts.append(t)
    integral = mp.quad(f, pts, maxdegree=10)
    return C0 * x / (8 * mp.sqrt(mp.pi * Dx)) * mp.exp(-Ks * t) * integral


def exact_near_source(vp, ax, ay, az, t, lam, Ys, Zs, C0, Ks, x, y, z, degree=10, peak_splits=False):
    """The same integral over s = log(tau): tau^(-3/2) dtau = tau^(-1/2) ds. With peak_splits, also
    split at the peak and 3 and 10 of its widths either side (far from the source, where the peak is
    narrow in log(tau))."""
    vp, ax, ay, az, t, lam, Ys, Zs, C0, Ks, x, y, z = map(mp.mpf, (vp, ax, ay, az, t, lam, Ys, Zs, C0, Ks, x, y, z))
    Dx, Dy, Dz = ax * vp, ay * vp, az * vp

    def f(s):
        tau = mp.exp(s)
        k = tau ** mp.mpf(-0.5) * mp.exp((Ks - lam) * tau - (x - vp * tau) ** 2 / (4 * Dx * tau))
        Y = mp.erfc((y - Ys / 2) / (2 * mp.sqrt(Dy * tau))) - mp.erfc((y + Ys / 2) / (2 * mp.sqrt(Dy * tau)))
        Z = mp.erfc((z - Zs) / (2 * mp.sqrt(Dz * tau))) - mp.erfc((z + Zs) / (2 * mp.sqrt(Dz * tau)))
        return k * Y * Z

    # The peak of tau^(-3/2) exp(-k tau - (x - vp tau)^2/(4 Dx tau)) solves k' tau^2 + 1.5 tau = x^2/(4 Dx),
    # k' = vp^2/(4 Dx) + lam - Ks; twelve e-folds of tau below it exp(-x^2/(4 Dx tau)) is below e^(-10^5).
    kp = vp ** 2 / (4 * Dx) + lam - Ks
    a = x ** 2 / (4 * Dx)
    peak = (-mp.mpf(1.5) + mp.sqrt(mp.mpf(2.25) + 4 * kp * a)) / (2 * kp) if kp > 0 else a / mp.mpf(1.5)
    pts = [mp.log(peak) - 12]
    s = mp.floor(pts[0]) + 1
    while s < mp.log(t):
        pts.append(s)
        s += 1
    if peak_splits:
        sigma = mp.sqrt(2 * Dx * peak ** 3) / x
        marks = [peak + k * sigma for k in (-10, -3, 0, 3, 10)]
        pts += [mp.log(c) for c in marks if c > 0 and pts[0] < mp.log(c) < mp.log(t)]
        pts.sort()
    pts.append(mp.log(t))
    integral = mp.quad(f, pts, maxdegree=degree)
    return C0 * x / (8 * mp.sqrt(mp.pi * Dx)) * mp.exp(-Ks * t) * integral


# name: (vp, ax, ay, az, t, lambda, Ys, Zs, C0, Ks)
SITES = {
    # The main window's defaults for the COC alone (steady state = 100 yr), single-precision inputs
    # as the run state holds them.
    "default-coc": (91.25, 15.0, 1.5, 0.0001, 100.0, 2.259999990463257, 100.0, 10.0, 100.0, 0.0),
    # The same with a decaying source (0.15/yr) and five years.
    # The two-zone default's COC from the real source (no biodegradation in the first zone).
    "default-coc-no-biodegradation": (91.25, 15.0, 1.5, 0.0001, 100.0, 0.0, 100.0, 10.0, 100.0, 0.0),
    "default-coc-decaying-source": (91.25, 15.0, 1.5, 0.0001, 5.0, 2.259999990463257, 100.0, 10.0, 100.0,
                                    0.15000000596046448),
    # The published example of the exact-solution spreadsheet, 10-yr half-life, 3 years.
    "example-decay": (335.2 / 1.20672, 28.887, 2.889, 0.289, 3.0, 0.06931471805599453, 100.0, 10.0, 9.0, 0.0),
    # The default COC without biodegradation from a slowly decaying source over 10,000 years (source
    # decay 0.0011 and 0.0005 /yr as single precision): the source has decayed by e^-11 and e^-5,
    # the first release is still travelling at x = v't = 912,500 ft.
    "long-time-decaying-source": (91.25, 15.0, 1.5, 0.0001, 10000.0, 0.0, 100.0, 10.0, 100.0,
                                  0.0010999999940395355),
    "long-time-slow-decaying-source": (91.25, 15.0, 1.5, 0.0001, 10000.0, 0.0, 100.0, 10.0, 100.0,
                                       0.0005000000237487257),
}
POINTS = {
    "default-coc": [(1, 0, 0), (10, 0, 0), (100, 0, 0), (300, 0, 0), (600, 0, 0), (100, 40, 0), (100, 60, 0),
                    (50, 55, 2)],
    "default-coc-no-biodegradation": [(1, 0, 0), (50, 0, 0)],
    "default-coc-decaying-source": [(10, 0, 0), (100, 0, 0), (300, 20, 0), (450, 0, 0)],
    "example-decay": [(150, 0, 0), (450, 75, 0), (900, 0, 0), (300, -150, 0), (600, 0, 5), (1200, 0, 0)],
}
# Near the source plane: the first samples of the default profiles (0.0554 and 0.0697 ft), the
# source's edges (half the source value) and just outside its width.
NEAR_SOURCE_POINTS = {
    "default-coc": [(1e-6, 0, 0), (1e-3, 0, 0), (0.0554, 0, 0), (0.0697, 0, 0), (1, 0, 0), (0.0697, 50, 0),
                    (0.0697, 0, 10), (0.0697, 50.5, 0), (1e-6, 51, 0), (1e-3, 49.99, 3)],
    "default-coc-no-biodegradation": [(1e-6, 0, 0), (1e-3, 0, 0), (0.0697, 0, 0), (1, 0, 0)],
    "default-coc-decaying-source": [(1e-3, 0, 0), (0.0697, 0, 0)],
}
# Over 10,000 years, near the source and far off its axis (beyond its edge at y = 50 ft), at the
# plume length for a target of 1e-3 mg/L (1246 ft, 1245 just before it) and at the front.
LONG_TIME_POINTS = [(5, 0, 0), (5, 50, 0), (5, 100, 0), (15, 100, 0), (105, 100, 0), (1245, 0, 0), (1246, 0, 0),
                    (1246, 300, 0), (10000, 1000, 0), (100000, 1000, 0), (912500, 0, 0), (912500, 5940, 0),
                    (929082, 5940, 0)]


def main():
    out = []
    for name, site in SITES.items():
        for x, y, z in POINTS.get(name, []):
            c = exact(*site, x, y, z)
            out.append({"site": name, "x": x, "y": y, "z": z, "C": float(c)})
    for name, points in NEAR_SOURCE_POINTS.items():
        for x, y, z in points:
            c = exact_near_source(*SITES[name], x, y, z)
            finer = exact_near_source(*SITES[name], x, y, z, degree=12)
            assert abs(c - finer) <= mp.mpf(10) ** -20 * abs(c), (name, x, y, z, c, finer)
            if x >= 1:
                both = exact(*SITES[name], x, y, z)
                assert abs(c - both) <= mp.mpf(10) ** -20 * abs(c), (name, x, y, z, c, both)
                continue  # already in the table, from the other form
            out.append({"site": name, "x": x, "y": y, "z": z, "C": float(c)})
    for name in ("long-time-decaying-source", "long-time-slow-decaying-source"):
        for x, y, z in LONG_TIME_POINTS:
            c = exact_near_source(*SITES[name], x, y, z, peak_splits=True)
            finer = exact_near_source(*SITES[name], x, y, z, degree=12, peak_splits=True)
            assert abs(c - finer) <= mp.mpf(10) ** -20 * abs(c), (name, x, y, z, c, finer)
            out.append({"site": name, "x": x, "y": y, "z": z, "C": float(c)})
    here = os.path.dirname(os.path.abspath(__file__))
    doc = {
        "what": "The exact rectangular-source solution evaluated in 30-digit arithmetic by mpmath (tanh-sinh; over "
                "log(tau) near the source plane), "
                "independent of the C++ code; written by exact_reference.py.",
        "sites": {k: dict(zip(["vp", "ax", "ay", "az", "t", "lambda", "Ys", "Zs", "C0", "Ks"], v))
                  for k, v in SITES.items()},
        "values": out,
    }
    with open(os.path.join(here, "data", "exact-reference.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
