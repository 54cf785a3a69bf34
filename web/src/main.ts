// The page: a form built from the model's table of inputs, runs in a worker, the results, the
// plume figure and the centre-line profile, files in and out. Every number comes from the model.
import type { BatchAnswer, Description, Figure, PercentileValue, Percentiles, RunAnswer, Site, UncertaintyAnswer, WorkerReply } from "./protocol";
import { exceedanceSvg, histogramSvg, plumeSvg, profileSvg, svgToPng } from "./figures";
import { batchXlsx, download, resultsCsv, resultsXlsx } from "./downloads";

declare const WORKER_SOURCE: string;

// The results in the order the table shows them; their captions come from the model.
const resultOrder = [
  "ethanol_zone_length",
  "concentration_at_le",
  "virtual_source_concentration",
  "concentration_at_point",
  "plume_length",
  "plot_width",
  "plume_area",
  "source_decay_bound",
  "suggested_source_decay_rate",
];

// ---- the worker ----------------------------------------------------------------------------

type Pending = { resolve: (v: unknown) => void; reject: (e: Error) => void; progress?: (f: number) => void };

// The model's WebAssembly, embedded in the page as base64, compiled once (streaming, from the
// decoded bytes) while the worker's script starts; every worker instantiates the same module.
async function compileModel(): Promise<WebAssembly.Module> {
  const text = document.getElementById("kestrava-wasm")?.textContent?.trim() ?? "";
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  performance.mark("kestrava-wasm-decoded");
  try {
    return await WebAssembly.compileStreaming(new Response(bytes, { headers: { "Content-Type": "application/wasm" } }));
  } catch {
    return WebAssembly.compile(bytes);
  }
}

class ModelWorker {
  private worker!: Worker;
  private next = 1;
  private pending = new Map<number, Pending>();
  private readonly url = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: "text/javascript" }));
  private readonly compiled = compileModel();

  constructor() {
    this.start();
  }

  private start(): void {
    this.worker = new Worker(this.url);
    const worker = this.worker;
    void this.compiled.then((module) => worker.postMessage({ module }));
    this.worker.onmessage = (e: MessageEvent<WorkerReply>) => {
      const r = e.data;
      const p = this.pending.get(r.id);
      if (!p) return;
      if ("progress" in r) p.progress?.(r.progress);
      else if ("failure" in r) {
        this.pending.delete(r.id);
        p.reject(new Error(r.failure));
      } else {
        this.pending.delete(r.id);
        p.resolve(r.answer);
      }
    };
  }

  call<T>(call: string, request: unknown, progress?: (f: number) => void): Promise<T> {
    const id = this.next++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject, progress });
      this.worker.postMessage({ id, call, request });
    });
  }

  // Ends what runs now: the worker is ended and a fresh one started.
  cancel(): void {
    this.worker.terminate();
    for (const p of this.pending.values()) p.reject(new Error("stopped"));
    this.pending.clear();
    this.start();
  }
}

// ---- the form ------------------------------------------------------------------------------

const $ = <T extends HTMLElement>(selector: string): T => {
  const el = document.querySelector<T>(selector);
  if (!el) throw new Error("missing element " + selector);
  return el;
};

function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attrs: Record<string, string> = {},
  ...children: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  for (const c of children) e.append(c);
  return e;
}

// The frames of the form (the desktop window's), by the table's readable names.
const groups: [string, string[]][] = [
  ["Advection", ["hydraulic_conductivity", "hydraulic_gradient", "porosity", "velocity"]],
  ["Dispersion", ["alpha_x", "alpha_y", "alpha_z"]],
  ["General", ["source_thickness", "source_width", "domain_length", "grid_dx", "grid_dy"]],
  ["Ethanol", ["ethanol_source_concentration", "ethanol_decay_rate", "ethanol_zero_order_rate", "ethanol_threshold_concentration", "ethanol_retardation"]],
  ["Benzene or other chemical of concern (COC)", ["coc_source_concentration", "source_decay_rate", "coc_decay_rate", "coc_zero_order_rate", "coc_target_concentration", "coc_retardation"]],
  ["Time and observation point", ["time", "x", "y", "z"]],
];
const groupOf = (name: string) => groups.find(([, names]) => names.includes(name))?.[0] ?? "Other";

