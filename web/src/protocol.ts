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
}

export type Call = "describe" | "run" | "convert" | "openProject" | "saveProject" | "benchmark";

export interface WorkerRequest {
  id: number;
  call: Call;
  request: unknown;
}

export type WorkerReply =
  | { id: number; answer: unknown }
  | { id: number; progress: number }
  | { id: number; failure: string };
