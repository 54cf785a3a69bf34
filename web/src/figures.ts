// The plume figure and the centre-line profile as SVG text, drawn from the model's grid and
// samples: cells at or above the target filled, further levels shaded, the source and Le marked.
import type { DistributionChart, Figure } from "./protocol";

const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");

export function plumeSvg(f: Figure, levels: number[], trueScale: boolean): string {
  const W = 720;
  const H = 360;
  const m = { l: 60, r: 20, t: 20, b: 40 };
  const x0 = 0;
  const x1 = f.x[f.x.length - 1] + (f.x[1] - f.x[0]) / 2;
  const y0 = f.y[0];
  const y1 = f.y[f.y.length - 1];
  const pw = W - m.l - m.r;
  let ph = H - m.t - m.b;
  if (trueScale) ph = Math.max(40, Math.min(2000, (pw * (y1 - y0)) / (x1 - x0)));
  const height = ph + m.t + m.b;
  const sx = (x: number) => m.l + ((x - x0) / (x1 - x0)) * pw;
  const sy = (y: number) => m.t + ((y1 - y) / (y1 - y0)) * ph;
  const dx = (f.x[1] - f.x[0]) * (pw / (x1 - x0));
  const dy = ph / (f.y.length - 1);
  const sorted = [...levels].sort((a, b) => a - b);
  const shade = (c: number): string | null => {
    if (c >= f.target) return "#c0504d";
    for (let k = sorted.length - 1; k >= 0; --k) if (c >= sorted[k]) return `rgba(192,80,77,${0.15 + (0.5 * (k + 1)) / (sorted.length + 1)})`;
    return null;
  };
  // Each row's runs of cells of one shade as one rectangle (a grid of rectangles per cell makes
  // the page slow to draw); cells below every level stay the white background.
  const cells: string[] = [];
  for (let j = 0; j < f.y.length; ++j)
    for (let i = 0; i < f.x.length; ) {
      const c = f.C[j][i];
      const fill = c === null ? null : shade(c);
      let end = i + 1;
      while (end < f.x.length && (f.C[j][end] === null ? null : shade(f.C[j][end] as number)) === fill) ++end;
      if (fill)
        cells.push(
          `<rect x="${(sx(f.x[i]) - dx / 2).toFixed(2)}" y="${(sy(f.y[j]) - dy / 2).toFixed(2)}" width="${(dx * (end - i) + 0.3).toFixed(2)}" height="${(dy + 0.3).toFixed(2)}" fill="${fill}"/>`,
        );
      i = end;
    }
  const ticks = (a: number, b: number, n: number) => {
    const step = niceStep((b - a) / n);
    const out: number[] = [];
    for (let v = Math.ceil(a / step) * step; v <= b + 1e-9; v += step) out.push(v);
    return out;
  };
  const axes = [
    ...ticks(x0, x1, 8).map((v) => `<text x="${sx(v)}" y="${height - m.b + 16}" text-anchor="middle">${fmt(v)}</text>`),
    ...ticks(y0, y1, 6).map((v) => `<text x="${m.l - 6}" y="${sy(v) + 4}" text-anchor="end">${fmt(v)}</text>`),
  ];
  const le =
    f.Le !== null && f.Le > 0
      ? `<line x1="${sx(f.Le)}" x2="${sx(f.Le)}" y1="${m.t}" y2="${m.t + ph}" stroke="#1f4e79" stroke-dasharray="6 4"/><text x="${sx(f.Le) + 4}" y="${m.t + 12}" fill="#1f4e79">Le</text>`
      : "";
  const source = `<line x1="${sx(0) + 1}" x2="${sx(0) + 1}" y1="${sy(Math.min(f.sourceHalfWidth, y1))}" y2="${sy(Math.max(-f.sourceHalfWidth, y0))}" stroke="#000" stroke-width="4"><title>Source</title></line>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${height}" width="${W}" height="${height}" font-family="sans-serif" font-size="11" role="img" aria-label="Plume at or above the target concentration">
<rect x="${m.l}" y="${m.t}" width="${pw}" height="${ph}" fill="#fff"/>
<g class="cells" shape-rendering="crispEdges">${cells.join("")}</g>
<rect class="plot-area" x="${m.l}" y="${m.t}" width="${pw}" height="${ph}" fill="none" stroke="#444" pointer-events="all"/>
${source}${le}${axes.join("")}
<text x="${m.l + pw / 2}" y="${height - 6}" text-anchor="middle">Distance from the source along the flow (ft)</text>
<text transform="translate(14 ${m.t + ph / 2}) rotate(-90)" text-anchor="middle">Lateral distance (ft)</text>
<text x="${W - m.r}" y="${m.t - 6}" text-anchor="end">${esc(`filled: at or above the target ${f.target} mg/L`)}</text>
</svg>`;
}