let description: Description;
let lastAnswer: RunAnswer | null = null;
let lastSite: Site | null = null;
let projectText = ""; // the project file opened last: its other sections are kept on save
const model = new ModelWorker();

function unitOf(name: string, site: { units: string; concentrationUnit: string }): string {
  const d = description.inputs.find((i) => i.name === name);
  if (!d) return "";
  const ug = site.concentrationUnit !== "mg/L";
  if (site.units === "SI") return ug ? d.unitSIug : d.unitSI;
  return ug ? d.unitUSug : d.unitUS;
}

function field(name: string): HTMLInputElement | HTMLSelectElement {
  return $<HTMLInputElement | HTMLSelectElement>(`[name="${name}"]`);
}

function buildForm(): void {
  const form = $<HTMLFormElement>("#site");
  const sets = new Map<string, HTMLFieldSetElement>();
  const options = el("fieldset", { class: "options" }, el("legend", {}, "Options"));
  for (const o of [
    { name: "units", caption: "Units", choices: [{ word: "US", caption: "US (ft, ft/yr)" }, { word: "SI", caption: "SI (m, m/d)" }], default: "US", help: "Unit system of the inputs and results" },
    { name: "concentrationUnit", caption: "Concentrations", choices: [{ word: "mg/L", caption: "mg/L" }, { word: "ug/L", caption: "µg/L" }], default: "mg/L", help: "Unit of concentrations" },
    ...description.options,
  ]) {
    const select = el("select", { name: o.name, id: "f-" + o.name, title: o.help });
    for (const c of o.choices) select.append(el("option", { value: c.word }, c.caption));
    select.value = o.default;
    options.append(el("div", { class: "row" }, el("label", { for: "f-" + o.name }, o.caption), select, el("small", {}, o.help)));
  }
  form.append(options);
  for (const i of description.inputs) {
    let set = sets.get(groupOf(i.name));
    if (!set) {
      set = el("fieldset", {}, el("legend", {}, groupOf(i.name)));
      sets.set(groupOf(i.name), set);
      form.append(set);
    }
    const input = el("input", {
      name: i.name,
      id: "f-" + i.name,
      value: i.default,
      inputmode: "decimal",
      autocomplete: "off",
      title: i.help,
      "aria-describedby": "h-" + i.name,
    });
    set.append(
      el(
        "div",
        { class: "row" },
        el("label", { for: "f-" + i.name }, i.caption),
        input,
        el("span", { class: "unit", "data-unit-of": i.name }, i.unitUS),
        el("small", { id: "h-" + i.name }, `${i.help} (${i.range})`),
      ),
    );
  }
  // The observation point only matters for the COC-only concentration; the zero-order rates only
  // for zero order, and so on: the form greys out what the chosen run does not read.
  form.addEventListener("change", (e) => {
    const t = e.target as HTMLElement;
    if (t.getAttribute("name") === "units" || t.getAttribute("name") === "concentrationUnit") void changeUnits();
    refreshRelevance();
  });
  refreshRelevance();
}

let shownUnits = { units: "US", concentrationUnit: "mg/L" };

async function changeUnits(): Promise<void> {
  const to = { units: field("units").value, concentrationUnit: field("concentrationUnit").value };
  const inputs: Record<string, string> = {};
  for (const i of description.inputs) inputs[i.name] = field(i.name).value;
  const converted = await model.call<Record<string, string>>("convert", { from: shownUnits, to, inputs });
  for (const [name, text] of Object.entries(converted)) field(name).value = text;
  shownUnits = to;
  for (const span of document.querySelectorAll<HTMLElement>("[data-unit-of]"))
    span.textContent = unitOf(span.dataset.unitOf ?? "", to);
}

// Greys out what the chosen run does not read, as the table says.
function refreshRelevance(): void {
  const o = (n: string) => field(n).value;
  const cocOnly = o("model") === "coc-only";
  for (const i of description.inputs) {
    let read = i.readWhen === "always";
    const condition = i.readWhen.split("=");
    if (condition.length === 2) read = o(condition[0]) === condition[1];
    if (i.readWhen === "coc_only_result=point") read = read && cocOnly;
    if (i.ethanol && cocOnly) read = false;
    const row = field(i.name).closest(".row");
    row?.classList.toggle("unused", !read);
    row?.setAttribute("title", read ? "" : i.readWhen === "window" ? "Gives the velocity; the run reads the velocity" : "Not read by this run");
  }
  field("coc_only_result").closest(".row")?.classList.toggle("unused", !cocOnly);
}

