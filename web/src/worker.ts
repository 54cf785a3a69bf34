// The worker: instantiates the WebAssembly model the page compiled (its first message) and
// answers the page's calls, one at a time. Cancel ends the worker from the page; the page starts
// a new one from the same compiled module.
import type { WorkerReply, WorkerRequest } from "./protocol";
// The emscripten module (a CommonJS factory with the WebAssembly embedded).
// eslint-disable-next-line @typescript-eslint/no-var-requires
declare const require: (name: string) => unknown;
const createKestrava = require("kestrava-model") as (options: object) => Promise<KestravaModule>;

type ReceiveInstance = (instance: WebAssembly.Instance, module: WebAssembly.Module) => void;

interface KestravaModule {
  onProgress?: (fraction: number) => void;
  _malloc(n: number): number;
  _free(p: number): void;
  _kestrava_free(p: number): void;
  UTF8ToString(p: number): string;
  stringToUTF8(s: string, p: number, n: number): void;
  lengthBytesUTF8(s: string): number;
  [name: string]: unknown;
}

const exported: Record<string, string> = {
  describe: "_kestrava_describe",
  run: "_kestrava_run",
  uncertainty: "_kestrava_uncertainty",
  batch: "_kestrava_batch",
  convert: "_kestrava_convert",
  openProject: "_kestrava_open_project",
  saveProject: "_kestrava_save_project",
};

let receiveModule: (module: WebAssembly.Module) => void = () => undefined;
const ready = new Promise<WebAssembly.Module>((resolve) => (receiveModule = resolve)).then((compiled) =>
  createKestrava({
    // The page's compiled module, instantiated here: no second compilation per worker.
    instantiateWasm(imports: WebAssembly.Imports, receive: ReceiveInstance) {
      void WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  }),
);
let current = 0;

function call(m: KestravaModule, name: string, request: unknown): unknown {
  const text = JSON.stringify(request ?? {});
  const n = m.lengthBytesUTF8(text) + 1;
  const p = m._malloc(n);
  m.stringToUTF8(text, p, n);
  const f = m[exported[name]] as (p: number) => number;
  const out = f(p);
  m._free(p);
  const answer = m.UTF8ToString(out);
  m._kestrava_free(out);
  return JSON.parse(answer);
}

// The default two-zone run with its area, repeated: milliseconds per run, for the model alone
// (the steps bench/bench_model.cpp times natively, in one call) and for the page's whole run call
// (the site's texts in, the results' JSON out). The engine first runs WebAssembly from a quick
// baseline compilation and swaps in optimised code as it becomes hot, in the background: rounds
// repeat until five in a row bring no better time (at most 60), and the best round counts.
function benchmark(m: KestravaModule, runs: number): unknown {
  const modelRuns = m._kestrava_model_benchmark as (runs: number) => number;
  if (modelRuns(10) !== 174400) throw new Error("the benchmark's plume is not the default one");
  const request = { figure: false };
  const bestOf = (round: () => void) => {
    let best = Infinity;
    for (let k = 0, sinceBetter = 0; k < 60 && sinceBetter < 5; ++k, ++sinceBetter) {
      const start = performance.now();
      round();
      const ms = (performance.now() - start) / runs;
      if (ms < best) {
        best = ms;
        sinceBetter = 0;
      }
    }
    return best;
  };
  const modelMs = bestOf(() => modelRuns(runs));
  const ms = bestOf(() => {
    for (let i = 0; i < runs; ++i) call(m, "run", request);
  });
  return { runs, msPerRun: ms, modelMsPerRun: modelMs };
}

const scope = self as unknown as {
  onmessage: (e: MessageEvent<WorkerRequest | { module: WebAssembly.Module }>) => void;
  postMessage(m: WorkerReply): void;
};

scope.onmessage = async (e: MessageEvent<WorkerRequest | { module: WebAssembly.Module }>) => {
  if ("module" in e.data) {
    receiveModule(e.data.module);
    return;
  }
  const { id, call: name, request } = e.data;
  try {
    const m = await ready;
    current = id;
    // A message per whole percent would cost more than the run: at most one each 50 ms.
    let posted = -Infinity;
    m.onProgress = (fraction: number) => {
      const now = performance.now();
      if (now - posted < 50) return;
      posted = now;
      scope.postMessage({ id: current, progress: fraction });
    };
    const answer =
      name === "benchmark" ? benchmark(m, (request as { runs?: number }).runs ?? 200) : call(m, name, request);
    scope.postMessage({ id, answer });
  } catch (err) {
    scope.postMessage({ id, failure: String(err) });
  }
};
