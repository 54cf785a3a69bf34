// The page's model against the native command line: the seed's cases and random sites give the
// same results, run state, messages and labels, bit for bit.
// Usage: node compare.mjs MODEL_JS KESTRAVA_CLI
import { loadModel } from "./model.mjs";
import { differences, runNative } from "./native.mjs";

const [modelJs, cli] = process.argv.slice(2);
const call = await loadModel(modelJs);
const description = call("describe", {});

const cases = [
  ["default two-zone run", {}],
  ["COC only, area", { options: { model: "coc-only" } }],
  ["COC only, concentration at a point", { options: { model: "coc-only", coc_only_result: "point" } }],
  ["zero-order ethanol", { options: { ethanol_decay: "zero" } }],
  ["zero-order COC", { options: { coc_decay: "zero" } }],
  ["transient, 5 years", { options: { simulation: "transient" }, inputs: { time: "5" } }],
  ["decaying source 0.1/yr", { options: { decaying_source: "yes" }, inputs: { source_decay_rate: "0.1" } }],
  ["decaying source too fast (stops)", { options: { decaying_source: "yes" }, inputs: { source_decay_rate: "5" } }],
  ["SI units", { units: "SI" }],
  ["µg/L", { concentrationUnit: "ug/L" }],
  ["a text that is no number (fails)", { inputs: { alpha_x: "abc" } }],
  ["link example", { inputs: { alpha_x: "20", coc_decay_rate: "1.5" } }],
  ["short domain (stops at its end)", { inputs: { domain_length: "300" } }],
  ["both solutions, two zones", { options: { solution: "both" } }],
  ["exact solution, COC only", { options: { solution: "exact", model: "coc-only" } }],
  ["both solutions at a point", { options: { solution: "both", model: "coc-only", coc_only_result: "point" } }],
  ["both solutions, zero-order COC (exact not applicable)", { options: { solution: "both", coc_decay: "zero" } }],
  ["both solutions, a run that stops", { options: { solution: "both", decaying_source: "yes" }, inputs: { source_decay_rate: "5" } }],
];

// Random sites around the default one (a fixed seed: the same sites on every run).
let seed = 20240611;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const between = (lo, hi, digits = 3) => String(Number((lo + (hi - lo) * random()).toPrecision(digits)));
for (let k = 0; k < 24; ++k) {
  const cocOnly = random() < 0.3;
  cases.push([
    `random site ${k + 1}`,
    {
      inputs: {
        hydraulic_conductivity: between(500, 8000),
        hydraulic_gradient: between(0.001, 0.02),
        velocity: between(20, 400),
        alpha_x: between(3, 60),
        alpha_y: between(0.3, 10),
        source_thickness: between(2, 20),
        source_width: between(20, 200),
        grid_dx: between(2, 20, 2),
        grid_dy: between(1, 10, 2),
        ethanol_source_concentration: between(1000, 9000),
        ethanol_decay_rate: between(1, 15),
        ethanol_threshold_concentration: between(1, 10),
        coc_source_concentration: between(5, 200),
        coc_decay_rate: between(0.3, 5),
        coc_target_concentration: between(0.001, 0.05),
        coc_retardation: between(1, 3),
      },
      options: { model: cocOnly ? "coc-only" : "two-zone", simulation: random() < 0.3 ? "transient" : "steady" },
      ...(random() < 0.2 ? { units: "SI" } : {}),
    },
  ]);
}

let failed = 0;
for (const [name, site] of cases) {
  const page = call("run", { ...site, figure: false, detail: true });
  const native = runNative(cli, site, description);
  const diffs = differences(page, native, description);
  if (diffs.length) {
    ++failed;
    console.log(`FAIL ${name}\n  ${diffs.join("\n  ")}`);
  } else {
    const r = native.results;
    console.log(`ok   ${name}: ${native.outcome}` + (r ? `, length ${r.plume_length?.value}, area ${r.plume_area?.value}` : `: ${native.error}`));
  }
}
// Batches: the desktop's batch file run by the page's model gives the command line's output.txt,
// byte for byte, for each model and decay order.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
const batchFile = join(import.meta.dirname, "../../data/input.csv");
const batchCases = [
  ["batch, two zones", {}, []],
  ["batch, COC only", { model: "coc-only" }, ["--coc-only"]],
  ["batch, zero-order ethanol and COC", { ethanol_decay: "zero", coc_decay: "zero" }, ["--eth-order", "zero", "--coc-order", "zero"]],
];
let batches = 0;
for (const [name, options, args] of batchCases) {
  const folder = mkdtempSync(join(tmpdir(), "kestrava-batch-"));
  execFileSync(cli, ["batch", batchFile, "--workdir", folder, ...args], { stdio: ["ignore", "ignore", "ignore"] });
  const expected = readFileSync(join(folder, "output.txt"), "latin1");
  const page = call("batch", { options, text: readFileSync(batchFile, "latin1") });
  ++batches;
  if (page.text !== expected) {
    ++failed;
    console.log(`FAIL ${name}\n  page:\n${page.text}\n  command line:\n${expected}`);
  } else console.log(`ok   ${name}: ${page.records.length} datasets`);
}

// Faulty batch files: refused as the command line refuses them, with its message (a dispersivity
// out of range refuses the whole batch; text in a number field ends it at its dataset).
const good = readFileSync(batchFile, "latin1");
const faulty = [
  ["batch with a negative dispersivity", good.replace(",0.002,20,2,", ",0.002,-20,2,")],
  ["batch with text in a number field", good.replace(",0.002,20,2,", ",0.002,twenty,2,")],
];
for (const [name, text] of faulty) {
  const folder = mkdtempSync(join(tmpdir(), "kestrava-batch-"));
  const file = join(folder, "faulty.csv");
  writeFileSync(file, text, "latin1");
  let message = "";
  try {
    execFileSync(cli, ["batch", file, "--workdir", folder], { stdio: ["ignore", "ignore", "pipe"], encoding: "utf8" });
  } catch (e) {
    message = String(e.stderr);
  }
  const page = call("batch", { text });
  ++batches;
  if (page.outcome !== "failed" || !message.includes(page.error.replace(/ of the batch file.*$/, ""))) {
    ++failed;
    console.log(`FAIL ${name}\n  page: ${page.outcome} ${page.error}\n  command line: ${message}`);
  } else console.log(`ok   ${name}: ${page.error}`);
}

// The page greys out what a run does not read: only the inputs that give the velocity through the
// window's Calculate are the window's alone; every other input is read by some run.
const windowOnly = description.inputs.filter((i) => i.readWhen === "window").map((i) => i.name).sort();
const calculateInputs = ["hydraulic_conductivity", "hydraulic_gradient", "porosity"];
++batches;
if (JSON.stringify(windowOnly) !== JSON.stringify(calculateInputs)) {
  ++failed;
  console.log(`FAIL inputs read by the window alone: ${windowOnly.join(", ")}`);
} else console.log(`ok   inputs read by the window alone: ${windowOnly.join(", ")}`);

console.log(`${cases.length + batches - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