function readSite(): Site {
  const inputs: Record<string, string> = {};
  for (const i of description.inputs) inputs[i.name] = field(i.name).value;
  const options: Record<string, string> = {};
  for (const o of description.options) options[o.name] = field(o.name).value;
  return { inputs, options, units: field("units").value, concentrationUnit: field("concentrationUnit").value };
}

function fillSite(site: Partial<Site>): void {
  if (site.units) field("units").value = site.units;
  if (site.concentrationUnit) field("concentrationUnit").value = site.concentrationUnit === "µg/L" ? "ug/L" : site.concentrationUnit;
  shownUnits = { units: field("units").value, concentrationUnit: field("concentrationUnit").value };
  for (const span of document.querySelectorAll<HTMLElement>("[data-unit-of]"))
    span.textContent = unitOf(span.dataset.unitOf ?? "", shownUnits);
  for (const [k, v] of Object.entries(site.inputs ?? {})) field(k).value = v;
  for (const [k, v] of Object.entries(site.options ?? {})) field(k).value = v;
  refreshRelevance();
}

// ---- a run -----------------------------------------------------------------------------------

function setState(state: "running" | "done" | "stopped" | "error", message = ""): void {
  document.body.dataset.state = state;
  const m = $("[data-message]");
  m.textContent = message;
  m.hidden = message === "";
  $<HTMLButtonElement>("#run").disabled = state === "running";
  $<HTMLButtonElement>("#cancel").disabled = state !== "running";
}

// A number as the page shows it: up to three decimals with thousands grouped, or three digits
// after the point in exponent form. (toLocaleString's number formatter costs a few hundred
// milliseconds to set up on a first call, which the first result waited for.)
function formatValue(v: number, unit: string): string {
  const abs = Math.abs(v);
  let text: string;
  if (abs !== 0 && (abs < 0.01 || abs >= 1e7)) text = v.toExponential(3);
  else {
    const [whole, fraction] = String(Number(v.toFixed(3))).split(".");
    text = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ",") + (fraction ? "." + fraction : "");
  }
  return unit ? `${text} ${unit}` : text;
}

function showResults(answer: RunAnswer): void {
  const table = $<HTMLTableSectionElement>("#results tbody");
  table.replaceChildren();
  const shown = answer.results ?? {};
  const exact = answer.exact?.computed ? answer.exact.results ?? {} : null;
  // The exact solution's results are in ft, mg/L and sq ft, as the command line gives them.
  const modelUnit: Record<string, string> = { ethanol_zone_length: "ft", concentration_at_le: "mg/L", virtual_source_concentration: "mg/L", plume_length: "ft", plot_width: "ft", plume_area: "sq ft", concentration_at_point: "mg/L" };
  const head = $<HTMLTableSectionElement>("#results thead");
  head.replaceChildren(
    ...(answer.exact ? [el("tr", {}, el("th", {}, ""), el("th", { scope: "col" }, "Domenico"), el("th", { scope: "col" }, "Exact"), el("th", { scope: "col" }, "Difference"))] : []),
  );
  for (const name of resultOrder) {
    const r = shown[name];
    if (!r || r.value === null) continue;
    const cell = el("td", { "data-result": name, "data-value": String(r.value) }, formatValue(r.value, r.unit));
    const row = el("tr", {}, el("th", { scope: "row" }, r.caption ?? name), cell);
    const e = exact?.[name];
    if (exact && e !== undefined && e !== null) {
      const d = answer.exact?.relativeDifference?.[name];
      row.append(
        el("td", { "data-result": `exact.${name}`, "data-value": String(e) }, formatValue(e, modelUnit[name] ?? "")),
        el("td", {}, d === null || d === undefined ? "—" : `${(d * 100).toFixed(2)} %`),
      );
    }
    table.append(row);
    const large = (r as { large?: { value: number; unit: string } }).large;
    if (name === "plume_area" && large && r.value > 0)
      table.append(el("tr", {}, el("th", { scope: "row" }, "Plume area"), el("td", {}, formatValue(large.value, large.unit))));
  }
  const list = $("#messages");
  list.replaceChildren(...(answer.messages ?? []).map((m) => el("li", { class: m.icon.toLowerCase() }, `${m.title}: ${m.prompt}`)));
  if (answer.exact && !answer.exact.computed)
    list.append(el("li", { "data-exact-note": "" }, `Exact solution not computed: ${answer.exact.note ?? ""}`));
  if (!performance.getEntriesByName("kestrava-first-table").length) performance.mark("kestrava-first-table");
  drawFigures(answer.figure);
}

