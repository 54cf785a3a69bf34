# Independent reference for the far field of the point solutions: the Domenico-type solutions
# with the exact complementary error function (math.erfc), every product exp(a)·erfc(q) formed in
# log space, so that neither an exponential nor the error function leaves the double range.
# Single-precision inputs are rounded with struct round-trips. Run by hand:
#   python3 tests/model/reference_far_field.py
# Its output is the source of the far-field values in FarFieldTest.cpp, also past the distance where
# the fit's own erfc underflows to 0 while exp(a) is beyond the double range.
import math, struct

def f32(v): return struct.unpack('f', struct.pack('f', v))[0]

def log_erfc(q):
    """ln erfc(q) for q >= 0: math.erfc where it is representable, else the continued fraction
    erfc(q) = exp(-q²)/sqrt(pi) · 1/(q + (1/2)/(q + 1/(q + (3/2)/(q + ...))))."""
    if q < 20:
        return math.log(math.erfc(q))
    f = q
    for n in range(200, 0, -1):
        f = q + (n / 2) / f
    return -q * q - 0.5 * math.log(math.pi) - math.log(f)

def exp_erfc(a, q):
    """exp(a)·erfc(q) without intermediate overflow."""
    if q < 0:
        return math.exp(a) * math.erfc(q)
    return math.exp(a + log_erfc(q))

def erf(q): return math.erf(q)

def spread(o, e, alpha, x):
    W = 2 * math.sqrt(alpha * x)
    return erf((o + e) / W) - erf((o - e) / W)

def first(vp, ax, ay, az, t, lam, x, y, z, Ys, Zs, C0, Ks):
    Q = math.sqrt(1 + 4 * (lam - Ks) * ax / vp)
    D = 2 * math.sqrt(ax * vp * t)
    S = exp_erfc(x * (1 - Q) / (2 * ax), (x - vp * t * Q) / D) + exp_erfc(x * (1 + Q) / (2 * ax), (x + vp * t * Q) / D)
    return C0 * math.exp(-Ks * t) * S * spread(y, Ys / 2, ay, x) * spread(z, Zs, az, x) / 8

def zero(v, vp, ax, ay, az, t, gamma, x, y, z, Ys, Zs, C0, Ks):
    R = v / vp
    D = 2 * math.sqrt(ax * vp * t)
    B = t - (x + vp * t) / (2 * vp) * exp_erfc(x / ax, (x + vp * t) / D) + (x - vp * t) / (2 * vp) * math.erfc((x - vp * t) / D)
    u = vp * math.sqrt(1 - 4 * Ks * ax / vp)
    A = math.exp(-Ks * t) * (0.5 * exp_erfc((vp - u) * x / (2 * ax * vp), (x - u * t) / D)
                              + 0.5 * exp_erfc((vp + u) * x / (2 * ax * vp), (x + u * t) / D))
    return (C0 * A - gamma / R * B) * spread(y, Ys / 2, ay, x) * spread(z, Zs, az, x) / 4

# name, order, (v, R, ax, ay, az, t, rate, Ys, Zs, C0, Ks), distances
cases = [
    # the two-zone reproducer's second zone: Cv = 5.49166678834304 from the COC rate 0.0278
    ("TwoZoneScan", "first", (31.27, 1.1, 3.59, 0.117, 0.161, 100, 0.0278, 13.8, 6.97, 5.49166678834304, 0), [2540, 2594, 2638, 2897, 3200]),
    # the width-search reproducer at x = v·t/R
    ("WidthSearch", "first", (144.9, 2.25, 9.26, 0.562, 0.0158, 100, 0.171, 14.4, 18.6, 2.22, 0), [6419, 6495, 6547]),
    # the defaults with the COC rate 0.05
    ("DefaultsSlowDecay", "first", (91.25, 1, 15, 1.5, 0.0001, 100, 0.05, 100, 10, 100, 0), [10561, 10734, 10871, 11000]),
    # zero order, the defaults without biodegradation: exp(x/αx) beyond the range from 10,647 ft
    ("ZeroOrderNoBiodegradation", "zero", (91.25, 1, 15, 1.5, 0.0001, 100, 0, 100, 10, 100, 0), [10647, 10851, 11020, 11056, 11300]),
]
for name, order, (v, R, ax, ay, az, t, rate, Ys, Zs, C0, Ks), xs in cases:
    v, R, ax, ay, az, t, rate, Ys, Zs, Ks = map(f32, (v, R, ax, ay, az, t, rate, Ys, Zs, Ks))
    vp = f32(v / R)
    for x in xs:
        if order == "first":
            c = first(vp, ax, ay, az, t, rate, x, 0, 0, Ys, Zs, C0, Ks)
        else:
            c = zero(v, vp, ax, ay, az, t, rate, x, 0, 0, Ys, Zs, C0, Ks)
        print(f"{name} x={x}: {c!r}")
