// The messages between the page and its worker, and the binding's JSON shapes. The numbers are
// the C++ model's; the page only shows them.

export interface InputDescription {
  name: string;
  control: string;
  caption: string;
  help: string;
  range: string;
  // When a run reads it: "always", "OPTION=WORD", "window" (the desktop's Calculate only), "batch".
  readWhen: string;
  ethanol: boolean;
  default: string;
  unitUS: string;
  unitSI: string;
  unitUSug: string;
  unitSIug: string;
}

export interface OptionDescription {
  name: string;
  caption: string;
  choices: { word: string; caption: string }[];
  default: string;
  help: string;
}

export interface Description {
  inputs: InputDescription[];
  options: OptionDescription[];
}

export interface Site {
  inputs: Record<string, string>;
  options: Record<string, string>;
  units: string;
  concentrationUnit: string;
}

export interface Message {
  prompt: string;
  title: string;
  buttons: string;
  icon: string;
}

export interface Figure {
  x: number[];
  y: number[];
  C: (number | null)[][];
  target: number;
  Le: number | null;
  sourceHalfWidth: number;
  profile: { x: number; C: number | null }[];
}

export interface ExactAnswer {
  computed: boolean;
  note?: string;
  results?: Record<string, number | null>;
  relativeDifference?: Record<string, number | null>;
  profile?: { x: number; C: number | null }[];
}

// A percentile beyond the domain is {greaterThan: domain}; a mean over such plumes {atLeast: mean}.
export type PercentileValue = number | null | { greaterThan: number } | { atLeast: number };

export interface Percentiles {
  P5: PercentileValue;
  P10: PercentileValue;
  P50: PercentileValue;
  P90: PercentileValue;
  P95: PercentileValue;
  mean: PercentileValue;
  beyondDomain: number;
}

export interface DistributionChart {
  histogram: { from: number; to: number; count: number }[];
  exceedance: { x: number; p: number }[];
}

export interface UncertaintyAnswer {
  outcome: "completed" | "failed";
  error?: string;
  runs: number;
  completed: number;
  beyondDomain: number;
  stopped: number;
  failed: number;
  cancelled: number;
  domainLength?: number;
  Le?: Percentiles;
  PlumeLen: Percentiles;
  PlumeArea: Percentiles;
  receptor?: { distance: number; probability: number | null };
  notCompleted: { realisation: number; status: string; reason: string }[];
  charts: Record<string, DistributionChart>;
}

export interface BatchAnswer {
  outcome: "completed" | "failed";
  error?: string;
  header?: string;
  records: { dataset: number; label: string | number | null; area: number | null; status: string }[];
  text: string;
  messages: { prompt: string; title: string }[];
}

export interface RunAnswer {
  outcome: "completed" | "stopped" | "failed";
  results?: Record<string, { value: number | null; unit: string; caption?: string }>;
  state?: Record<string, number | string | null>;
  labels?: Record<string, string>;
  messages?: Message[];
  error?: string;
  field?: string; // the input a refused request names
  units?: string;
  concentrationUnit?: string;
  figure?: Figure;
  solution?: string;
  exact?: ExactAnswer;
}

export type Call = "describe" | "run" | "uncertainty" | "batch" | "convert" | "openProject" | "saveProject" | "benchmark";

export interface WorkerRequest {
  id: number;
  call: Call;
  request: unknown;
}

export type WorkerReply =
  | { id: number; answer: unknown }
  | { id: number; progress: number }
  | { id: number; failure: string };