function drawFigures(figure?: Figure): void {
  const plume = $("#plume");
  const profile = $("#profile");
  if (!figure) {
    plume.replaceChildren(el("p", {}, "No plume figure for this run."));
    profile.replaceChildren();
    return;
  }
  const levels = ($<HTMLInputElement>("#levels").value || "")
    .split(/[ ,;]+/)
    .map(Number)
    .filter((v) => Number.isFinite(v) && v > 0);
  const trueScale = $<HTMLInputElement>("#true-scale").checked;
  plume.innerHTML = plumeSvg(figure, levels, trueScale);
  profile.innerHTML = profileSvg(figure, lastAnswer?.exact?.profile);
  attachPointer(plume, figure);
  for (const svg of document.querySelectorAll<SVGSVGElement>(".figure svg")) attachZoom(svg);
}

// The wheel zooms a figure about the pointer; a double-click shows it whole again.
function attachZoom(svg: SVGSVGElement): void {
  const whole = svg.viewBox.baseVal;
  const initial = { x: whole.x, y: whole.y, width: whole.width, height: whole.height };
  svg.addEventListener(
    "wheel",
    (e) => {
      e.preventDefault();
      const box = svg.viewBox.baseVal;
      const rect = svg.getBoundingClientRect();
      const px = box.x + ((e.clientX - rect.left) / rect.width) * box.width;
      const py = box.y + ((e.clientY - rect.top) / rect.height) * box.height;
      // Out no further than the whole figure.
      const scale = e.deltaY > 0 ? Math.min(initial.width / box.width, 1.2) : 1 / 1.2;
      box.x = px - (px - box.x) * scale;
      box.y = py - (py - box.y) * scale;
      box.width *= scale;
      box.height *= scale;
    },
    { passive: false },
  );
  svg.addEventListener("dblclick", () => {
    Object.assign(svg.viewBox.baseVal, initial);
  });
}

function attachPointer(container: HTMLElement, figure: Figure): void {
  const svg = container.querySelector("svg");
  const readout = $("#pointer");
  if (!svg) return;
  const area = svg.querySelector<SVGRectElement>(".plot-area");
  if (!area) return;
  svg.addEventListener("mousemove", (e) => {
    // The grid cell under the pointer: the plot area is divided into the grid's columns and rows.
    const matrix = area.getScreenCTM();
    if (!matrix) return;
    const p = new DOMPoint(e.clientX, e.clientY).matrixTransform(matrix.inverse());
    const box = area.getBBox();
    const i = Math.floor(((p.x - box.x) / box.width) * figure.x.length);
    const j = figure.y.length - 1 - Math.round(((p.y - box.y) / box.height) * (figure.y.length - 1));
    if (i < 0 || i >= figure.x.length || j < 0 || j >= figure.y.length) return;
    const c = figure.C[j]?.[i];
    readout.textContent = `x ${figure.x[i].toFixed(1)} ft, y ${figure.y[j].toFixed(1)} ft: ${c === null || c === undefined ? "—" : c.toExponential(3)} mg/L`;
  });
}

