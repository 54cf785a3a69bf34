// The worker: loads the WebAssembly model and answers the page's calls, one at a time. Cancel
// ends the worker from the page; the page starts a new one.
import type { WorkerReply, WorkerRequest } from "./protocol";
// The emscripten module (a CommonJS factory with the WebAssembly embedded).
// eslint-disable-next-line @typescript-eslint/no-var-requires
declare const require: (name: string) => unknown;
const createKestrava = require("kestrava-model") as (options: object) => Promise<KestravaModule>;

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
  convert: "_kestrava_convert",
  openProject: "_kestrava_open_project",
  saveProject: "_kestrava_save_project",
};

const ready = createKestrava({});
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

// The default two-zone run with its area, repeated: milliseconds per run (the model alone).
function benchmark(m: KestravaModule, runs: number): unknown {
  const request = { figure: false };
  call(m, "run", request);
  const start = performance.now();
  for (let i = 0; i < runs; ++i) call(m, "run", request);
  const ms = (performance.now() - start) / runs;
  return { runs, msPerRun: ms };
}

const scope = self as unknown as {
  onmessage: (e: MessageEvent<WorkerRequest>) => void;
  postMessage(m: WorkerReply): void;
};

scope.onmessage = async (e: MessageEvent<WorkerRequest>) => {
  const { id, call: name, request } = e.data;
  try {
    const m = await ready;
    current = id;
    m.onProgress = (fraction: number) => scope.postMessage({ id: current, progress: fraction });
    const answer =
      name === "benchmark" ? benchmark(m, (request as { runs?: number }).runs ?? 200) : call(m, name, request);
    scope.postMessage({ id, answer });
  } catch (err) {
    scope.postMessage({ id, failure: String(err) });
  }
};
