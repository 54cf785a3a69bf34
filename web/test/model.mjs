// The WebAssembly model under node, called as the page's worker calls it.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";

export async function loadModel(modelJs) {
  const require = createRequire(import.meta.url);
  // The WebAssembly beside the glue, handed over as bytes (the glue would fetch() a path under node).
  const m = await require(modelJs)({ wasmBinary: readFileSync(modelJs.replace(/\.js$/, ".wasm")) });
  return (name, request) => {
    const text = JSON.stringify(request);
    const n = m.lengthBytesUTF8(text) + 1;
    const p = m._malloc(n);
    m.stringToUTF8(text, p, n);
    const out = m[`_kestrava_${name}`](p);
    m._free(p);
    const answer = m.UTF8ToString(out);
    m._kestrava_free(out);
    return JSON.parse(answer);
  };
}