async function run(): Promise<void> {
  const site = readSite();
  for (const f of document.querySelectorAll("[aria-invalid]")) f.removeAttribute("aria-invalid");
  setState("running", "");
  const bar = $<HTMLProgressElement>("#progress");
  bar.value = 0;
  const started = performance.now();
  try {
    const answer = await model.call<RunAnswer>("run", site, (f) => (bar.value = f));
    if (!performance.getEntriesByName("kestrava-first-answer").length) performance.mark("kestrava-first-answer");
    if (answer.field) {
      // A text that is no number: the model refused the site before any run, naming the field.
      const f = field(answer.field);
      f.setAttribute("aria-invalid", "true");
      f.focus();
      setState("error", answer.error ?? "");
      $("#results tbody").replaceChildren();
      return;
    }
    lastAnswer = answer;
    lastSite = site;
    showResults(answer);
    if (!performance.getEntriesByName("kestrava-first-result").length) performance.mark("kestrava-first-result");
    $("#timing").textContent = `computed in ${(performance.now() - started).toFixed(0)} ms`;
    if (answer.outcome === "failed") setState("error", answer.error ?? "The run failed.");
    else if (answer.outcome === "stopped")
      setState("stopped", (answer.messages ?? []).map((m) => m.prompt).join(" ") || "The run stopped.");
    else setState("done");
  } catch (e) {
    if ((e as Error).message === "stopped") setState("stopped", "Stopped on request.");
    else setState("error", String(e));
  }
}

// ---- links, files, downloads -------------------------------------------------------------------

function siteFromQuery(): { site: Partial<Site>; unknown: string[] } {
  const params = new URLSearchParams(location.search);
  const inputs: Record<string, string> = {};
  const options: Record<string, string> = {};
  const site: Partial<Site> = { inputs, options };
  const unknown: string[] = [];
  for (const [k, v] of params) {
    if (description.inputs.some((i) => i.name === k || i.control === k))
      inputs[description.inputs.find((i) => i.name === k || i.control === k)!.name] = v;
    else if (description.options.some((o) => o.name === k)) options[k] = v;
    else if (k === "units") site.units = v.toUpperCase();
    else if (k === "concentrationUnit") site.concentrationUnit = v;
    else unknown.push(k);
  }
  return { site, unknown };
}

function linkOf(site: Site): string {
  const params = new URLSearchParams();
  if (site.units !== "US") params.set("units", site.units);
  if (site.concentrationUnit !== "mg/L") params.set("concentrationUnit", site.concentrationUnit);
  for (const o of description.options) if (site.options[o.name] !== o.default) params.set(o.name, site.options[o.name]);
  for (const i of description.inputs)
    if (site.units !== "US" || site.concentrationUnit !== "mg/L" || site.inputs[i.name] !== i.default)
      params.set(i.name, site.inputs[i.name]);
  const url = new URL(location.href);
  url.search = params.toString();
  url.hash = "run";
  return url.toString();
}

async function openProject(file: File): Promise<void> {
  const text = await file.text();
  const answer = await model.call<Site & { outcome?: string; error?: string }>("openProject", { text, name: file.name });
  if (answer.outcome === "failed") {
    setState("error", answer.error ?? "The project could not be read.");
    return;
  }
  projectText = text;
  fillSite(answer);
  fillUncertainty((answer as { uncertainty?: Record<string, unknown> }).uncertainty);
  setState("done", "");
  document.body.dataset.state = "idle";
}

async function saveProject(): Promise<void> {
  const distributions = document.querySelectorAll("#distributions tbody tr").length;
  const answer = await model.call<{ text?: string; error?: string }>("saveProject", {
    ...readSite(),
    text: projectText,
    ...(distributions ? { uncertainty: uncertaintySection() } : {}),
  });
  if (!answer.text) {
    setState("error", answer.error ?? "The project could not be written.");
    return;
  }
  download("site.kestrava.json", new Blob([answer.text], { type: "application/json" }));
}

async function benchmark(): Promise<void> {
  const out = $("[data-benchmark]");
  out.textContent = "measuring…";
  const r = await model.call<{ runs: number; msPerRun: number; modelMsPerRun: number }>("benchmark", { runs: 100 });
  out.dataset.modelMsPerRun = String(r.modelMsPerRun);
  out.dataset.msPerRun = String(r.msPerRun);
  out.textContent = `default two-zone run with its area: the model ${(r.modelMsPerRun * 1000).toFixed(0)} µs, the page's whole run call ${(r.msPerRun * 1000).toFixed(0)} µs per run (the best round of ${r.runs} runs)`;
}

// ---- uncertainty -----------------------------------------------------------------------------

