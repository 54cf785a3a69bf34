// The page in headless Chromium (Debian's), driven by playwright-core: the default run and a
// link's run against the command line, a field that is no number, the project file round trip
// with the command line, Domenico's and the exact solution, uncertainty (with Cancel), a batch,
// downloads, use by keyboard alone, the speed figures and a screenshot.
// Usage: node browser.mjs PAGE_HTML KESTRAVA_CLI SCREENSHOT_PNG
import { chromium } from "playwright-core";
import { existsSync, readFileSync, mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import ExcelJS from "exceljs";
import { pathToFileURL } from "node:url";
import { execFileSync } from "node:child_process";
import { runNative } from "./native.mjs";

const [pageHtml, cli, screenshot] = process.argv.slice(2);
const url = pathToFileURL(pageHtml).href;
const scratch = mkdtempSync(join(tmpdir(), "kestrava-page-"));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],  // playwright gives it an empty profile of its own
});
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 1000 } });

let passed = 0;
let failed = 0;
async function check(name, body) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  try {
    await body(page);
    if (errors.length) throw new Error("errors on the page: " + errors.join("; "));
    ++passed;
    console.log(`ok   ${name}`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${name}\n  ${String(e.stack ?? e).split("\n").join("\n  ")}`);
  } finally {
    await page.close();
  }
}
const ended = (page) => page.waitForSelector("body[data-state=done], body[data-state=stopped], body[data-state=error]");
// The site as the page's form holds it: every input and option, the units.
const siteOnPage = (page) =>
  page.evaluate(() => {
    const value = (n) => document.querySelector(`[name="${n}"]`).value;
    const site = { inputs: {}, options: {}, units: value("units"), concentrationUnit: value("concentrationUnit") };
    for (const f of document.querySelectorAll("#site [name]")) {
      const n = f.getAttribute("name");
      if (n === "units" || n === "concentrationUnit") continue;
      (f.tagName === "SELECT" ? site.options : site.inputs)[n] = f.value;
    }
    return site;
  });
const results = (page) =>
  page.$$eval("[data-result]", (cells) => Object.fromEntries(cells.map((c) => [c.dataset.result, Number(c.dataset.value)])));
const description = JSON.parse(
  execFileSync("node", ["-e", `import("${pathToFileURL(join(import.meta.dirname, "model.mjs")).href}").then(async m => { const call = await m.loadModel(process.argv[1]); console.log(JSON.stringify(call("describe", {}))); })`, process.env.KESTRAVA_MODEL_JS ?? ""], { encoding: "utf8" }),
);
function expectSame(page, native) {
  for (const [name, r] of Object.entries(native.results))
    if (!Object.is(page[name], r.value)) throw new Error(`${name}: page ${page[name]}, command line ${r.value}`);
}

await check("opening the file runs the default site as the command line does; first result in time", async (page) => {
  const start = Date.now();
  await page.goto(url + "#run");
  await ended(page);
  const firstResult = Date.now() - start;
  const marks = await page.evaluate(() =>
    Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name, Math.round(m.startTime)])));
  console.log(`     first result ${firstResult} ms after opening the file (page clock: ${JSON.stringify(marks)})`);
  if ((await page.getAttribute("body", "data-state")) !== "done") throw new Error("not done");
  expectSame(await results(page), runNative(cli, await siteOnPage(page), description));
  await page.screenshot({ path: screenshot, fullPage: false });
});

await check("a link fills the form by readable names and runs", async (page) => {
  await page.goto(url + "?alpha_x=20&coc_decay_rate=1.5#run");
  await ended(page);
  if ((await page.inputValue('[name="alpha_x"]')) !== "20") throw new Error("alpha_x not filled");
  expectSame(await results(page), runNative(cli, await siteOnPage(page), description));
  await page.click("#copy-link");
  const link = await page.inputValue("#link");
  if (!link.includes("alpha_x=20") || !link.includes("coc_decay_rate=1.5") || !link.endsWith("#run")) throw new Error("link " + link);
});

await check("options and SI units from a link give the command line's numbers", async (page) => {
  await page.goto(url + "?units=SI&model=coc-only&coc_decay=zero#run");
  await ended(page);
  const site = await siteOnPage(page);
  if (site.units !== "SI" || site.options.model !== "coc-only") throw new Error("link not applied");
  expectSame(await results(page), runNative(cli, site, description));
});

await check("a field that is no number is named and nothing runs", async (page) => {
  await page.goto(url + "?alpha_x=abc#run");
  await page.waitForSelector("body[data-state=error]");
  const message = await page.textContent("[data-message]");
  const caption = description.inputs.find((i) => i.name === "alpha_x").caption;
  if (!message.includes(caption)) throw new Error("message: " + message);
  if ((await page.$$("[data-result]")).length) throw new Error("results shown for a site not computed");
});

await check("a run stopped by the model says why", async (page) => {
  await page.goto(url + "?decaying_source=yes&source_decay_rate=5#run");
  await page.waitForSelector("body[data-state=stopped]");
  if (!(await page.textContent("[data-message]")).includes("Source Decay Rate")) throw new Error("no reason");
});

await check("project saved by the page runs in the command line with the same numbers, and opens again", async (page) => {
  await page.goto(url + "?alpha_x=25&model=coc-only#run");
  await ended(page);
  const shown = await results(page);
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-project")]);
  const file = join(scratch, "site.kestrava.json");
  await download.saveAs(file);
  const project = JSON.parse(readFileSync(file, "utf8"));
  if (project.format !== "kestrava-project" || project.inputs.alpha_x?.value !== "25") throw new Error("not the desktop's format");
  const native = JSON.parse(execFileSync(cli, ["run", "--json", "--workdir", scratch, "--project", file], { encoding: "utf8" }));
  expectSame(shown, native);
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  await page.setInputFiles("#open-project", file);
  await page.waitForFunction(() => document.querySelector('[name="alpha_x"]').value === "25");
  if ((await page.inputValue('[name="model"]')) !== "coc-only") throw new Error("option not opened");
});

await check("results download as CSV and workbook", async (page) => {
  await page.goto(url + "#run");
  await ended(page);
  const [csv] = await Promise.all([page.waitForEvent("download"), page.click("#download-csv")]);
  const text = readFileSync(await csv.path(), "utf8");
  if (!text.includes("result,ethanol_zone_length,198,ft")) throw new Error("CSV: " + text.slice(0, 200));
  const [xlsx] = await Promise.all([page.waitForEvent("download"), page.click("#download-xlsx")]);
  const bytes = readFileSync(await xlsx.path());
  if (bytes.subarray(0, 2).toString() !== "PK") throw new Error("workbook is no zip");
});

await check("keyboard alone: Tab through the form, type, Enter on Run runs", async (page) => {
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  const typed = { alpha_x: "20", coc_decay_rate: "1.5" };
  // From the top of the page, Tab alone: type where a field to change has the focus, Enter on Run.
  let reachedRun = false;
  for (let k = 0; k < 200 && !reachedRun; ++k) {
    await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => ({ name: document.activeElement?.getAttribute("name"), id: document.activeElement?.id }));
    if (typed[focused.name]) {
      await page.keyboard.press("Control+A");
      await page.keyboard.type(typed[focused.name]);
    } else if (focused.id === "run") {
      reachedRun = true;
      await page.keyboard.press("Enter");
    }
  }
  if (!reachedRun) throw new Error("Tab never reached the Run button");
  await ended(page);
  const site = await siteOnPage(page);
  if (site.inputs.alpha_x !== "20" || site.inputs.coc_decay_rate !== "1.5") throw new Error("typed values not in the form");
  expectSame(await results(page), runNative(cli, site, description));
});

await check("Domenico and the exact solution side by side: results and profile as the command line's", async (page) => {
  await page.goto(url + "?solution=both#run");
  await ended(page);
  const shown = await results(page);
  const folder = mkdtempSync(join(tmpdir(), "kestrava-profile-"));
  const native = JSON.parse(execFileSync(cli, ["profile", "--json", "--solution", "both", "--workdir", folder], { encoding: "utf8" }));
  expectSame(shown, native);
  for (const [name, v] of Object.entries(native.exact.results))
    if (!Object.is(shown[`exact.${name}`], v)) throw new Error(`exact ${name}: page ${shown[`exact.${name}`]}, command line ${v}`);
  // The profiles, from the page's workbook: the exact one bit for bit as --json prints it,
  // Domenico's as the command line's profile workbook (CvsX-1.xlsx) holds it.
  const [xlsx] = await Promise.all([page.waitForEvent("download"), page.click("#download-xlsx")]);
  const book = new ExcelJS.Workbook();
  await book.xlsx.readFile(await xlsx.path());
  const profile = book.getWorksheet("Profile");
  const cvsx = new ExcelJS.Workbook();
  await cvsx.xlsx.readFile(join(folder, "CvsX-1.xlsx"));
  const workbookRows = cvsx.worksheets[0];
  if (profile.rowCount - 1 !== native.exact.profile.length) throw new Error(`profile rows ${profile.rowCount - 1}`);
  // The exact solution integrates with the C library's exp and erfc, which may differ in the last
  // bit between the native library and the WebAssembly one: its profile agrees to 2 ulp (its
  // results above are bit for bit).
  const ulp = (v) => Math.abs(v) * 2 ** -52;
  native.exact.profile.forEach((p, k) => {
    const [, x, c, exact] = profile.getRow(k + 2).values;
    if (!Object.is(x, p.x) || !(Math.abs(exact - p.C) <= 2 * ulp(p.C)))
      throw new Error(`exact profile ${k}: page (${x}, ${exact}), command line (${p.x}, ${p.C})`);
    const [, wx, wc] = workbookRows.getRow(k + 1).values;
    const same16 = (a, b) => Number(a.toPrecision(16)) === Number(b.toPrecision(16));
    if (!same16(x, wx) || !same16(c, wc)) throw new Error(`Domenico profile ${k}: page (${x}, ${c}), CvsX-1.xlsx (${wx}, ${wc})`);
  });
});

// The documented example's distributions with fewer realisations, set in the page's form.
async function setDistributions(page, runs) {
  const example = JSON.parse(readFileSync(join(import.meta.dirname, "../../docs/examples/uncertainty-default-site.json"), "utf8")).uncertainty;
  await page.fill("#u-runs", String(runs));
  await page.fill("#u-seed", String(example.seed));
  await page.selectOption("#u-sampling", example.sampling);
  await page.fill("#u-receptor", String(example.receptor_distance_ft));
  for (const [name, spec] of Object.entries(example.distributions)) {
    await page.click("#add-distribution");
    const row = page.locator("#distributions tbody tr").last();
    await row.locator("[data-distribution-input]").selectOption(name);
    await row.locator("[data-distribution-type]").selectOption(spec.type);
    for (const [p, v] of Object.entries(spec)) if (p !== "type") await row.locator(`[data-parameter="${p}"]`).fill(String(v));
  }
}

await check("uncertainty: percentiles and receptor as the command line's for the saved project; histograms and curves", async (page) => {
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  await setDistributions(page, 300);
  await page.click("#run-uncertainty");
  await ended(page);
  if ((await page.getAttribute("body", "data-state")) !== "done") throw new Error(await page.textContent("[data-message]"));
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-project")]);
  const file = join(scratch, "uncertain.kestrava.json");
  await download.saveAs(file);
  const native = JSON.parse(execFileSync(cli, ["uncertainty", "--json", "--workdir", scratch, "--project", file], { encoding: "utf8" }));
  if (native.runs !== 300) throw new Error("the saved project has " + native.runs + " realisations");
  const value = (v) => (v === null ? "" : typeof v === "number" ? String(v) : "greaterThan" in v ? `>${v.greaterThan}` : `>=${v.atLeast}`);
  for (const key of ["Le", "PlumeLen", "PlumeArea"])
    for (const q of ["P5", "P10", "P50", "P90", "P95", "mean"]) {
      const shown = await page.getAttribute(`[data-percentile="${key}.${q}"]`, "data-value");
      if (shown !== value(native[key][q])) throw new Error(`${key} ${q}: page ${shown}, command line ${value(native[key][q])}`);
    }
  if ((await page.getAttribute("[data-receptor]", "data-value")) !== String(native.receptor.probability)) throw new Error("receptor probability");
  const counts = await page.textContent("[data-counts]");
  if (!counts.includes(`${native.completed} completed`)) throw new Error("counts: " + counts);
  if ((await page.$$("#u-results svg[aria-label^='Histogram']")).length !== 3 || (await page.$$("#u-results svg[aria-label^='Exceedance']")).length !== 3)
    throw new Error("three histograms and three exceedance curves expected");
});

await check("uncertainty: Cancel at the first progress message stops the run; the next run works", async (page) => {
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  await setDistributions(page, 1000000);
  await page.click("#run-uncertainty");
  await page.waitForSelector("body[data-progress]");
  await page.click("#cancel");
  await page.waitForSelector("body[data-state=stopped]");
  if ((await page.$$("[data-percentile]")).length) throw new Error("percentiles shown for a cancelled run");
  await page.click("#run");
  await page.waitForSelector("body[data-state=done]");
  expectSame(await results(page), runNative(cli, await siteOnPage(page), description));
});

await check("batch: the desktop's batch file gives the command line's output.txt, as a table and a download", async (page) => {
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  const input = join(import.meta.dirname, "../../data/input.csv");
  await page.setInputFiles("#batch-file", input);
  await ended(page);
  if ((await page.getAttribute("body", "data-state")) !== "done") throw new Error(await page.textContent("[data-message]"));
  const folder = mkdtempSync(join(tmpdir(), "kestrava-batch-"));
  execFileSync(cli, ["batch", input, "--workdir", folder], { encoding: "utf8" });
  const expected = readFileSync(join(folder, "output.txt"), "utf8");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#batch-csv")]);
  const got = readFileSync(await download.path(), "utf8");
  if (got !== expected) throw new Error(`output.txt differs:\n${got}\n!=\n${expected}`);
  const rows = await page.$$("table.batch tbody tr");
  if (rows.length !== expected.trim().split("\r\n").length) throw new Error(`${rows.length} rows in the table`);
  const [xlsx] = await Promise.all([page.waitForEvent("download"), page.click("#batch-xlsx")]);
  const book = new ExcelJS.Workbook();
  await book.xlsx.readFile(await xlsx.path());
  if (book.getWorksheet("Batch").rowCount !== rows.length + 1) throw new Error("workbook rows");
});

await check("speed: the model in the page against the native benchmark (reported)", async (page) => {
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  await page.click("summary");
  await page.click("#benchmark");
  await page.waitForSelector("[data-benchmark][data-ms-per-run]");
  const model = Number(await page.getAttribute("[data-benchmark]", "data-model-ms-per-run")) * 1000;
  const whole = Number(await page.getAttribute("[data-benchmark]", "data-ms-per-run")) * 1000;
  console.log(`     page: default two-zone run with its area: the model ${model.toFixed(1)} µs, the whole run call ${whole.toFixed(1)} µs`);
  // The native figure of the same steps, measured now (the machine's load changes): one thread,
  // as the page's worker computes.
  const bench = join(dirname(cli), "../../bench/bench_model");
  if (existsSync(bench)) {
    const out = JSON.parse(execFileSync("taskset", ["-c", "0", bench, "--benchmark_filter=^BM_DefaultTwoZoneComputation$", "--benchmark_repetitions=5", "--benchmark_format=json"], { encoding: "utf8" }));
    const runs = out.benchmarks.filter((b) => b.run_type === "iteration");
    const real = Math.min(...runs.map((b) => b.real_time));
    const cpu = Math.min(...runs.map((b) => b.cpu_time));
    console.log(`     native (bench_model BM_DefaultTwoZoneComputation): ${real.toFixed(1)} µs real, ${cpu.toFixed(1)} µs CPU; page/native ${(model / real).toFixed(2)} (real), ${(model / cpu).toFixed(2)} (CPU)`);
  }
  console.log(`     file: ${(statSync(pageHtml).size / 1024 / 1024).toFixed(2)} MB`);
});

await browser.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
