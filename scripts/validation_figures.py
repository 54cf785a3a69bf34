#!/usr/bin/env python3
"""Figures and tables of docs/validation.md.

Runs the build's kestrava-validation-data tool (exact solution at the published example's points,
Domenico against exact along two centre lines), then writes into docs/validation/:
  published-example.png   published values (marks) and the exact solution (lines), no decay and
                          10-year half-life, along the centre line at t = 1..5 yr
  domenico-vs-exact.png   relative difference (Domenico - exact) / exact along the centre line,
                          default COC plume and the example
  tables.md               the tables the page quotes
Usage: python3 scripts/validation_figures.py [BUILD_DIR]   (default build-nogui, then build)
Needs python3-matplotlib (Debian); not part of the test suite.
"""
import json
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "docs", "validation")


def tool():
    for build in sys.argv[1:] + ["build-nogui", "build"]:
        path = os.path.join(ROOT, build, "tools", "kestrava-validation-data")
        if os.path.exists(path):
            return path
    sys.exit("kestrava-validation-data not built: cmake --build --preset nogui first")


def main():
    example = os.path.join(ROOT, "tests", "model", "data", "bioscreen-at-example.json")
    data = json.loads(subprocess.run([tool(), example], check=True, capture_output=True, text=True).stdout)
    os.makedirs(OUT, exist_ok=True)
    pub = data["published"]
    xs, ys, ts = pub["x_ft"], pub["y_ft"], pub["t_yr"]
    iy0 = ys.index(0)

    # Figure 1: the published example reproduced.
    fig, axes = plt.subplots(1, 2, figsize=(11, 4.2), sharey=True)
    for ax, case, title in zip(axes, ["nodecay", "lineardecay"], ["No decay", "Half-life 10 yr"]):
        for it, t in enumerate(ts):
            p = [(x, c) for x, c in zip(xs, pub["concentration"][case][it][iy0]) if x > 0 and c > 0]
            e = [(x, c) for x, c in zip(xs, data["exact_at_published_points"][case][it][iy0]) if x > 0 and c > 0]
            line, = ax.plot([q[0] for q in e], [q[1] for q in e], "-", label=f"exact, t = {t:g} yr")
            ax.plot([q[0] for q in p], [q[1] for q in p], "o", mfc="none", color=line.get_color())
        ax.set_yscale("log")
        ax.set_ylim(1e-6, 20)
        ax.set_title(f"{title}: published (o), exact solution (lines)", fontsize=10)
        ax.set_xlabel("Distance from the source (ft)")
        ax.grid(True, which="both", alpha=0.3)
    axes[0].set_ylabel("Centre-line concentration (mg/L)")
    axes[1].legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(os.path.join(OUT, "published-example.png"))

    # Figure 2: Domenico against exact along the centre line.
    fig, ax = plt.subplots(figsize=(7.5, 4.2))
    for key, label in [("default_centerline", "default COC plume (steady state)"),
                       ("example_centerline", "published example, 5 yr, half-life 10 yr")]:
        rows = [r for r in data[key] if r["exact"] >= 1e-6]
        ax.plot([r["x"] for r in rows], [100 * (r["domenico"] - r["exact"]) / r["exact"] for r in rows], label=label)
    ax.axhline(0, color="black", lw=0.8)
    ax.set_xlabel("Distance from the source (ft)")
    ax.set_ylabel("(Domenico - exact) / exact (%)")
    ax.set_title("Domenico against exact, centre line, where C >= 1e-6 mg/L", fontsize=10)
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(os.path.join(OUT, "domenico-vs-exact.png"))

    # Tables.
    lines = []
    for case, title in [("nodecay", "no decay"), ("lineardecay", "half-life 10 yr")]:
        it = ts.index(3)
        lines.append(f"\n**Centre line, t = 3 yr, {title}** (mg/L)\n")
        lines.append("| x (ft) | published | Kestrava exact | relative difference |")
        lines.append("|---:|---:|---:|---:|")
        for ix, x in enumerate(xs):
            p = pub["concentration"][case][it][iy0][ix]
            e = data["exact_at_published_points"][case][it][iy0][ix]
            rel = f"{(e - p) / p:+.1e}" if p >= 1e-4 and x > 0 else ("exact" if x == 0 else "below 1e-4 mg/L")
            lines.append(f"| {x:g} | {p:.6g} | {e:.6g} | {rel} |")
    worst = 0.0
    count = 0
    for case in ["nodecay", "lineardecay"]:
        for it in range(len(ts)):
            for iy in range(len(ys)):
                for ix, x in enumerate(xs):
                    p = pub["concentration"][case][it][iy][ix]
                    if x > 0 and p >= 1e-4:
                        e = data["exact_at_published_points"][case][it][iy][ix]
                        worst = max(worst, abs(e - p) / p)
                        count += 1
    lines.append(f"\nAll {count} published values of at least 1e-4 mg/L (both cases, t = 1..5 yr, "
                 f"y = -150..150 ft): largest relative difference {worst:.1e}.\n")
    for key, title in [("default_centerline", "Default COC plume, steady state"),
                       ("example_centerline", "Published example, 5 yr, half-life 10 yr")]:
        lines.append(f"\n**{title}: Domenico against exact on the centre line**\n")
        lines.append("| x (ft) | Domenico (mg/L) | exact (mg/L) | (Domenico - exact) / exact |")
        lines.append("|---:|---:|---:|---:|")
        rows = data[key]
        step = max(1, len(rows) // 10)
        for r in rows[step - 1::step]:
            if r["exact"] > 0:
                lines.append(f"| {r['x']:g} | {r['domenico']:.5g} | {r['exact']:.5g} | "
                             f"{100 * (r['domenico'] - r['exact']) / r['exact']:+.2f} % |")
    with open(os.path.join(OUT, "tables.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