// The parameters each distribution takes, by the project file's names (docs/project-file.md).
const distributionParameters: Record<string, string[]> = {
  fixed: ["value"],
  uniform: ["min", "max"],
  "log-uniform": ["min", "max"],
  triangular: ["min", "mode", "max"],
  normal: ["mean", "sd", "min", "max"],
  "log-normal": ["mu", "sigma", "min", "max"],
};

function addDistribution(input = "", spec: Record<string, unknown> = { type: "uniform" }): void {
  const body = $<HTMLTableSectionElement>("#distributions tbody");
  const k = body.rows.length;
  const which = el("select", { "aria-label": `Input ${k + 1}`, "data-distribution-input": "" });
  for (const i of description.inputs)
    // Conductivity, gradient and porosity included: drawn, they set the velocity K·i/n.
    if (i.readWhen !== "batch") which.append(el("option", { value: i.name }, i.caption));
  if (input) which.value = input;
  const kind = el("select", { "aria-label": `Distribution ${k + 1}`, "data-distribution-type": "" });
  for (const t of Object.keys(distributionParameters)) kind.append(el("option", { value: t }, t));
  kind.value = String(spec.type ?? "uniform");
  const params = el("span", { class: "parameters" });
  const drawParameters = () => {
    params.replaceChildren(
      ...distributionParameters[kind.value].map((name) =>
        el("label", {}, `${name} `, el("input", { "data-parameter": name, size: "7", inputmode: "decimal", "aria-label": `${name} of distribution ${k + 1}`, value: spec[name] === undefined ? "" : String(spec[name]) })),
      ),
    );
  };
  kind.addEventListener("change", drawParameters);
  drawParameters();
  const remove = el("button", { type: "button", "aria-label": `Remove distribution ${k + 1}` }, "Remove");
  const row = el("tr", {}, el("td", {}, which), el("td", {}, kind), el("td", {}, params), el("td", {}, remove));
  remove.addEventListener("click", () => row.remove());
  body.append(row);
}

// The form's distributions and settings as the project file's "uncertainty" section; the model
// reads and checks it (a missing or wrong parameter is named in its message).
function uncertaintySection(): Record<string, unknown> {
  const distributions: Record<string, Record<string, unknown>> = {};
  for (const row of document.querySelectorAll<HTMLTableRowElement>("#distributions tbody tr")) {
    const name = row.querySelector<HTMLSelectElement>("[data-distribution-input]")!.value;
    const spec: Record<string, unknown> = { type: row.querySelector<HTMLSelectElement>("[data-distribution-type]")!.value };
    for (const p of row.querySelectorAll<HTMLInputElement>("[data-parameter]"))
      if (p.value.trim() !== "") spec[p.dataset.parameter!] = Number(p.value);
    distributions[name] = spec;
  }
  const section: Record<string, unknown> = {
    runs: Number($<HTMLInputElement>("#u-runs").value),
    seed: Number($<HTMLInputElement>("#u-seed").value),
    sampling: $<HTMLSelectElement>("#u-sampling").value,
    solution: field("solution").value === "domenico" ? "domenico" : "exact",
    distributions,
  };
  const receptor = $<HTMLInputElement>("#u-receptor").value.trim();
  if (receptor !== "") section.receptor_distance_ft = Number(receptor);
  return section;
}

function fillUncertainty(section?: Record<string, unknown>): void {
  $("#distributions tbody").replaceChildren();
  if (!section) return;
  if (section.runs !== undefined) $<HTMLInputElement>("#u-runs").value = String(section.runs);
  if (section.seed !== undefined) $<HTMLInputElement>("#u-seed").value = String(section.seed);
  if (section.sampling !== undefined) $<HTMLSelectElement>("#u-sampling").value = String(section.sampling);
  $<HTMLInputElement>("#u-receptor").value = section.receptor_distance_ft === undefined ? "" : String(section.receptor_distance_ft);
  for (const [name, spec] of Object.entries((section.distributions ?? {}) as Record<string, Record<string, unknown>>))
    addDistribution(name, spec);
}

function percentileText(v: PercentileValue): string {
  if (v === null) return "—";
  if (typeof v === "number") return formatValue(v, "");
  if ("greaterThan" in v) return `> domain (${formatValue(v.greaterThan, "")} ft)`;
  return `≥ ${formatValue(v.atLeast, "")}`;
}

