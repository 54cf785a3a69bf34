#!/usr/bin/env python3
"""Independent reference values of the exact (Wexler 1992) rectangular-source solution.

Evaluates the integral in 30-digit arithmetic with mpmath (tanh-sinh quadrature, split at the peak
of the longitudinal kernel), with nothing shared with the C++ code, and writes
data/exact-reference.json. Run: python3 tests/model/exact_reference.py (python3-mpmath).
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


# name: (vp, ax, ay, az, t, lambda, Ys, Zs, C0, Ks)
SITES = {
    # The main window's defaults for the COC alone (steady state = 100 yr), single-precision inputs
    # as the run state holds them.
    "default-coc": (91.25, 15.0, 1.5, 0.0001, 100.0, 2.259999990463257, 100.0, 10.0, 100.0, 0.0),
    # The same with a decaying source (0.15/yr) and five years.
    "default-coc-decaying-source": (91.25, 15.0, 1.5, 0.0001, 5.0, 2.259999990463257, 100.0, 10.0, 100.0,
                                    0.15000000596046448),
    # The published example of the exact-solution spreadsheet, 10-yr half-life, 3 years.
    "example-decay": (335.2 / 1.20672, 28.887, 2.889, 0.289, 3.0, 0.06931471805599453, 100.0, 10.0, 9.0, 0.0),
}
POINTS = {
    "default-coc": [(1, 0, 0), (10, 0, 0), (100, 0, 0), (300, 0, 0), (600, 0, 0), (100, 40, 0), (100, 60, 0),
                    (50, 55, 2)],
    "default-coc-decaying-source": [(10, 0, 0), (100, 0, 0), (300, 20, 0), (450, 0, 0)],
    "example-decay": [(150, 0, 0), (450, 75, 0), (900, 0, 0), (300, -150, 0), (600, 0, 5), (1200, 0, 0)],
}


def main():
    out = []
    for name, site in SITES.items():
        for x, y, z in POINTS[name]:
            c = exact(*site, x, y, z)
            out.append({"site": name, "x": x, "y": y, "z": z, "C": float(c)})
    here = os.path.dirname(os.path.abspath(__file__))
    doc = {
        "what": "The exact rectangular-source solution evaluated in 30-digit arithmetic by mpmath (tanh-sinh), "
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
