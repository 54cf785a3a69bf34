// Files the page gives: the results as CSV and as a workbook (exceljs), any blob as a download.
import type { BatchAnswer, Description, RunAnswer, Site } from "./protocol";

export function download(name: string, blob: Blob): void {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function rows(site: Site, answer: RunAnswer, d: Description): (string | number)[][] {
  const out: (string | number)[][] = [["section", "name", "value", "unit"]];
  for (const o of d.options) out.push(["option", o.name, site.options[o.name], ""]);
  for (const i of d.inputs) {
    const unit = site.units === "SI" ? i.unitSI : i.unitUS;
    out.push(["input", i.name, site.inputs[i.name], unit]);
  }
  for (const [name, r] of Object.entries(answer.results ?? {})) out.push(["result", name, r.value ?? "", r.unit]);
  // The exact solution's results are in the model's units (ft, mg/L, sq ft).
  for (const [name, v] of Object.entries(answer.exact?.results ?? {})) out.push(["exact", name, v ?? "", ""]);
  out.push(["result", "outcome", answer.outcome, ""]);
  return out;
}

const csvField = (v: string | number) => {
  const s = String(v);
  return /[",\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
};

export function resultsCsv(site: Site, answer: RunAnswer, d: Description): string {
  return rows(site, answer, d).map((r) => r.map(csvField).join(",")).join("\r\n") + "\r\n";
}

export async function resultsXlsx(site: Site, answer: RunAnswer, d: Description): Promise<Blob> {
  const ExcelJS = (await import("exceljs")).default;
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet("Results");
  for (const r of rows(site, answer, d)) sheet.addRow(r);
  sheet.getRow(1).font = { bold: true };
  sheet.columns.forEach((c) => (c.width = 24));
  if (answer.figure) {
    const p = book.addWorksheet("Profile");
    // Domenico's centre line and, when computed, the exact solution's at the same distances.
    const exact = answer.exact?.profile;
    p.addRow(exact ? ["x (ft)", "C (mg/L)", "exact C (mg/L)"] : ["x (ft)", "C (mg/L)"]);
    answer.figure.profile.forEach((s, k) => p.addRow(exact ? [s.x, s.C, exact[k]?.C ?? null] : [s.x, s.C]));
  }
  const buffer = await book.xlsx.writeBuffer();
  return new Blob([buffer], { type: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" });
}

// A batch's records as a workbook: one row per dataset, as output.txt lists them.
export async function batchXlsx(batch: BatchAnswer): Promise<Blob> {
  const ExcelJS = (await import("exceljs")).default;
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet("Batch");
  sheet.addRow(["dataset", "label", "plume_area (sq ft)", "status"]);
  for (const r of batch.records) sheet.addRow([r.dataset, r.label ?? "", r.area ?? "", r.status]);
  sheet.getRow(1).font = { bold: true };
  sheet.columns.forEach((c) => (c.width = 24));
  const buffer = await book.xlsx.writeBuffer();
  return new Blob([buffer], { type: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" });
}