// The centre-line profile, Domenico's and, when given, the exact solution's (dashed).
export function profileSvg(f: Figure, exact?: { x: number; C: number | null }[]): string {
  const W = 720;
  const H = 320;
  const m = { l: 70, r: 20, t: 20, b: 40 };
  const positive = (s: { x: number; C: number | null }[]) => s.filter((p) => p.C !== null && p.C > 0) as { x: number; C: number }[];
  const pts = positive(f.profile);
  if (pts.length < 2) return "<p>No positive concentrations along the centre line.</p>";
  const exactPts = exact ? positive(exact) : [];
  const all = [...pts, ...exactPts];
  const xmax = Math.max(...all.map((p) => p.x));
  const lo = Math.floor(Math.log10(Math.min(f.target, ...all.map((p) => p.C))));
  const hi = Math.ceil(Math.log10(Math.max(...all.map((p) => p.C))));
  const pw = W - m.l - m.r;
  const ph = H - m.t - m.b;
  const sx = (x: number) => m.l + (x / xmax) * pw;
  const sy = (c: number) => m.t + ((hi - Math.log10(c)) / Math.max(1, hi - lo)) * ph;
  const pathOf = (s: { x: number; C: number }[]) => s.map((p, k) => `${k ? "L" : "M"}${sx(p.x).toFixed(2)} ${sy(p.C).toFixed(2)}`).join(" ");
  const path = pathOf(pts);
  const exactPath = exactPts.length > 1
    ? `<path class="exact" d="${pathOf(exactPts)}" fill="none" stroke="#2e75b6" stroke-width="1.5" stroke-dasharray="5 3"/>` +
      `<text x="${m.l + 8}" y="${m.t + 28}" fill="#2e75b6">- - exact</text><text x="${m.l + 8}" y="${m.t + 14}">— Domenico</text>`
    : "";
  const decades: string[] = [];
  for (let d = lo; d <= hi; ++d)
    decades.push(`<line x1="${m.l}" x2="${m.l + pw}" y1="${sy(10 ** d)}" y2="${sy(10 ** d)}" stroke="#ddd"/><text x="${m.l - 6}" y="${sy(10 ** d) + 4}" text-anchor="end">1e${d}</text>`);
  const step = niceStep(xmax / 8);
  const xt: string[] = [];
  for (let v = 0; v <= xmax + 1e-9; v += step) xt.push(`<text x="${sx(v)}" y="${H - m.b + 16}" text-anchor="middle">${fmt(v)}</text>`);
  const le =
    f.Le !== null && f.Le > 0
      ? `<line x1="${sx(f.Le)}" x2="${sx(f.Le)}" y1="${m.t}" y2="${m.t + ph}" stroke="#1f4e79" stroke-dasharray="6 4"/><text x="${sx(f.Le) + 4}" y="${m.t + 12}" fill="#1f4e79">Le</text>`
      : "";
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}" font-family="sans-serif" font-size="11" role="img" aria-label="Concentration along the centre line">
${decades.join("")}${xt.join("")}
<rect x="${m.l}" y="${m.t}" width="${pw}" height="${ph}" fill="none" stroke="#444"/>
<line x1="${m.l}" x2="${m.l + pw}" y1="${sy(f.target)}" y2="${sy(f.target)}" stroke="#c0504d" stroke-dasharray="4 3"/><text x="${m.l + pw - 4}" y="${sy(f.target) - 4}" text-anchor="end" fill="#c0504d">target ${f.target} mg/L</text>
${le}<path class="domenico" d="${path}" fill="none" stroke="#000" stroke-width="1.5"/>${exactPath}
<text x="${m.l + pw / 2}" y="${H - 6}" text-anchor="middle">Distance from the source (ft)</text>
<text transform="translate(14 ${m.t + ph / 2}) rotate(-90)" text-anchor="middle">COC (mg/L)</text>
</svg>`;
}

// An uncertainty result's histogram (counts per bin) and exceedance curve P(X >= x), from the
// model's bins and curve.
export function histogramSvg(c: DistributionChart, title: string): string {
  const W = 360;
  const H = 220;
  const m = { l: 44, r: 10, t: 22, b: 34 };
  if (!c.histogram.length) return `<p>${esc(title)}: no values.</p>`;
  const x0 = c.histogram[0].from;
  const x1 = c.histogram[c.histogram.length - 1].to;
  const top = Math.max(...c.histogram.map((b) => b.count));
  const pw = W - m.l - m.r;
  const ph = H - m.t - m.b;
  const sx = (x: number) => m.l + (x1 > x0 ? ((x - x0) / (x1 - x0)) * pw : pw / 2);
  const sy = (n: number) => m.t + ph - (n / Math.max(1, top)) * ph;
  const bars = c.histogram
    .map((b) => {
      const left = x1 > x0 ? sx(b.from) : m.l;
      const width = x1 > x0 ? Math.max(1, sx(b.to) - sx(b.from) - 1) : pw;
      return `<rect x="${left.toFixed(2)}" y="${sy(b.count).toFixed(2)}" width="${width.toFixed(2)}" height="${(m.t + ph - sy(b.count)).toFixed(2)}" fill="#5b9bd5"><title>${fmt(b.from)} – ${fmt(b.to)}: ${b.count}</title></rect>`;
    })
    .join("");
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}" font-family="sans-serif" font-size="10" role="img" aria-label="Histogram: ${esc(title)}">
<text x="${W / 2}" y="14" text-anchor="middle" font-weight="600">Histogram: ${esc(title)}</text>${bars}
<rect x="${m.l}" y="${m.t}" width="${pw}" height="${ph}" fill="none" stroke="#444"/>
<text x="${m.l}" y="${H - m.b + 14}">${fmt(x0)}</text><text x="${m.l + pw}" y="${H - m.b + 14}" text-anchor="end">${fmt(x1)}</text>
<text x="${m.l - 4}" y="${m.t + 8}" text-anchor="end">${top}</text><text x="${m.l - 4}" y="${m.t + ph}" text-anchor="end">0</text>
<text x="${m.l + pw / 2}" y="${H - 4}" text-anchor="middle">count per bin</text>
</svg>`;
}

