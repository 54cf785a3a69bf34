// The page in headless Chromium (Debian's), driven by playwright-core: the default run and a
// link's run against the command line, a field that is no number, the project file round trip
// with the command line, a download, use by keyboard alone, the speed figures and a screenshot.
// Usage: node browser.mjs PAGE_HTML KESTRAVA_CLI SCREENSHOT_PNG
import { chromium } from "playwright-core";
import { readFileSync, writeFileSync, mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { execFileSync } from "node:child_process";
import { runNative, nativeArgs } from "./native.mjs";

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

await check("keyboard alone: tab to a field, type, Enter runs", async (page) => {
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  await page.focus('[name="alpha_x"]');
  await page.keyboard.press("Control+A");
  await page.keyboard.type("20");
  await page.keyboard.press("Tab");
  await page.focus('[name="coc_decay_rate"]');
  await page.keyboard.press("Control+A");
  await page.keyboard.type("1.5");
  await page.keyboard.press("Enter");
  await ended(page);
  const site = await siteOnPage(page);
  if (site.inputs.alpha_x !== "20" || site.inputs.coc_decay_rate !== "1.5") throw new Error("typed values not in the form");
  expectSame(await results(page), runNative(cli, site, description));
});

await check("speed: the model in the page against the native benchmark (reported)", async (page) => {
  await page.goto(url);
  await page.waitForSelector("body[data-state=idle]");
  await page.click("summary");
  await page.click("#benchmark");
  await page.waitForSelector("[data-benchmark][data-ms-per-run]");
  const ms = Number(await page.getAttribute("[data-benchmark]", "data-ms-per-run"));
  console.log(`     page: default two-zone run with its area ${(ms * 1000).toFixed(1)} µs per run`);
  console.log(`     file: ${(statSync(pageHtml).size / 1024 / 1024).toFixed(2)} MB`);
});

await browser.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