const percentileValue = (v: PercentileValue): string =>
  v === null ? "" : typeof v === "number" ? String(v) : "greaterThan" in v ? `>${v.greaterThan}` : `>=${v.atLeast}`;

function showUncertainty(u: UncertaintyAnswer): void {
  const out = $("#u-results");
  const rows: [string, string, Percentiles | undefined][] = [
    ["Le", "Ethanol zone length (ft)", u.Le],
    ["PlumeLen", "Plume length (ft)", u.PlumeLen],
    ["PlumeArea", "Plume area (sq ft)", u.PlumeArea],
  ];
  const table = el("table", { class: "percentiles" },
    el("thead", {}, el("tr", {}, el("th", {}, ""), ...["P5", "P10", "P50", "P90", "P95", "mean"].map((h) => el("th", { scope: "col" }, h)))));
  const body = el("tbody");
  for (const [key, caption, p] of rows) {
    if (!p) continue;
    const tr = el("tr", {}, el("th", { scope: "row" }, caption));
    for (const q of ["P5", "P10", "P50", "P90", "P95", "mean"] as const)
      tr.append(el("td", { "data-percentile": `${key}.${q}`, "data-value": percentileValue(p[q]) }, percentileText(p[q])));
    body.append(tr);
  }
  table.append(body);
  const counts = el("p", { "data-counts": "" },
    `${u.runs} realisations: ${u.completed} completed, ${u.beyondDomain} beyond the domain, ${u.stopped} stopped, ${u.failed} failed, ${u.cancelled} cancelled.`);
  const parts: Node[] = [counts, table];
  if (u.receptor)
    parts.push(el("p", { "data-receptor": "", "data-value": String(u.receptor.probability) },
      `Probability that the plume reaches ${u.receptor.distance} ft: ${u.receptor.probability === null ? "not known" : u.receptor.probability.toFixed(2)}`));
  if (u.notCompleted.length)
    parts.push(el("details", {}, el("summary", {}, `${u.notCompleted.length} realisations did not complete`),
      el("ul", {}, ...u.notCompleted.map((r) => el("li", {}, `Realisation ${r.realisation} ${r.status}: ${r.reason}`)))));
  const charts = el("div", { class: "charts" });
  for (const [key, caption] of rows) {
    const c = u.charts[key];
    if (!c) continue;
    charts.insertAdjacentHTML("beforeend", histogramSvg(c, caption) + exceedanceSvg(c, caption));
  }
  parts.push(charts);
  out.replaceChildren(...parts);
}

async function runUncertainty(): Promise<void> {
  setState("running", "");
  const bar = $<HTMLProgressElement>("#progress");
  bar.value = 0;
  $("#u-results").replaceChildren();
  try {
    const u = await model.call<UncertaintyAnswer>("uncertainty", { ...readSite(), uncertainty: uncertaintySection() }, (f) => {
      bar.value = f;
      document.body.dataset.progress = String(f);
    });
    if (u.outcome === "failed") {
      setState("error", u.error ?? "The uncertainty run failed.");
      return;
    }
    showUncertainty(u);
    setState("done");
  } catch (e) {
    if ((e as Error).message === "stopped") setState("stopped", "Stopped on request.");
    else setState("error", String(e));
  }
}

// ---- batch -----------------------------------------------------------------------------------

let lastBatch: BatchAnswer | null = null;