export function exceedanceSvg(c: DistributionChart, title: string): string {
  const W = 360;
  const H = 220;
  const m = { l: 44, r: 10, t: 22, b: 34 };
  if (!c.exceedance.length) return `<p>${esc(title)}: no values.</p>`;
  const x0 = c.exceedance[0].x;
  const x1 = c.exceedance[c.exceedance.length - 1].x;
  const pw = W - m.l - m.r;
  const ph = H - m.t - m.b;
  const sx = (x: number) => m.l + (x1 > x0 ? ((x - x0) / (x1 - x0)) * pw : 0);
  const sy = (p: number) => m.t + (1 - p) * ph;
  const path = c.exceedance.map((q, k) => `${k ? "L" : "M"}${sx(q.x).toFixed(2)} ${sy(q.p).toFixed(2)}`).join(" ");
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}" font-family="sans-serif" font-size="10" role="img" aria-label="Exceedance: ${esc(title)}">
<text x="${W / 2}" y="14" text-anchor="middle" font-weight="600">Exceedance: ${esc(title)}</text>
<path d="${path}" fill="none" stroke="#c0504d" stroke-width="1.5"/>
<rect x="${m.l}" y="${m.t}" width="${pw}" height="${ph}" fill="none" stroke="#444"/>
<text x="${m.l}" y="${H - m.b + 14}">${fmt(x0)}</text><text x="${m.l + pw}" y="${H - m.b + 14}" text-anchor="end">${fmt(x1)}</text>
<text x="${m.l - 4}" y="${m.t + 8}" text-anchor="end">1</text><text x="${m.l - 4}" y="${m.t + ph}" text-anchor="end">0</text>
<text x="${m.l + pw / 2}" y="${H - 4}" text-anchor="middle">P(value ≥ x)</text>
</svg>`;
}

function niceStep(raw: number): number {
  const p = 10 ** Math.floor(Math.log10(raw));
  const r = raw / p;
  return (r < 1.5 ? 1 : r < 3.5 ? 2 : r < 7.5 ? 5 : 10) * p;
}

function fmt(v: number): string {
  return Math.abs(v) < 1e-9 ? "0" : String(Number(v.toPrecision(6)));
}

export async function svgToPng(svg: SVGSVGElement): Promise<Blob> {
  const text = new XMLSerializer().serializeToString(svg);
  const img = new Image();
  img.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(text);
  await img.decode();
  const canvas = document.createElement("canvas");
  canvas.width = img.width * 2;
  canvas.height = img.height * 2;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.scale(2, 2);
  ctx.drawImage(img, 0, 0);
  return new Promise((resolve, reject) => canvas.toBlob((b) => (b ? resolve(b) : reject(new Error("PNG failed"))), "image/png"));
}
