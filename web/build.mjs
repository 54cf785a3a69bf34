// Builds build-web/kestrava.html: one file holding the page, its style, its script, the worker
// (the emscripten glue and the calls) and the WebAssembly model as base64, which the page compiles
// once. Usage: node build.mjs MODEL_JS OUT_HTML (the .wasm beside MODEL_JS)
import * as esbuild from "esbuild";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const [modelJs, outHtml] = process.argv.slice(2).map((p) => resolve(p));
if (!modelJs || !outHtml) throw new Error("usage: node build.mjs MODEL_JS OUT_HTML");

const common = { bundle: true, minify: true, write: false, target: "es2020", legalComments: "none", logLevel: "warning" };

// The worker: the emscripten factory (its Node branch's modules stay unresolved) and the calls.
const worker = await esbuild.build({
  ...common,
  entryPoints: [resolve(here, "src/worker.ts")],
  format: "iife",
  platform: "browser",
  external: ["fs", "path", "crypto", "url", "module", "worker_threads"],
  plugins: [
    {
      name: "model",
      setup(b) {
        b.onResolve({ filter: /^kestrava-model$/ }, () => ({ path: modelJs }));
      },
    },
  ],
});

const page = await esbuild.build({
  ...common,
  entryPoints: [resolve(here, "src/main.ts")],
  format: "iife",
  platform: "browser",
  define: { WORKER_SOURCE: JSON.stringify(worker.outputFiles[0].text) },
  // When the script starts to run (its parse and compile done): the page's first timing mark.
  banner: { js: 'performance.mark("kestrava-script-parsed");' },
});

const style = readFileSync(resolve(here, "src/page.css"), "utf8");
const script = page.outputFiles[0].text.replace(/<\/script/gi, "<\\/script");
const wasm = readFileSync(modelJs.replace(/\.js$/, ".wasm")).toString("base64");
const html = readFileSync(resolve(here, "src/page.html"), "utf8")
  .replace("/*STYLE*/", () => style)
  .replace("/*WASM*/", () => wasm)
  .replace("/*SCRIPT*/", () => script);
writeFileSync(outHtml, html);
console.log(`${outHtml}: ${(html.length / 1024 / 1024).toFixed(2)} MB`);
