# Independent check of the Keesler calibration in docs/validation.md: Domenico's transient
# solution in plain Python (math.erfc, double precision throughout), the first-order rate fitted
# to the four wells beyond the source by least squares of log10 concentration (golden-section
# search in ln λ), its 95 % covariance interval in ln λ (Student's t, n − 1 = 3 degrees of
# freedom) and the centre-line rate of Buscheck & Alcantar (1995). Nothing here calls Kestrava.
#   python3 tools/keesler_fit.py
import math

K = 0.011 / 30.48 * 365.25 * 86400          # 0.011 cm/s in ft/yr
v = K * 0.003 / 0.3                          # seepage velocity, ft/yr
R = 1.0123
vp = v / R
ax, ay, az = 32.5, 3.25, 0.0
Zs, t = 10.0, 6.0
wells = [(32, 5.0), (64, 1.0), (192, 0.5), (288, 0.001)]
centre = [(0, 12.0)] + wells
T95_3 = 3.182446305284263                    # Student's t, 0.975 quantile, 3 degrees of freedom

def domenico(x, lam, zones):
    """C on the centre line (y = z = 0) of superposed zones [(width, C)], inner to outer."""
    q = math.sqrt(1 + 4 * lam * ax / vp)
    D = 2 * math.sqrt(ax * vp * t)
    S = (math.exp(x * (1 - q) / (2 * ax)) * math.erfc((x - vp * t * q) / D)
         + math.exp(x * (1 + q) / (2 * ax)) * math.erfc((x + vp * t * q) / D))
    Tz = 2.0 if az == 0 else 2 * math.erf(Zs / (2 * math.sqrt(az * x)))
    total = 0.0
    for i, (W, C) in enumerate(zones):
        step = C - (zones[i + 1][1] if i + 1 < len(zones) else 0.0)
        total += step * 2 * math.erf(W / 2 / (2 * math.sqrt(ay * x)))
    return total * S * Tz / 8

def residuals(lnlam, zones):
    lam = math.exp(lnlam)
    return [math.log10(c) - math.log10(max(domenico(x, lam, zones), 1e-12)) for x, c in wells]

def ssr(lnlam, zones):
    return sum(r * r for r in residuals(lnlam, zones))

def fit(zones):
    a, b = math.log(0.01), math.log(100.0)
    g = (math.sqrt(5) - 1) / 2
    for _ in range(200):
        c, d = b - g * (b - a), a + g * (b - a)
        if ssr(c, zones) < ssr(d, zones):
            b = d
        else:
            a = c
    th = (a + b) / 2
    h = 1e-5
    J = [(p - m) / (2 * h) for p, m in zip(residuals(th + h, zones), residuals(th - h, zones))]
    s2 = ssr(th, zones) / (len(wells) - 1)
    se = math.sqrt(s2 / sum(j * j for j in J))
    rms = math.sqrt(ssr(th, zones) / len(wells))
    return math.exp(th), math.exp(th - T95_3 * se), math.exp(th + T95_3 * se), rms

def buscheck_alcantar(points):
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(math.log(c) for _, c in points) / n
    m = -sum((x - mx) * (math.log(c) - my) for x, c in points) / sum((x - mx) ** 2 for x, _ in points)
    return vp / (4 * ax) * ((1 + 2 * ax * m) ** 2 - 1)

three = [(14, 13.68), (74, 2.508), (130, 0.057)]
one = [(25.2, 13.68)]
for name, zones in (("one zone, 25.2 ft at 13.68 mg/L", one), ("three zones", three)):
    lam, lo, hi, rms = fit(zones)
    print(f"{name}: rate {lam:.4f} /yr, 95 % {lo:.3f} to {hi:.3f} /yr, rms_log10 {rms:.3f}")
print(f"Buscheck-Alcantar, five wells: {buscheck_alcantar(centre):.4f} /yr; "
      f"four beyond the source: {buscheck_alcantar(wells):.4f} /yr")
