// The native command line's answer for the same site: `kestrava-cli run --json` with the
// controls the table names, in a scratch application folder.
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const folder = mkdtempSync(join(tmpdir(), "kestrava-web-"));

export function nativeArgs(site, description) {
  const args = ["run", "--json", "--workdir", folder];
  if (site.units) args.push("--units", site.units.toLowerCase());
  if (site.concentrationUnit) args.push("--concentration", site.concentrationUnit);
  for (const [name, value] of Object.entries(site.inputs ?? {})) {
    const input = description.inputs.find((i) => i.name === name);
    args.push(`${input.control}=${value}`);
  }
  for (const [name, word] of Object.entries(site.options ?? {})) {
    if (name === "solution") {
      args.push("--solution", word);
      continue;
    }
    const option = description.options.find((o) => o.name === name);
    args.push(option.choices.find((c) => c.word === word).override);
  }
  return args;
}

export function runNative(cli, site, description) {
  try {
    return JSON.parse(execFileSync(cli, nativeArgs(site, description), { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }));
  } catch (e) {
    // Exit status 1: a run that failed still prints its JSON. Status 2: a usage error (a value
    // that is no number), refused before any run with its message alone.
    if (e.status === 1) return JSON.parse(e.stdout);
    return { outcome: "refused", error: String(e.stderr).replace(/^kestrava-cli: /, "").trim() };
  }
}

// Differences between the page's answer and the command line's, field by field, bit for bit.
export function differences(page, native, description) {
  const diffs = [];
  if (native.outcome === "refused") {
    // The command line names the control, the page the input's caption and readable name.
    const [, control, rest] = native.error.match(/^(\w+)(.*)$/);
    const input = description.inputs.find((i) => i.control === control || i.name === control);
    if (page.outcome !== "failed" || page.error !== `${input.caption} (${input.name})${rest}`)
      diffs.push(`refused with "${native.error}", the page: ${page.outcome} "${page.error}"`);
    return diffs;
  }
  const same = (a, b) => Object.is(a, b) || (a === null && b === null);
  if (page.outcome !== native.outcome) diffs.push(`outcome ${page.outcome} != ${native.outcome}`);
  for (const [name, r] of Object.entries(native.results ?? {}))
    if (!same(page.results?.[name]?.value, r.value) || page.results?.[name]?.unit !== r.unit)
      diffs.push(`results.${name} ${JSON.stringify(page.results?.[name])} != ${JSON.stringify(r)}`);
  for (const [name, v] of Object.entries(native.state ?? {}))
    if (!same(page.state?.[name], v)) diffs.push(`state.${name} ${page.state?.[name]} != ${v}`);
  if (native.exact) {
    if (page.exact?.computed !== native.exact.computed || page.exact?.note !== native.exact.note)
      diffs.push(`exact ${JSON.stringify(page.exact)} != ${JSON.stringify(native.exact)}`);
    for (const [name, v] of Object.entries(native.exact.results ?? {}))
      if (!same(page.exact?.results?.[name], v)) diffs.push(`exact.${name} ${page.exact?.results?.[name]} != ${v}`);
  } else if (page.exact) diffs.push("exact results the command line did not give");
  const prompts = (a) => (a.messages ?? []).map((m) => `${m.title}|${m.prompt}`).join("\n");
  if (prompts(page) !== prompts(native)) diffs.push(`messages:\n${prompts(page)}\n!=\n${prompts(native)}`);
  for (const [key, text] of Object.entries(native.labels ?? {}))
    if (key.startsWith("frmoutnum.") && page.labels?.[key] !== text) diffs.push(`label ${key} ${page.labels?.[key]} != ${text}`);
  return diffs;
}
