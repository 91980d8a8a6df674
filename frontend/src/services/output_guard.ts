// The guard around save dialogs whose answer must not be a source: a path
// equal to a source is refused with the overwrite message and the dialog
// asked again, at most twice in all. The service checks once more itself.
import { setStatus } from "../frame/status";
import { t } from "./i18n";

/** A path as compared here: "/" separators, no trailing "/", lower case. */
export function normalisePath(path: string): string {
  return path.replace(/\\/g, "/").replace(/\/+$/, "").toLowerCase();
}

export function isSourcePath(answer: string, sources: readonly string[]): boolean {
  const a = normalisePath(answer);
  return sources.some((s) => s !== "" && normalisePath(s) === a);
}

const MAX_REFUSALS = 2;

/** Asks for an output path; "" when cancelled or refused twice. */
export async function pickOutputPath(ask: () => Promise<string>, sources: readonly string[]): Promise<string> {
  for (let refused = 0; refused < MAX_REFUSALS; refused++) {
    const answer = await ask();
    if (!answer) return "";
    if (!isSourcePath(answer, sources)) return answer;
    setStatus(t("err_overwrite_original"), "err");
  }
  return "";
}