async function runBatch(file: File): Promise<void> {
  setState("running", "");
  const bar = $<HTMLProgressElement>("#progress");
  bar.value = 0;
  // The desktop's reader takes UTF-8, UTF-16 with its mark or Windows-1252: the bytes as they are,
  // one character per byte where they are no UTF-8, for the model to decode.
  const bytes = new Uint8Array(await file.arrayBuffer());
  let text: string;
  try {
    text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    text = new TextDecoder("windows-1252").decode(bytes);
  }
  try {
    const b = await model.call<BatchAnswer>("batch", { ...readSite(), text }, (f) => (bar.value = f));
    lastBatch = b;
    const table = el("table", { class: "batch" },
      el("thead", {}, el("tr", {}, ...["Dataset", "Label", "Plume area (sq ft)", "Status"].map((h) => el("th", { scope: "col" }, h)))));
    const body = el("tbody");
    for (const r of b.records)
      body.append(el("tr", { "data-dataset": String(r.dataset) }, el("td", {}, String(r.dataset)), el("td", {}, r.label === null ? "" : String(r.label)),
        el("td", { "data-value": String(r.area) }, r.area === null ? "—" : formatValue(r.area, "")), el("td", {}, r.status)));
    table.append(body);
    const notes = b.messages.map((m) => el("p", { class: "hint" }, m.prompt));
    $("#b-results").replaceChildren(table, ...notes);
    $<HTMLButtonElement>("#batch-csv").disabled = false;
    $<HTMLButtonElement>("#batch-xlsx").disabled = false;
    if (b.outcome === "failed") setState("error", b.error ?? "The batch failed.");
    else setState("done");
  } catch (e) {
    if ((e as Error).message === "stopped") setState("stopped", "Stopped on request.");
    else setState("error", String(e));
  }
}

// ---- start -----------------------------------------------------------------------------------

async function main(): Promise<void> {
  performance.mark("kestrava-script-start");
  description = await model.call<Description>("describe", {});
  performance.mark("kestrava-model-ready");
  buildForm();
  const { site, unknown } = siteFromQuery();
  fillSite(site);
  document.body.dataset.state = "idle";
  if (unknown.length) setState("error", `Unknown name in the link: ${unknown.join(", ")}`);

  $("#site").addEventListener("submit", (e) => {
    e.preventDefault();
    void run();
  });
  $("#run").addEventListener("click", (e) => {
    e.preventDefault();
    void run();
  });
  $("#cancel").addEventListener("click", () => model.cancel());
  $("#copy-link").addEventListener("click", async () => {
    const link = linkOf(readSite());
    $<HTMLInputElement>("#link").value = link;
    try {
      await navigator.clipboard.writeText(link);
    } catch {
      // file:// pages may not reach the clipboard: the link stays in the box to copy by hand
    }
  });
  $("#open-project").addEventListener("change", (e) => {
    const file = (e.target as HTMLInputElement).files?.[0];
    if (file) void openProject(file);
  });
  $("#save-project").addEventListener("click", () => void saveProject());
  $("#download-csv").addEventListener("click", () => {
    if (lastAnswer && lastSite) download("kestrava-results.csv", new Blob([resultsCsv(lastSite, lastAnswer, description)], { type: "text/csv" }));
  });
  $("#download-xlsx").addEventListener("click", async () => {
    if (lastAnswer && lastSite) download("kestrava-results.xlsx", await resultsXlsx(lastSite, lastAnswer, description));
  });
  for (const which of ["plume", "profile"]) {
    $(`#${which}-svg`).addEventListener("click", () => {
      const svg = $(`#${which} svg`);
      if (svg) download(`kestrava-${which}.svg`, new Blob([svg.outerHTML], { type: "image/svg+xml" }));
    });
    $(`#${which}-png`).addEventListener("click", async () => {
      const svg = document.querySelector<SVGSVGElement>(`#${which} svg`);
      if (svg) download(`kestrava-${which}.png`, await svgToPng(svg));
    });
  }
  $("#print").addEventListener("click", () => window.print());
  $("#benchmark").addEventListener("click", () => void benchmark());
  $("#add-distribution").addEventListener("click", () => addDistribution());
  $("#run-uncertainty").addEventListener("click", () => void runUncertainty());
  $("#batch-file").addEventListener("change", (e) => {
    const file = (e.target as HTMLInputElement).files?.[0];
    if (file) void runBatch(file);
  });
  $("#batch-csv").addEventListener("click", () => {
    if (lastBatch) download("output.txt", new Blob([lastBatch.text], { type: "text/csv" }));
  });
  $("#batch-xlsx").addEventListener("click", async () => {
    if (lastBatch) download("kestrava-batch.xlsx", await batchXlsx(lastBatch));
  });
  for (const id of ["#levels", "#true-scale"])
    $(id).addEventListener("change", () => drawFigures(lastAnswer?.figure));
  $<HTMLButtonElement>("#run").disabled = false;
  if (location.hash === "#run" && !unknown.length) await run();
}

main().catch((e) => setState("error", String(e)));
